// test_drive_copy.cpp: files copied by the fill on a Windows drive: replacing, refusing, and Windows holding on to a file.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "held_fill.h"
#include "platform.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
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

// Scans the source line and fills target from it, numbering off.
static FillOutcome fillFrom(const std::string& sources, const std::string& target)
{
    RecordingView view;
    view.target = target;
    view.sources = {sources};
    view.numbering = false;
    emptyCandidates();
    EXPECT_EQ(0, scanSource(sources.c_str()));
    FillOutcome outcome = fillHeld(view);
    emptyCandidates();
    return outcome;
}

TEST_F(DriveT, AFillReplacesAnExistingFileWithAWholeCopy)
{
    const std::string content = awkwardBytes(3 * kBufferSize + 123);
    writeFile("T:/Musik/lied.mp3", content);
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    FillOutcome outcome = fillFrom("T:/Musik", "T:/Ziel");
    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(0, outcome.passedOver);
    EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be byte-identical";
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"))
        << "no temporary file may be left";
}

// The drive has less room than the file: nothing is written, the old file
// survives, the drive's room is what it was, and the fill does not drain.
TEST_F(DriveT, ACopyThatDoesNotFitLeavesTheOldFileWhole)
{
    writeFile("T:/Musik/gross.mp3", awkwardBytes(3 * kMiB));
    writeFile("T:/Ziel/gross.mp3", "alte Fassung");
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster));
    writeFiller("T:/fill.bin", freeClusters * bytesPerCluster - 1 * kMiB);
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters));
    uint64_t freeBefore = freeClusters;

    FillOutcome outcome = fillFrom("T:/Musik", "T:/Ziel");
    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(0, outcome.passedOver) << "no room is not the file's fault";
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters));
    EXPECT_EQ(freeBefore, freeClusters) << "not a cluster may have been written";
    EXPECT_EQ("alte Fassung", readFile("T:/Ziel/gross.mp3"));
    EXPECT_EQ(std::vector<std::string>{"gross.mp3"}, listDir("T:/Ziel"))
        << "the temporary file must be removed";
}

