// test_drive_fill.cpp: whole fills and runs on a Windows drive, through the
// engine's own loop and run control with a view that has no window; each in
// plain folders and in folders with umlauts.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "held_fill.h"
#include "layer_trace.h"
#include "random_pick.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sources on C: (the Wine prefix, on the host's disk), so that all of the
// small drive T: is there for the copies.
struct Folders {
    const char* label;
    const char* sources;
    const char* target;
};
const Folders kFolders[] = {
    {"plain", "C:/kalvorin-quellen", "T:/Ziel"},
    {"umlauts", "C:/Musik von Jürgen für Ärger", "T:/Lieder für Ärger"},
};

class DriveFill : public DriveT, public ::testing::WithParamInterface<Folders> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DriveT::SetUp());
        sources = GetParam().sources;
        target = GetParam().target;
        removeTree(sources);
        makeDirs(target);
        view.target = target;
        view.sources = {sources};
    }
    void TearDown() override
    {
        emptyCandidates();
        g_abortRequested = 0;
        removeTree(sources);
        DriveT::TearDown();
    }
    // count files lied00.mp3 ... of size bytes each (the last byte tells them
    // apart), every third one in a sub-folder; then scanned onto the list.
    void makeSources(int count, size_t size, bool scan = true)
    {
        for (int i = 0; i < count; ++i) {
            std::string name = (i < 10 ? "lied0" : "lied") + std::to_string(i) + ".mp3";
            std::string content(size, (char)('A' + i % 26));
            content += (char)i;
            sourceNames.push_back((i % 3 ? "" : "Alt/") + name);
            writeFile(sources + "/" + sourceNames.back(), content);
        }
        if (scan) {
            ASSERT_EQ(0, scanSource(sources.c_str()));
            ASSERT_EQ(count, g_candidateCount);
        }
    }
    // The copies in T:/Ziel: each one "NNNN-name" with NNNN its pass, all
    // complete copies of their sources. Returns how many there are.
    size_t expectWholeNumberedCopies()
    {
        std::vector<std::string> names = listDir(target);
        for (size_t k = 0; k < names.size(); ++k) {
            char prefix[8];
            snprintf(prefix, sizeof prefix, "%04d-", (int)k);
            EXPECT_EQ(0u, names[k].rfind(prefix, 0)) << "numbers must run 0000 upward without gap: " << names[k];
            std::string name = names[k].substr(5);
            std::string source = sources + "/" + (pathExists(sources + "/" + name) ? name : "Alt/" + name);
            EXPECT_EQ(readFile(source), readFile(target + "/" + names[k])) << names[k];
        }
        return names.size();
    }
    std::string sources;
    std::string target;
    RecordingView view;
    std::vector<std::string> sourceNames;
};

TEST_P(DriveFill, EveryCandidateIsCopiedOnceNumberedWithoutGap)
{
    makeSources(12, 70000);  // more than one chunk each
    seedPick(4711);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(0, outcome.passedOver);
    EXPECT_EQ(12u, expectWholeNumberedCopies());
    EXPECT_EQ(12u, view.callsStartingWith("copying ").size());
}

// A copy is made only where the drive keeps the minimum free after it: the
// files of one size copy until the next would take the drive below it;
// that one and every later one is left for room (a smaller file could still
// come, so nothing drains), and the drive ends with the minimum free.
TEST_P(DriveFill, KeepsTheMinimumFree)
{
    makeSources(20, 256 * 1024);
    int start = diskPercent("T:\\");
    ASSERT_GT(start, 40);
    int minimum = start - 20;  // about five copies of the 8 MiB drive
    view.minimum = std::to_string(minimum);
    seedPick(3);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    std::vector<std::string> copying = view.callsStartingWith("copying ");
    EXPECT_EQ(20u, copying.size()) << "no pass drains";
    size_t copies = expectWholeNumberedCopies();
    EXPECT_GT(copies, 0u);
    EXPECT_LT(copies, 20u);
    EXPECT_EQ(20 - (int)copies, outcome.leftForRoom);
    int left = diskPercent("T:\\");
    EXPECT_GE(left, minimum) << "a copy took the drive below the minimum";
    EXPECT_LT(left, minimum + 4) << "the fill stopped before the next file would go below it";
}

