// test_drive_gauge.cpp: the free-space gauge measures the volume of the held target folder.
#include "drive_fixture.h"

#include "free_percent.h"
#include "platform.h"
#include "recording_view.h"
#include "run_control.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

// Free and total bytes of the folder text names, held for the reading.
static bool heldBytes(const char* text, uint64_t* freeBytes, uint64_t* totalBytes)
{
    PlatformFolder folder;
    if (platformOpenFolder(text, &folder) != 0)
        return false;
    uint64_t freeUnits = 0, totalUnits = 0, unitBytes = 0;
    bool measured = platformFolderUnits(folder, &freeUnits, &totalUnits, &unitBytes) == 0;
    platformCloseFolder(folder);
    *freeBytes = freeUnits * unitBytes;
    *totalBytes = totalUnits * unitBytes;
    return measured;
}

// The gauge's reading of the folder text names, held for it; -2 when it
// can't be held.
static int heldPercent(const char* text)
{
    PlatformFolder folder;
    if (platformOpenFolder(text, &folder) != 0)
        return -2;
    int percent = freePercent(folder);
    platformCloseFolder(folder);
    return percent;
}

// Expects the folder text names to measure exactly the volume whose root is root.
static void expectMeasures(const char* root, const char* text)
{
    uint64_t freeBytes = 0, totalBytes = 0, freeHeld = 0, totalHeld = 0;
    ASSERT_TRUE(diskBytes(root, &freeBytes, &totalBytes)) << root;
    ASSERT_TRUE(heldBytes(text, &freeHeld, &totalHeld)) << text << " can't be held and measured";
    EXPECT_EQ(totalBytes, totalHeld) << text << " must measure " << root;
    EXPECT_EQ(freeBytes, freeHeld) << text << " must measure " << root;
}

// Every way a Windows user or a chooser writes a folder of T:: the volume
// of T: in bytes.
TEST_F(DriveT, EverySpellingOfAFolderMeasuresItsVolume)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Ziel/Pop");
    const char* texts[] = {
        "T:/Ziel", "T:\\Ziel", "T:\\Ziel\\", "T:/Ziel\\Pop", "T:Ziel", "T:", "T:\\", "T:/",
        "\\\\?\\T:\\Ziel", "//?/T:/Ziel", "T:\\Ziel\\..\\Ziel",
        "\\\\kalvorin\\stick\\Ziel", "//kalvorin/stick/Ziel", "\\\\kalvorin\\stick",
        "\\\\?\\UNC\\kalvorin\\stick\\Ziel\\Pop",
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
    for (const char* text : {"T:/Musik", "T:/", "T:/Musik\\Pop", "//kalvorin/stick/Musik", "//?/T:/Musik"})
        EXPECT_EQ(expected, heldPercent(text)) << "the gauge of \"" << text << "\"";

    // A further 1 MiB of the 8 MiB drive takes 12.5 points off, seen
    // through a folder held before.
    Held musik("T:/Musik");
    writeFiller("T:/Musik/mehr.bin", 1 * kMiB);
    int after = freePercent(musik.folder);
    EXPECT_EQ(diskPercent("T:\\"), after);
    EXPECT_TRUE(expected - after == 12 || expected - after == 13)
        << "from " << expected << "% to " << after << "%";
}

// "\Musik" and "Musik" are taken from the current directory, and "T:Ziel"
// from T's current directory, like every other Windows program takes them.
TEST_F(DriveT, RelativeTextsMeasureTheVolumeTheyLeadTo)
{
    writeFiller("T:/fill.bin", 3 * kMiB);
    makeDirs("T:/Musik/Neu");
    char start[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, start);
    const char startRoot[] = {start[0], ':', '\\', '\0'};
    {
        CurrentDirectory cwd;
        ASSERT_TRUE(cwd.enter("T:\\Musik"));
        for (const char* text : {"/Musik/Neu", "\\Musik", "Neu", "T:Neu", "."})
            expectMeasures("T:\\", text);
        EXPECT_EQ(diskPercent("T:\\"), heldPercent("/Musik/Neu"));
    }
    // Back on the drive the tests were started from, "\" is that one (the
    // host's disk: its free space moves, its size does not).
    uint64_t freeStart, totalStart, freeT, totalT, freeHeld, totalHeld;
    ASSERT_TRUE(diskBytes(startRoot, &freeStart, &totalStart));
    ASSERT_TRUE(diskBytes("T:\\", &freeT, &totalT));
    ASSERT_TRUE(heldBytes("/", &freeHeld, &totalHeld));
    EXPECT_EQ(totalStart, totalHeld) << "\"/\" must measure " << startRoot;
    EXPECT_NE(totalT, totalHeld) << "the start drive must not be T:";
}