// A destination that is the source itself is never written: the source's
// folder as the target (in any spelling) lists nothing; beside originals
// (a target inside the source) an existing name is passed over; a hard link
// to the source in a target outside it is one of the target's names and
// gets a whole copy of its own, the source keeping its data.
TEST_F(DriveT, AFillWritesNoDestinationThatIsTheSourceOrAnOriginal)
{
    struct Case {
        const char* name;
        const char* target;
        int32_t passedOver;
        size_t candidates;
    } cases[] = {
        {"the source's folder itself", "T:/Musik", 0, 0},
        {"the source's folder in another spelling", "T:/MUSIK", 0, 0},
        // Pop is left out of the scan; lied.mp3 would replace Pop's own.
        {"an original in a target inside the source", "T:/Musik/Pop", 1, 2},
        {"a hard link to the source in a target outside it", "T:/Ziel", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree("T:/Musik");
        removeTree("T:/Ziel");
        writeFile("T:/Musik/lied.mp3", "Original");
        makeDirs("T:/Musik/Pop");
        writeFile("T:/Musik/Pop/lied.mp3", "anderes Lied");
        // Only the target inside the source leaves Pop out of the scan.
        if (strcmp(c.target, "T:/Musik/Pop") != 0)
            removeTree("T:/Musik/Pop");
        ASSERT_TRUE(CreateHardLinkA("T:/Musik/verweis.mp3", "T:/Musik/lied.mp3", nullptr));
        makeDirs("T:/Ziel");
        ASSERT_TRUE(CreateHardLinkA("T:/Ziel/lied.mp3", "T:/Musik/lied.mp3", nullptr));
        // A whole run: run control leaves the target out of the scan.
        RecordingView view;
        view.target = c.target;
        view.sources = {"T:/Musik"};
        view.numbering = false;
        runFill(view);
        const FillOutcome& outcome = view.lastOutcome;

        EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
        EXPECT_EQ(c.passedOver, outcome.passedOver);
        EXPECT_EQ(c.candidates, view.callsStartingWith("pass ").size());
        EXPECT_EQ("Original", readFile("T:/Musik/lied.mp3")) << "the source must keep its data";
        if (pathExists("T:/Musik/Pop")) {
            EXPECT_EQ("anderes Lied", readFile("T:/Musik/Pop/lied.mp3"));
        }
        EXPECT_EQ("Original", readFile("T:/Ziel/lied.mp3"));
        for (const std::string& name : listDir(c.target))
            EXPECT_NE('.', name[0]) << "a temporary file was left: " << name;
    }
    emptyCandidates();
}

// A missing target is found when the fill takes it: nothing is created,
// and the ending names the folder.
TEST_F(DriveT, AFillIntoAMissingFolderEndsAsUnreachable)
{
    writeFile("T:/Musik/lied.mp3", "x");
    FillOutcome outcome = fillFrom("T:/Musik", "T:/fehlt");
    EXPECT_EQ((int)FillEnd::targetUnreachable, (int)outcome.end);
    EXPECT_EQ(ENOENT, outcome.err);
    EXPECT_STREQ("T:/fehlt", outcome.path);
    EXPECT_FALSE(pathExists("T:/fehlt"));
}

// R: is a tmpfs mounted read-only, what a write-protected stick looks like.
// Windows reports ERROR_WRITE_PROTECT there, Wine ERROR_ACCESS_DENIED: either
// way nothing can be created, which ends the fill, and it is not "full".
TEST_F(DriveT, AFillToAReadOnlyDriveEndsAsCannotCreate)
{
    uint64_t freeClusters, totalClusters;
    ASSERT_TRUE(diskClusters("R:\\", &freeClusters, &totalClusters)) << "drive R: is not mapped";
    writeFile("T:/Musik/lied.mp3", "x");
    FillOutcome outcome = fillFrom("T:/Musik", "R:");
    EXPECT_EQ((int)FillEnd::cannotCreate, (int)outcome.end);
    EXPECT_TRUE(outcome.err == EROFS || outcome.err == EACCES) << "errno " << outcome.err;
    EXPECT_TRUE(listDir("R:").empty());
}

// The destination held by another: the copy waits for it briefly (a virus
// scanner holds a file it looks at for a fifth of a second), and else is
// passed over with the old file whole and no temporary file left.
TEST_F(DriveT, ADestinationHeldByAnotherIsWaitedForBriefly)
{
    const std::string content = awkwardBytes(2 * kBufferSize + 7);
    writeFile("T:/Musik/lied.mp3", content);
    const struct {
        const char* name;
        int ms;
    } waitedFor[] = {{"held for a moment", 100}, {"held by a virus scanner", 200}};
    for (const auto& hold : waitedFor) {
        SCOPED_TRACE(hold.name);
        writeFile("T:/Ziel/lied.mp3", "alte Fassung");
        {
            HeldFile held("T:/Ziel/lied.mp3", hold.ms);
            FillOutcome outcome = fillFrom("T:/Musik", "T:/Ziel");
            EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
            EXPECT_EQ(0, outcome.passedOver) << "the rename gave up within " << hold.ms << " ms";
        }
        EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be whole";
    }

    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    HeldFile held("T:/Ziel/lied.mp3", 1500);
    FillOutcome outcome = fillFrom("T:/Musik", "T:/Ziel");
    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(1, outcome.passedOver);
    EXPECT_EQ("alte Fassung", readFile("T:/Ziel/lied.mp3"));
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"))
        << "no temporary file may be left";
}

// Windows refuses to rename onto a read-only file; Linux replaces it.
TEST_F(DriveT, AFillReplacesAReadOnlyDestination)
{
    const std::string content = awkwardBytes(kBufferSize + 5);
    writeFile("T:/Musik/lied.mp3", content);
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    ASSERT_TRUE(SetFileAttributesW(wide("T:/Ziel/lied.mp3").c_str(), FILE_ATTRIBUTE_READONLY));
    FillOutcome outcome = fillFrom("T:/Musik", "T:/Ziel");
    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end) << "errno " << outcome.err;
    EXPECT_EQ(0, outcome.passedOver);
    EXPECT_TRUE(readFile("T:/Ziel/lied.mp3") == content) << "the copy must be whole";
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"));
    uint32_t attributes = attributesOf("T:/Ziel/lied.mp3");
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) << attributes;
}