// Each file is weighed against the drive's free room before a byte is
// written: the ones that no longer fit are passed over, uncounted, and the
// fill does not drain.
TEST_P(DriveFill, FilesThatNoLongerFitArePassedOverAndNothingDrains)
{
    makeSources(12, 1024 * 1024);  // 12 MiB for a drive of 8
    seedPick(8);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end)
        << "ended on " << outcome.path << ": " << strerror(outcome.err) << " (" << outcome.err << ")";
    EXPECT_EQ(0, outcome.passedOver) << "no room is not the file's fault";
    size_t copies = expectWholeNumberedCopies();
    EXPECT_GT(copies, 3u);
    EXPECT_LT(copies, 8u);
    for (const std::string& name : listDir(target))
        EXPECT_NE('.', name[0]) << "a temporary file was left: " << name;
    EXPECT_TRUE(view.callsStartingWith("draining").empty());
    EXPECT_EQ(12u, view.callsStartingWith("copying ").size());
}

// One file larger than the drive's free room, picked first, leaves the
// room to the small ones.
TEST_P(DriveFill, AFileLargerThanTheFreeRoomIsPassedOverAndTheSmallOnesFollow)
{
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster));
    makeSources(6, 100000, false);
    writeFile(sources + "/Alt/gross.mp3", std::string(freeClusters * bytesPerCluster + 1, 'g'));
    ASSERT_EQ(0, scanSource(sources.c_str()));
    ASSERT_EQ(7, g_candidateCount);
    for (unsigned seed = 1; seed < 100; ++seed) {
        // Only a fill that picks the large file first shows the point.
        seedPick(seed);
        CandidateEntry* entry = pickCandidate();
        if (strstr(entry->path, "gross.mp3") == nullptr)
            continue;
        seedPick(seed);
        FillOutcome outcome = fillHeld(view);
        EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
        EXPECT_EQ(0, outcome.passedOver);
        std::vector<std::string> names = listDir(target);
        EXPECT_EQ(6u, names.size()) << "every small file fits";
        for (const std::string& name : names)
            EXPECT_EQ(std::string::npos, name.find("gross")) << name;
        return;
    }
    FAIL() << "no seed below 100 picks the large file first";
}

