// test_free_percent.cpp: the free-space gauge on a held folder of a volume of known size.
#include "free_percent.h"
#include "platform.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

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

// What the gauge reads of the folder path names, held for the reading; -2
// when it can't be held.
int measured(const std::string& path, uint64_t* room = nullptr)
{
    PlatformFolder folder;
    if (platformOpenFolder(path.c_str(), &folder) != 0)
        return -2;
    int percent = freePercent(folder, room);
    platformCloseFolder(folder);
    return percent;
}

// A stick of 1 MiB, filled to a level the disk around it does not share, so
// that a gauge that measured the wrong volume could not pass.
class KnownVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeDirs(volume);
        SKIP_UNLESS_MOUNTED(mountTmpfs(volume, 1024));
        mounted = true;
        struct statvfs vfs;
        ASSERT_EQ(0, statvfs(volume.c_str(), &vfs));
        ASSERT_EQ(1024u * 1024, (uint64_t)vfs.f_blocks * vfs.f_frsize) << "the volume is not the size asked for";
        int around = volumePercent(dir.path());
        size_t used = around == 70 ? 512 * 1024 : 300 * 1024;
        fillFile(volume + "/alt.mp3", used);
        makeDirs(volume + "/Pop");
        expected = volumePercent(volume);
        ASSERT_NE(around, expected);
        ASSERT_EQ((int)((vfs.f_blocks - used / vfs.f_frsize) * 100 / vfs.f_blocks), expected)
            << "the file did not take the blocks it should";
    }
    void TearDown() override
    {
        if (mounted)
            umount2(volume.c_str(), MNT_DETACH);
    }
    TempDir dir;
    std::string volume = dir / "stick";
    bool mounted = false;
    int expected = -1;
};

TEST_F(KnownVolume, EverySpellingOfTheFolderMeasuresItsVolume)
{
    for (const std::string& text : {volume, volume + "/", volume + "/Pop", volume + "//Pop/"})
        EXPECT_EQ(expected, measured(text)) << text;
    // Relative, with and without a '/': the stick, not the disk around it.
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    for (const char* text : {"stick", "stick/", "stick/Pop"})
        EXPECT_EQ(expected, measured(text)) << text;
    ASSERT_EQ(0, chdir(volume.c_str()));
    EXPECT_EQ(expected, measured("Pop")) << "a bare name inside the stick";
    ASSERT_EQ(0, chdir(old));

    uint64_t room = 0;
    EXPECT_EQ(expected, measured(volume, &room));
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(volume.c_str(), &vfs));
    EXPECT_EQ((uint64_t)vfs.f_bavail * vfs.f_frsize, room) << "the bytes left come with the reading";

    fillFile(volume + "/voll.mp3", 2 * 1024 * 1024);
    ASSERT_EQ(0, volumePercent(volume)) << "the volume should be full now";
    EXPECT_EQ(0, measured(volume + "/Pop"));
}

// Once held, the folder is measured, whatever its path leads to afterwards:
// a link turned to "/", the stick unmounted lazily (its bare mount point,
// on the disk below, stays behind).
TEST_F(KnownVolume, TheHeldFolderIsMeasuredWhateverThePathLeadsToLater)
{
    std::string link = dir / "zum-stick";
    ASSERT_EQ(0, symlink(volume.c_str(), link.c_str()));
    PlatformFolder folder;
    ASSERT_EQ(0, platformOpenFolder(link.c_str(), &folder));
    ASSERT_EQ(0, unlink(link.c_str()));
    ASSERT_EQ(0, symlink("/", link.c_str()));
    EXPECT_EQ(expected, freePercent(folder)) << "the link now leads to /";
    ASSERT_EQ(0, umount2(volume.c_str(), MNT_DETACH));
    mounted = false;
    EXPECT_EQ(expected, freePercent(folder)) << "the stick, unmounted, is still the one held";
    EXPECT_NE(expected, measured(volume)) << "the path now leads to the disk below";
    platformCloseFolder(folder);
}

// A tmpfs without a size limit reports no blocks at all: no limit to be
// seen, 100 %, and no room to weigh a file against.
// The whole percents the minimum field takes, with the spellings people
// type; what it refuses is the run's table (test_run_control).
TEST(Minimum, AWholePercentIsReadWithSpacesAndOnePercentSign)
{
    struct Case {
        const char* text;
        int percent;
    } cases[] = {
        {"0", 0}, {"10", 10}, {" 10", 10}, {"10 ", 10}, {"10%", 10}, {" 10 % ", 10},
        {"\t55\t", 55}, {"007", 7}, {"100", 100}, {"100%", 100},
    };
    for (const Case& c : cases) {
        int percent = -1;
        EXPECT_EQ(0, readMinimum(c.text, &percent)) << "\"" << c.text << "\" refused";
        EXPECT_EQ(c.percent, percent) << "\"" << c.text << "\"";
    }
    int untouched = 42;
    EXPECT_EQ(-1, readMinimum("101", &untouched));
    EXPECT_EQ(42, untouched) << "a refused text leaves the number as it was";
}

TEST(FreePercent, AVolumeWithoutASizeShowsNoLimit)
{
    TempDir dir;
    std::string volume = dir / "ohne-Grenze";
    makeDirs(volume);
    SKIP_UNLESS_MOUNTED(mountTmpfs(volume, 0));
    Unmount unmount{volume};
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(volume.c_str(), &vfs));
    ASSERT_EQ(0u, vfs.f_blocks) << "the fixture needs a volume that reports no size";
    uint64_t room = 0;
    EXPECT_EQ(100, measured(volume, &room));
    EXPECT_EQ(kRoomUnknown, room);
}

TEST(FreePercent, FoldersThatCanNotBeHeldAreRefused)
{
    TempDir dir;
    writeFile(dir / "lied.mp3", "x");
    struct Case {
        const char* name;
        std::string path;
        int err;
    } cases[] = {
        {"missing", dir / "fehlt", ENOENT},
        {"a file", dir / "lied.mp3", ENOTDIR},
        {"a path through a file", dir / "lied.mp3/x", ENOTDIR},
        {"empty", "", ENOENT},
    };
    for (const Case& c : cases) {
        PlatformFolder folder;
        errno = 0;
        EXPECT_EQ(-1, platformOpenFolder(c.path.c_str(), &folder)) << c.name;
        EXPECT_EQ(c.err, errno) << c.name;
    }
}

} // namespace
