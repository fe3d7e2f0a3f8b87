// test_drive_gauge.cpp: the free-space gauge measures the volume that holds the target folder.
#include "drive_fixture.h"

#include "free_percent.h"
#include "platform.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

enum { kMiB = 1024 * 1024 };

// Free and total bytes of the volume at root, from GetDiskFreeSpaceA.
static bool diskBytes(const char* root, uint64_t* freeBytes, uint64_t* totalBytes)
{
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    if (!diskClusters(root, &freeClusters, &totalClusters, &bytesPerCluster))
        return false;
    *freeBytes = freeClusters * bytesPerCluster;
    *totalBytes = totalClusters * bytesPerCluster;
    return true;
}

// Expects text to measure exactly the volume whose root is root.
static void expectMeasures(const char* root, const char* text)
{
    uint64_t freeBytes = 0, totalBytes = 0, freeUnits = 0, totalUnits = 0;
    ASSERT_TRUE(diskBytes(root, &freeBytes, &totalBytes)) << root;
    ASSERT_EQ(0, platformVolumeUnits(text, &freeUnits, &totalUnits)) << text;
    EXPECT_EQ(totalBytes, totalUnits) << text << " must measure " << root;
    EXPECT_EQ(freeBytes, freeUnits) << text << " must measure " << root;
}

// Every way a Windows user or a chooser writes a folder of T:, existing or
// not yet: the volume of T: in bytes.
TEST_F(DriveT, EverySpellingOfAFolderMeasuresItsVolume)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Ziel/Pop");
    const char* texts[] = {
        "T:/Ziel", "T:\\Ziel", "T:\\Ziel\\", "T:/Ziel\\Pop", "T:Ziel", "T:", "T:\\", "T:/",
        "\\\\?\\T:\\Ziel", "//?/T:/Ziel", "T:\\Ziel\\Neu", "T:/gibt/es/nicht", "T:\\Ziel\\..\\Ziel",
        "\\\\kalvorin\\stick\\Ziel", "//kalvorin/stick/Ziel", "\\\\kalvorin\\stick",
        "\\\\?\\UNC\\kalvorin\\stick\\Ziel\\Neu",
    };
    for (const char* text : texts)
        expectMeasures("T:\\", text);
}

// Through the gauge itself: the texts with a '/' (what the window hands on).
TEST_F(DriveT, TheGaugeFollowsTheFreeSpaceOfTheTargetVolume)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Musik/Pop");
    int expected = diskPercent("T:\\");
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, 100) << "the filler must leave a percentage between the ends";
    for (const char* text : {"T:/Musik", "T:/", "T:/Musik\\Pop", "T:/gibt/es/nicht",
                             "//kalvorin/stick/Musik", "//?/T:/Musik"})
        EXPECT_EQ(expected, freePercent(text)) << "freePercent(\"" << text << "\")";

    // A further 1 MiB of the 8 MiB drive takes 12.5 points off.
    writeFiller("T:/Musik/mehr.bin", 1 * kMiB);
    int after = freePercent("T:/Musik");
    EXPECT_EQ(diskPercent("T:\\"), after);
    EXPECT_TRUE(expected - after == 12 || expected - after == 13)
        << "from " << expected << "% to " << after << "%";
}

// "\Musik" and "Musik" are taken from the current directory, and "T:Ziel"
// from T's current directory, like every other Windows program takes them.
TEST_F(DriveT, RelativeTextsMeasureTheVolumeTheyLeadTo)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Musik");
    char start[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, start);
    const char startRoot[] = {start[0], ':', '\\', '\0'};
    {
        CurrentDirectory cwd;
        ASSERT_TRUE(cwd.enter("T:\\Musik"));
        for (const char* text : {"/Musik/Neu", "\\Musik", "Neu", "T:Neu", "."})
            expectMeasures("T:\\", text);
        EXPECT_EQ(diskPercent("T:\\"), freePercent("/Musik/Neu"));
    }
    // Back on the drive the tests were started from, "\" is that one (the
    // host's disk: its free space moves, its size does not).
    uint64_t freeStart, totalStart, freeT, totalT, freeUnits, totalUnits;
    ASSERT_TRUE(diskBytes(startRoot, &freeStart, &totalStart));
    ASSERT_TRUE(diskBytes("T:\\", &freeT, &totalT));
    ASSERT_EQ(0, platformVolumeUnits("/Musik", &freeUnits, &totalUnits));
    EXPECT_EQ(totalStart, totalUnits) << "\"/Musik\" must measure " << startRoot;
    EXPECT_NE(totalT, totalUnits) << "the start drive must not be T:";
}

