// test_drive_copy.cpp: the safe copy of one file on a Windows drive, also when Windows holds on to a file.
#include "drive_fixture.h"

#include "held_fill.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <vector>

enum { kBufferSize = 65536, kMiB = 1024 * 1024 };

// Bytes that a text-mode stream would change (line ends, Ctrl-Z, zeros),
// over several chunks of the copy buffer.
static std::string awkwardBytes(size_t size)
{
    static const char pattern[] = "\r\n\x1a\0\n\xff mp3 ";
    std::string bytes;
    for (size_t i = 0; bytes.size() < size; ++i)
        bytes += pattern[i % (sizeof pattern - 1)];
    return bytes;
}

static CopyResult copy(const char* source, const char* dest, const char* targetDir,
                       bool keepExisting, int* err)
{
    static char buffer[kBufferSize];
    return copyOneFile(source, dest, targetDir, keepExisting, buffer, sizeof buffer, err);
}

TEST_F(DriveT, CopyReplacesAnExistingFileWithAWholeCopy)
{
    const std::string content = awkwardBytes(3 * kBufferSize + 123);
    writeFile("T:/Musik/lied.mp3", content);
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    int err;
    EXPECT_EQ(kCopyDone, copy("T:/Musik/lied.mp3", "T:/Ziel/lied.mp3", "T:/Ziel", false, &err));
    EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be byte-identical";
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"))
        << "no temporary file may be left";
}

// The drive has less room than the file: nothing is written, the old file
// survives, and the drive's room is what it was.
TEST_F(DriveT, ACopyThatDoesNotFitLeavesTheOldFileWhole)
{
    writeFile("T:/Musik/gross.mp3", awkwardBytes(3 * kMiB));
    writeFile("T:/Ziel/gross.mp3", "alte Fassung");
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster));
    writeFiller("T:/fill.bin", freeClusters * bytesPerCluster - 1 * kMiB);
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters));
    uint64_t freeBefore = freeClusters;

    int err;
    EXPECT_EQ(kCopyNoRoom,
              copy("T:/Musik/gross.mp3", "T:/Ziel/gross.mp3", "T:/Ziel", false, &err));
    EXPECT_EQ(ENOSPC, err);
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters));
    EXPECT_EQ(freeBefore, freeClusters) << "not a cluster may have been written";
    EXPECT_EQ("alte Fassung", readFile("T:/Ziel/gross.mp3"));
    EXPECT_EQ(std::vector<std::string>{"gross.mp3"}, listDir("T:/Ziel"))
        << "the temporary file must be removed";
}

// A destination can be the source itself only where the target lies inside
// a source, and there nothing that stands is replaced, in any spelling.
TEST_F(DriveT, CopyPassesOverDestinationsItMustNotWrite)
{
    writeFile("T:/Musik/lied.mp3", "Original");
    writeFile("T:/Musik/Pop/lied.mp3", "anderes Lied");
    ASSERT_TRUE(CreateHardLinkA("T:/Musik/verweis.mp3", "T:/Musik/lied.mp3", nullptr));
    struct Case {
        const char* name;
        const char* source;
        const char* dest;
        const char* targetDir;
        bool keepExisting;
    } cases[] = {
        {"the source itself", "T:/Musik/lied.mp3", "T:/Musik/lied.mp3", "T:/Musik", true},
        {"the source in another spelling", "T:/Musik/lied.mp3", "T:/MUSIK/Lied.mp3", "T:/MUSIK",
         true},
        {"a hard link to the source", "T:/Musik/lied.mp3", "T:/Musik/verweis.mp3", "T:/Musik",
         true},
        {"an original in a target inside a source", "T:/Musik/Pop/lied.mp3", "T:/Musik/lied.mp3",
         "T:/Musik", true},
    };
    for (const Case& c : cases) {
        int err;
        EXPECT_EQ(kCopyPassedOver, copy(c.source, c.dest, c.targetDir, c.keepExisting, &err))
            << c.name;
        EXPECT_EQ("Original", readFile("T:/Musik/lied.mp3")) << c.name;
        EXPECT_EQ("anderes Lied", readFile("T:/Musik/Pop/lied.mp3")) << c.name;
    }
    std::vector<std::string> untouched = {"Pop", "lied.mp3", "verweis.mp3"};
    EXPECT_EQ(untouched, listDir("T:/Musik")) << "nothing may be added, nothing left behind";
}

