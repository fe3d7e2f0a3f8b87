// test_drive_gauge.cpp: the free-space gauge on drive letters, through GetDiskFreeSpaceA.
#include "drive_fixture.h"

#include "free_percent.h"
#include "platform.h"

#include <windows.h>

enum { kMiB = 1024 * 1024 };

// Puts the current directory back when a test is done with it.
class CurrentDirectory {
public:
    CurrentDirectory() { GetCurrentDirectoryA(MAX_PATH, saved_); }
    ~CurrentDirectory() { SetCurrentDirectoryA(saved_); }
    bool enter(const char* dir) { return SetCurrentDirectoryA(dir) != 0; }

private:
    char saved_[MAX_PATH];
};

// The root text is what comes before the first '/', then '\': every one of
// these names drive T, whatever follows and whether or not it exists.
TEST_F(DriveT, TextsWithASlashMeasureTheirDrive)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Musik/Pop");
    int expected = diskPercent("T:\\");
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, 100) << "the filler must leave a percentage between the ends";
    for (const char* text : {"T:/Musik", "T:/", "T:/Musik\\Pop", "T:/gibt/es/nicht"})
        EXPECT_EQ(expected, freePercent(text)) << "freePercent(\"" << text << "\")";

    // A further 1 MiB of the 8 MiB drive takes 12.5 points off.
    writeFiller("T:/Musik/mehr.bin", 1 * kMiB);
    int after = freePercent("T:/Musik");
    EXPECT_EQ(diskPercent("T:\\"), after);
    EXPECT_TRUE(expected - after == 12 || expected - after == 13)
        << "from " << expected << "% to " << after << "%";
}

// No '/' means no root text: 0 however much is free (T:\Musik is what a
// Windows user types, and it measures 0 too).
TEST_F(DriveT, TextsWithoutASlashMeasureZero)
{
    makeDirs("T:/Musik");
    ASSERT_GT(diskPercent("T:\\"), 0);
    for (const char* text : {"T:", "T:\\Musik", "T:\\", "Musik", ""})
        EXPECT_EQ(0, freePercent(text)) << "freePercent(\"" << text << "\")";
}

// "/Musik" gives the root text "\", the root of the current drive.
TEST_F(DriveT, ALeadingSlashMeasuresTheCurrentDrive)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Musik");
    uint64_t freeT, totalT;
    ASSERT_TRUE(diskClusters("T:\\", &freeT, &totalT));
    {
        CurrentDirectory cwd;
        ASSERT_TRUE(cwd.enter("T:\\Musik"));
        EXPECT_EQ(diskPercent("T:\\"), freePercent("/Musik/Neu"));
        uint64_t freeUnits, totalUnits;
        ASSERT_EQ(0, platformVolumeUnits("/Musik", &freeUnits, &totalUnits));
        EXPECT_EQ(freeT, freeUnits);
        EXPECT_EQ(totalT, totalUnits);
    }
    // Back on the drive the tests were started from, "\" is that one.
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const char startRoot[] = {cwd[0], ':', '\\', '\0'};
    uint64_t freeStart, totalStart, freeUnits, totalUnits;
    ASSERT_TRUE(diskClusters(startRoot, &freeStart, &totalStart));
    ASSERT_EQ(0, platformVolumeUnits("/Musik", &freeUnits, &totalUnits));
    EXPECT_EQ(totalStart, totalUnits) << "\"\\\" must measure " << startRoot;
    EXPECT_NE(totalT, totalUnits) << "the start drive must not be T:";
}

TEST(DriveGauge, AnUnmappedDriveMeasuresZero)
{
    uint64_t freeClusters, totalClusters;
    ASSERT_FALSE(diskClusters("Q:\\", &freeClusters, &totalClusters)) << "Q: must not be mapped";
    EXPECT_EQ(0, freePercent("Q:/Musik"));
    EXPECT_EQ(-1, platformVolumeUnits("Q:/Musik", &freeClusters, &totalClusters));
}