// A temporary file of ours left by a killed run goes at the next fill, also
// a read-only one; a dot-file of the user's and one of ours in a sub-folder stay.
TEST_P(DriveFill, ALeftOverTemporaryFileGoesAndTheUsersDotFilesStay)
{
    makeSources(2, 1000);
    writeFile(target + "/.kalvorin-Ab3dE9xZ", "halb");
    writeFile(target + "/.kalvorin-N0chDa12", "schreibgeschützt");
    ASSERT_TRUE(SetFileAttributesW(longPath(target + "/.kalvorin-N0chDa12").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    writeFile(target + "/.kalvorin-kurz", "meins");
    writeFile(target + "/.eigenes", "meins");
    writeFile(target + "/Sub/.kalvorin-Ab3dE9xZ", "tiefer");
    seedPick(1);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    std::vector<std::string> names = listDir(target);
    std::vector<std::string> dotNames;
    for (const std::string& name : names)
        if (name[0] == '.')
            dotNames.push_back(name);
    EXPECT_EQ((std::vector<std::string>{".eigenes", ".kalvorin-kurz"}), dotNames);
    EXPECT_EQ("tiefer", readFile(target + "/Sub/.kalvorin-Ab3dE9xZ"));
}

TEST_P(DriveFill, ANameTheDriveRefusesIsPassedOverAndCounted)
{
    makeSources(4, 1000);
    view.numbering = false;
    makeDirs(target + "/lied02.mp3");  // a folder where the copy's name would go
    seedPick(5);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(1, outcome.passedOver);
    std::vector<std::string> names = listDir(target);
    EXPECT_EQ((std::vector<std::string>{"lied00.mp3", "lied01.mp3", "lied02.mp3", "lied03.mp3"}), names);
    EXPECT_TRUE(listDir(target + "/lied02.mp3").empty());
    EXPECT_EQ(readFile(sources + "/lied01.mp3"), readFile(target + "/lied01.mp3"));
}

// A file another program holds open without sharing is passed over and
// counted; the source folder itself gone ends the fill, naming the line.
TEST_P(DriveFill, ALockedFileIsPassedOverAGoneSourceEndsTheFill)
{
    makeSources(4, 1000);
    HANDLE locked = CreateFileW(wide(sources + "/lied01.mp3").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    seedPick(2);
    FillOutcome outcome = fillHeld(view);
    CloseHandle(locked);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(1, outcome.passedOver);
    EXPECT_EQ(3u, listDir(target).size());

    removeTree(target);
    makeDirs(target);
    ASSERT_EQ(0, scanSource(sources.c_str()));
    view = RecordingView();
    view.target = target;
    view.sources = {sources};
    view.onBreathe = [this](int breath) {
        if (breath == 1)
            removeTree(sources);
    };
    outcome = fillHeld(view);
    EXPECT_EQ((int)FillEnd::sourceGone, (int)outcome.end);
    EXPECT_EQ(sources, outcome.path);
    EXPECT_EQ(ENOENT, outcome.err);
    EXPECT_EQ(3, g_candidateCount);
    EXPECT_EQ(1u, listDir(target).size());
}

TEST_P(DriveFill, AbortAtAChosenPassCopiesThatPassAndDrainsTheRest)
{
    makeSources(8, 5000, false);
    // Breath 0 comes before the scan; breath k + 1 is pass k's.
    view.abortAtBreath(3);
    runFill(view);

    EXPECT_EQ("run start", view.calls.front());
    EXPECT_EQ("run end", view.calls.back());
    EXPECT_EQ((int)FillEnd::aborted, (int)view.lastOutcome.end);
    EXPECT_EQ(3u, view.callsStartingWith("copying ").size()) << "passes 0 to 2 copy, pass 2 saw the press";
    EXPECT_EQ(5u, view.callsStartingWith("draining abort").size());
    EXPECT_EQ(3u, expectWholeNumberedCopies());
    EXPECT_EQ(0, g_candidateCount);
}

// A press at the breath before the scan stops the scan: the run ends as an
// aborted one, nothing copied, the fill never started.
TEST_P(DriveFill, APressBeforeTheScanEndsTheRunCopyingNothing)
{
    makeSources(6, 1000, false);
    view.abortAtBreath(0);
    runFill(view);

    EXPECT_EQ((std::vector<std::string>{"run start", "scanning 0", "breathe", "draining abort",
                                        "breathe", "run end"}),
              view.calls);
    EXPECT_EQ((int)FillEnd::aborted, (int)view.lastOutcome.end);
    EXPECT_TRUE(listDir(target).empty());
    EXPECT_EQ(0, g_candidateCount);
}

// A target folder inside the source line, on a drive: the scan leaves it out
// (by the folder's identity, however the line spells it), so no run copies
// the copies of the runs before; the originals stay untouched.
TEST_P(DriveFill, ATargetInsideTheSourceIsLeftOutOfEveryScan)
{
    // The target spelled as a Windows user types it, the source line as the
    // chooser gives it: one folder all the same.
    const std::string root = target + "/Musik";
    std::string typed = root + "/stick/";
    for (char& c : typed)
        if (c == '/')
            c = '\\';
    writeFile(root + "/mine.mp3", "meins");
    writeFile(root + "/Pop/pop.mp3", "pop");
    makeDirs(root + "/stick");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        view = RecordingView();
        view.target = typed;
        view.sources = {root};
        runFill(view);
        EXPECT_EQ((std::vector<std::string>{"range 2"}), view.callsStartingWith("range "));
        for (const std::string& pass : view.callsStartingWith("pass "))
            EXPECT_EQ(std::string::npos, pass.find("/stick/")) << pass;
    }
    std::vector<std::string> names = listDir(root + "/stick");
    EXPECT_GE(names.size(), 2u);
    for (const std::string& name : names)
        EXPECT_TRUE(name.substr(5) == "mine.mp3" || name.substr(5) == "pop.mp3") << name;
    EXPECT_EQ("meins", readFile(root + "/mine.mp3"));
}

// A copy's data reach the drive before its name does: Windows has no flush
// of a whole volume for an ordinary user, so the layer flushes each
// finished copy, and only then renames it into place.
TEST_P(DriveFill, EachCopyIsFlushedBeforeItsRename)
{
    makeSources(5, 70000);
    std::vector<std::string> events;
    FillOutcome outcome;
    {
        LayerTrace trace;
        ASSERT_EQ("", trace.failure);
        seedPick(1);
        outcome = fillHeld(view);
        events = trace.events;
    }

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(5u, expectWholeNumberedCopies());
    size_t moves = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("move ", 0) != 0)
            continue;
        ++moves;
        std::string from = events[i].substr(5, events[i].find(" -> ") - 5);
        bool flushed = false;
        for (size_t j = 0; j < i; ++j)
            flushed |= events[j] == "flush " + from;
        EXPECT_TRUE(flushed) << events[i] << ": renamed without a flush of its data before";
    }
    EXPECT_EQ(5u, moves) << "each copy is renamed into place once";
}