TEST_F(DriveT, CopyPassesOverNamesTheDriveRefuses)
{
    writeFile("T:/Musik/lied.mp3", "x");
    makeDirs("T:/Ziel/ordner.mp3");
    for (const char* dest : {"T:/Ziel/frage?.mp3", "T:/Ziel/stern*.mp3", "T:/Ziel/ordner.mp3"}) {
        int err;
        EXPECT_EQ(kCopyPassedOver, copy("T:/Musik/lied.mp3", dest, "T:/Ziel", false, &err))
            << dest;
        EXPECT_EQ(std::vector<std::string>{"ordner.mp3"}, listDir("T:/Ziel"))
            << dest << ": the temporary file must be removed";
    }
}

TEST_F(DriveT, CopyIntoAMissingFolderCannotCreate)
{
    writeFile("T:/Musik/lied.mp3", "x");
    int err;
    EXPECT_EQ(kCopyCreateError,
              copy("T:/Musik/lied.mp3", "T:/fehlt/lied.mp3", "T:/fehlt", false, &err));
    EXPECT_EQ(ENOENT, err);
}

// R: is a tmpfs mounted read-only, what a write-protected stick looks like.
// Windows reports ERROR_WRITE_PROTECT there, Wine ERROR_ACCESS_DENIED: either
// way nothing can be created, which ends the fill, and it is not "full".
TEST_F(DriveT, CopyToAReadOnlyDriveCannotCreate)
{
    uint64_t freeClusters, totalClusters;
    ASSERT_TRUE(diskClusters("R:\\", &freeClusters, &totalClusters)) << "drive R: is not mapped";
    writeFile("T:/Musik/lied.mp3", "x");
    int err;
    EXPECT_EQ(kCopyCreateError, copy("T:/Musik/lied.mp3", "R:/lied.mp3", "R:", false, &err));
    EXPECT_TRUE(err == EROFS || err == EACCES) << "errno " << err;
    EXPECT_TRUE(listDir("R:").empty());
}

// The destination held by another: the copy waits for it briefly, and else
// is passed over with the old file whole and no temporary file left.
TEST_F(DriveT, CopyOntoADestinationHeldByAnother)
{
    const std::string content = awkwardBytes(2 * kBufferSize + 7);
    writeFile("T:/Musik/lied.mp3", content);
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    int err;
    {
        HeldFile held("T:/Ziel/lied.mp3", 100);
        EXPECT_EQ(kCopyDone, copy("T:/Musik/lied.mp3", "T:/Ziel/lied.mp3", "T:/Ziel", false, &err))
            << "errno " << err;
    }
    EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be whole";

    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    HeldFile held("T:/Ziel/lied.mp3", 1500);
    EXPECT_EQ(kCopyPassedOver, copy("T:/Musik/lied.mp3", "T:/Ziel/lied.mp3", "T:/Ziel", false, &err));
    EXPECT_EQ("alte Fassung", readFile("T:/Ziel/lied.mp3"));
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"))
        << "no temporary file may be left";
}

// Windows refuses to rename onto a read-only file; Linux replaces it.
TEST_F(DriveT, CopyReplacesAReadOnlyDestination)
{
    const std::string content = awkwardBytes(kBufferSize + 5);
    writeFile("T:/Musik/lied.mp3", content);
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    ASSERT_TRUE(SetFileAttributesW(wide("T:/Ziel/lied.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
    int err;
    EXPECT_EQ(kCopyDone, copy("T:/Musik/lied.mp3", "T:/Ziel/lied.mp3", "T:/Ziel", false, &err))
        << "errno " << err;
    EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be whole";
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"));
    uint32_t attributes = attributesOf("T:/Ziel/lied.mp3");
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) << attributes;
}
