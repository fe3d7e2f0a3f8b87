// test_free_percent.cpp: the free-space gauge on texts of every shape and on a volume of known size.
#include "free_percent.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The build disk is shared with other work: the gauge must read what the
// volume said just before or just after it.
void expectMeasures(const std::string& volume, const std::string& text, const char* why)
{
    int before = volumePercent(volume);
    int got = freePercent(text.c_str());
    int after = volumePercent(volume);
    ASSERT_GE(before, 0) << volume << " cannot be measured";
    EXPECT_GE(got, std::min(before, after)) << why << ": \"" << text << "\"";
    EXPECT_LE(got, std::max(before, after)) << why << ": \"" << text << "\"";
}

TEST(FreePercent, TextsThatMeasureNothingGiveZero)
{
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"260 bytes naming /", "/" + std::string(259, '/')},
        {"far too long", "/" + std::string(2000, '/')},
        {"a volume with no blocks", "/proc/self"},
        {"a failure other than a missing part", "/" + std::string(256, 'n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(0, freePercent(c.text.c_str())) << c.name << ": \"" << c.text.substr(0, 40) << "\"";
}

TEST(FreePercent, SlashTextsMeasureTheVolumeThatHoldsThem)
{
    TempDir dir;
    writeFile(dir / "lied.mp3", "x");
    makeDirs(dir / "Pop");
    struct Case {
        const char* name;
        std::string volume;
        std::string text;
    } cases[] = {
        {"the root", "/", "/"},
        {"259 bytes naming /", "/", "/" + std::string(258, '/')},
        {"a directory", dir.path(), dir.path()},
        {"a directory with trailing slash", dir.path(), dir / ""},
        {"a sub-directory", dir.path(), dir / "Pop"},
        {"a file", dir.path(), dir / "lied.mp3"},
        {"missing parts below an existing directory", dir.path(), dir / "Neu/Ordner/lied.mp3"},
        {"a path running through a file", dir.path(), dir / "lied.mp3/x"},
    };
    for (const Case& c : cases)
        expectMeasures(c.volume, c.text, c.name);
}

TEST(FreePercent, RelativeTextMeasuresFromTheWorkingDirectory)
{
    TempDir dir;
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    // On Linux a name without '/' is a folder here like any other.
    for (const char* text : {"Neu/lied.mp3", "Musik", "E:", "E:\\Musik"})
        expectMeasures(".", text, "relative, nothing of it there");
    makeDirs(dir / "Neu");
    for (const char* text : {"Neu/", "Neu"})
        expectMeasures(".", text, "relative directory");
    ASSERT_EQ(0, chdir(old));
}

// Takes a test's mount away again, so that its temporary directory can go.
struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
};

// Fills path with zeros until size bytes are written or the volume is full.
void fillFile(const std::string& path, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path << ": " << strerror(errno);
    static char block[4096];
    for (size_t done = 0; done < size; done += sizeof block)
        if (fwrite(block, 1, sizeof block, f) != sizeof block)
            break;
    fclose(f);
}

TEST(FreePercent, SmallVolumeOfKnownSize)
{
    TempDir dir;
    std::string volume = dir / "stick";
    makeDirs(volume);
    SKIP_UNLESS_MOUNTED(mountTmpfs(volume, 1024));
    Unmount unmount{volume};
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(volume.c_str(), &vfs));
    ASSERT_EQ(1024u * 1024, (uint64_t)vfs.f_blocks * vfs.f_frsize) << "the volume is not the size asked for";

    // A fill level that the disk around the mount does not happen to share, so
    // a gauge that measured the wrong volume could not pass.
    int around = volumePercent(dir.path());
    size_t used = around == 70 ? 512 * 1024 : 300 * 1024;
    fillFile(volume + "/alt.mp3", used);
    makeDirs(volume + "/Pop");
    int expected = volumePercent(volume);
    ASSERT_NE(around, expected);
    ASSERT_EQ((int)((vfs.f_blocks - used / vfs.f_frsize) * 100 / vfs.f_blocks), expected)
        << "the copy did not take the blocks it should";

    for (const std::string& text : {volume, volume + "/", volume + "/Pop", volume + "/alt.mp3",
                                    volume + "/Neu/Ordner/lied.mp3"})
        EXPECT_EQ(expected, freePercent(text.c_str())) << text;
    // Relative, with and without a '/': the stick, not the disk around it.
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    for (const char* text : {"stick", "stick/", "stick/Pop", "stick/Neu"})
        EXPECT_EQ(expected, freePercent(text)) << text;
    ASSERT_EQ(0, chdir(volume.c_str()));
    EXPECT_EQ(expected, freePercent("Pop")) << "a bare name inside the stick";
    ASSERT_EQ(0, chdir(old));

    fillFile(volume + "/voll.mp3", 2 * 1024 * 1024);
    ASSERT_EQ(0, volumePercent(volume)) << "the volume should be full now";
    EXPECT_EQ(0, freePercent((volume + "/Pop").c_str()));
}

} // namespace