// A target that can't be had is found when the run takes it, before the
// scan: a drive that maps to nothing (a pulled stick, an empty card reader)
// or a file can't be reached; a read-only drive takes no file. The run ends
// naming the target, with nothing listed and no pass made.
TEST_P(DriveFill, ATargetThatCanNotBeHadEndsTheRunBeforeTheScan)
{
    makeSources(3, 1000, false);
    writeFile(target + "/lied.mp3", "x");
    struct Case {
        const char* name;
        std::string typed;
        const char* named;
        FillEnd end;
    } cases[] = {
        {"a drive that maps to nothing", "Q:/Ziel", "Q:/Ziel", FillEnd::targetUnreachable},
        {"a file", target + "/lied.mp3", nullptr, FillEnd::targetUnreachable},
        {"a read-only drive", "R:/", "R:/", FillEnd::cannotCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = RecordingView();
        view.target = c.typed;
        view.sources = {sources};
        runFill(view);
        EXPECT_EQ((int)c.end, (int)view.lastOutcome.end);
        EXPECT_EQ(c.named ? std::string(c.named) : c.typed, view.lastOutcome.path);
        EXPECT_NE(0, view.lastOutcome.err);
        EXPECT_TRUE(view.callsStartingWith("pass ").empty()) << "no pass may run";
        EXPECT_EQ(0, g_candidateCount) << "nothing may have been scanned";
    }
    EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir(target));
}

INSTANTIATE_TEST_SUITE_P(Folders, DriveFill, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<Folders>& info) {
                             return std::string(info.param.label);
                         });

// A view whose target field names the fill's folder when the fill takes it,
// and another text from then on, as if it were retyped at once.
class RetypedAtOnce : public RecordingView {
public:
    std::string retyped;
    const char* targetText() override { return reads_++ == 0 ? target.c_str() : retyped.c_str(); }

private:
    int reads_ = 0;
};

// While the field names another folder than the fill's, each file is
// weighed against the free room of the volume that holds the fill's own
// folder, asked by that folder's name: here a folder with umlauts on the
// 2 MiB volume mounted in U:'s folder "Eingehängt", a name no ANSI call
// finds. A file larger than that room is passed over uncounted and the
// small ones are copied; nothing drains.
TEST(DriveRoom, AFileIsWeighedAgainstTheRoomOfTheTargetsOwnVolume)
{
    const char* innerBytes = getenv("KALVORIN_U_INNER_BYTES");
    ASSERT_NE(nullptr, innerBytes) << "run through scripts/test-windows.sh, which maps U:";
    const std::string sources = "C:/Musik für die Karte";
    const std::string target = "U:/Eingehängt/Lieder für Ärger";
    removeTree(sources);
    removeTree(target);
    writeFile(sources + "/groß.mp3", std::string(strtoull(innerBytes, nullptr, 10) + 4096, 'g'));
    for (const char* name : {"eins.mp3", "zwei.mp3", "drei.mp3"})
        writeFile(sources + "/" + name, std::string(100000, name[0]));
    makeDirs(target);
    emptyCandidates();
    ASSERT_EQ(0, scanSource(sources.c_str()));
    RetypedAtOnce view;
    view.target = target;
    view.retyped = "U:/";
    view.sources = {sources};
    view.numbering = false;
    seedPick(1);
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end)
        << "the large file was written until the volume ran full: " << strerror(outcome.err);
    EXPECT_EQ(0, outcome.passedOver) << "no room is not the file's fault";
    EXPECT_TRUE(view.callsStartingWith("draining").empty());
    EXPECT_EQ((std::vector<std::string>{"drei.mp3", "eins.mp3", "zwei.mp3"}), listDir(target));
    emptyCandidates();
    removeTree(target);
    removeTree(sources);
}

} // namespace