// A drive letter that maps to nothing (a pulled stick), an unknown share, a
// folder not there: nothing to hold, so nothing to measure, and the layer
// says why, so that the run can name the reason instead of taking the
// target for a full medium.
TEST(DriveGauge, TextsThatLeadToNoFolderCanNotBeHeldAndSayWhy)
{
    uint64_t freeUnits, totalUnits;
    ASSERT_FALSE(diskClusters("Q:\\", &freeUnits, &totalUnits)) << "Q: must not be mapped";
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
        {"T:/gibt/es/nicht", ENOENT},
        {"\xff\xfe:/Musik", EINVAL},
    };
    for (const Case& c : cases) {
        PlatformFolder folder;
        errno = 0;
        EXPECT_EQ(-1, platformOpenFolder(c.text, &folder)) << c.text;
        EXPECT_EQ(c.err, errno) << c.text;
        EXPECT_EQ(-2, heldPercent(c.text)) << c.text;
    }
}

// A run to a target the gauge can't measure at all ends with an error that
// names it, instead of draining the list as for a full medium and then
// saying "Fertig!".
TEST_F(DriveT, ARunToADriveThatMapsToNothingEndsNamingTheTarget)
{
    writeFile("T:/Musik/lied.mp3", "x");
    struct Case {
        const char* typed;
        const char* named;
    } cases[] = {
        {"Q:/Ziel", "Q:/Ziel"},
        {"Q:", "Q:/"},
        {"Q:\\", "Q:/"},
        {"\\\\?\\Q:\\Ziel", "Q:/Ziel"},
        {"\\\\kalvorin\\fehlt\\Ziel", "//kalvorin/fehlt/Ziel"},
    };
    for (const Case& c : cases) {
        RecordingView view;
        view.target = c.typed;
        view.minimum = "10";
        view.sources = {"T:/Musik"};
        runFill(view);
        EXPECT_EQ((int)FillEnd::targetUnreachable, (int)view.lastOutcome.end) << c.typed;
        EXPECT_EQ(std::string(c.named), view.lastOutcome.path) << c.typed;
        EXPECT_EQ(ENOENT, view.lastOutcome.err) << c.typed;
        EXPECT_TRUE(view.callsStartingWith("draining").empty()) << c.typed << ": nothing drains";
        EXPECT_TRUE(view.callsStartingWith("copying").empty()) << c.typed;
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
        {"U:/Eingehängt/neu", inner},
    };
    makeDirs("U:/Ordner");
    makeDirs("U:/Eingehängt/neu");
    for (const Case& c : cases) {
        uint64_t freeHeld = 0, totalHeld = 0;
        ASSERT_TRUE(heldBytes(c.text, &freeHeld, &totalHeld)) << c.text;
        EXPECT_EQ(strtoull(c.outerOrInner, nullptr, 10), totalHeld) << c.text;
    }

    // 1 MiB into the 2 MiB volume: its gauge halves, U:'s stays.
    int outerBefore = heldPercent("U:/");
    int innerBefore = heldPercent("U:/Eingehängt");
    writeFiller("U:/Eingehängt/fill.bin", 1 * kMiB);
    int innerAfter = heldPercent("U:/Eingehängt");
    DeleteFileW(wide("U:/Eingehängt/fill.bin").c_str());
    EXPECT_EQ(outerBefore, heldPercent("U:/"));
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
            uint64_t freeHeld = 0, totalHeld = 0;
            ASSERT_TRUE(heldBytes(c.text, &freeHeld, &totalHeld)) << c.text;
            EXPECT_EQ(strtoull(c.outerOrInner, nullptr, 10), totalHeld) << c.text;
        }
    }
    removeTree("U:/Ordner");
    removeTree("U:/Eingehängt/neu");
}