// A drive letter that maps to nothing (a pulled stick) can't be measured,
// and says why: the fill ends with that reason instead of taking the
// drive for a full one.
TEST(DriveGauge, TextsThatLeadToNoFolderCantBeMeasuredAndSayWhy)
{
    uint64_t freeUnits, totalUnits;
    ASSERT_FALSE(diskClusters("Q:\\", &freeUnits, &totalUnits)) << "Q: must not be mapped";
    EXPECT_EQ(0, freePercent("Q:/Musik"));
    struct Case {
        const char* text;
        int err;
    } cases[] = {
        {"Q:/Musik", ENOENT},
        {"Q:\\Musik", ENOENT},
        {"Q:Musik", ENOENT},
        {"Q:", ENOENT},
        {"Q:/", ENOENT},
        {"\\\\?\\Q:\\Musik", ENOENT},
        {"", ENOENT},
        {"\\\\kalvorin\\fehlt\\Ziel", ENOENT},
        {"\\\\kalvorin", ENOENT},
        {"\xff\xfe:/Musik", EINVAL},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(-1, platformVolumeUnits(c.text, &freeUnits, &totalUnits)) << c.text;
        EXPECT_EQ(c.err, errno) << c.text;
        uint64_t bytes;
        errno = 0;
        EXPECT_EQ(-1, platformFreeBytes(c.text, &bytes)) << c.text;
        EXPECT_EQ(c.err, errno) << c.text;
    }
}

// U: holds a second tmpfs mounted in its folder "Eingehängt": a target in
// that folder measures the mounted volume, not U:.
TEST(DriveGauge, AVolumeMountedInAFolderMeasuresItself)
{
    const char* outer = getenv("KALVORIN_U_BYTES");
    const char* inner = getenv("KALVORIN_U_INNER_BYTES");
    ASSERT_TRUE(outer && inner) << "run through scripts/test-windows.sh, which maps U:";
    uint64_t innerBytes = strtoull(inner, nullptr, 10);
    ASSERT_NE(strtoull(outer, nullptr, 10), innerBytes);
    struct Case {
        const char* text;
        const char* outerOrInner;
    } cases[] = {
        {"U:/", outer},
        {"U:/Ordner", outer},
        {"U:/Eingehängt", inner},
        {"U:\\Eingehängt\\", inner},
        {"U:/Eingehängt/neu/tiefer", inner},
    };
    for (const Case& c : cases) {
        uint64_t freeUnits = 0, totalUnits = 0;
        ASSERT_EQ(0, platformVolumeUnits(c.text, &freeUnits, &totalUnits)) << c.text;
        EXPECT_EQ(strtoull(c.outerOrInner, nullptr, 10), totalUnits) << c.text;
    }

    // 1 MiB into the 2 MiB volume: its gauge halves, U:'s stays.
    int outerBefore = freePercent("U:/");
    int innerBefore = freePercent("U:/Eingehängt");
    writeFiller("U:/Eingehängt/fill.bin", 1 * kMiB);
    int innerAfter = freePercent("U:/Eingehängt");
    DeleteFileW(wide("U:/Eingehängt/fill.bin").c_str());
    EXPECT_EQ(outerBefore, freePercent("U:/"));
    EXPECT_NEAR(innerBefore - 50, innerAfter, 1) << "from " << innerBefore << "%";
    {
        // With U:'s current directory in the mounted folder, "U:neu" is in it
        // too; the drive root in any spelling is still U:'s own.
        CurrentDirectory cwd;
        ASSERT_TRUE(cwd.enter("U:\\Eingehängt"));
        struct Case {
            const char* text;
            const char* outerOrInner;
        } cases[] = {
            {"U:neu", inner}, {"U:", outer}, {"U:\\", outer}, {"U:/", outer}, {"\\\\?\\U:", outer},
        };
        for (const Case& c : cases) {
            uint64_t freeUnits = 0, totalUnits = 0;
            ASSERT_EQ(0, platformVolumeUnits(c.text, &freeUnits, &totalUnits)) << c.text;
            EXPECT_EQ(strtoull(c.outerOrInner, nullptr, 10), totalUnits) << c.text;
        }
    }
}
