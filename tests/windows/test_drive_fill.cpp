// test_drive_fill.cpp: whole fills and runs on a Windows drive, through the
// engine's own loop and run control with a view that has no window.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "platform.h"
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
const std::string kSources = "C:/kalvorin-quellen";

class DriveFill : public DriveT {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DriveT::SetUp());
        removeTree(kSources);
        makeDirs("T:/Ziel");
        view.target = "T:/Ziel";
        view.sources = {kSources};
    }
    void TearDown() override
    {
        emptyCandidates();
        g_abortRequested = 0;
        removeTree(kSources);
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
            writeFile(kSources + "/" + sourceNames.back(), content);
        }
        if (scan) {
            ASSERT_EQ(0, scanSource(kSources.c_str()));
            ASSERT_EQ(count, g_candidateCount);
        }
    }
    // The copies in T:/Ziel: each one "NNNN-name" with NNNN its pass, all
    // complete copies of their sources. Returns how many there are.
    size_t expectWholeNumberedCopies()
    {
        std::vector<std::string> names = listDir("T:/Ziel");
        for (size_t k = 0; k < names.size(); ++k) {
            char prefix[8];
            snprintf(prefix, sizeof prefix, "%04d-", (int)k);
            EXPECT_EQ(0u, names[k].rfind(prefix, 0)) << "numbers must run 0000 upward without gap: " << names[k];
            std::string name = names[k].substr(5);
            std::string source = kSources + "/" + (pathExists(kSources + "/" + name) ? name : "Alt/" + name);
            EXPECT_EQ(readFile(source), readFile("T:/Ziel/" + names[k])) << names[k];
        }
        return names.size();
    }
    RecordingView view;
    std::vector<std::string> sourceNames;
};

TEST_F(DriveFill, EveryCandidateIsCopiedOnceNumberedWithoutGap)
{
    makeSources(12, 70000);  // more than one chunk each
    seedRandom15(4711);
    FillOutcome outcome = fillTarget(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(0, outcome.passedOver);
    EXPECT_EQ(12u, expectWholeNumberedCopies());
    EXPECT_EQ(12u, view.callsStartingWith("copying ").size());
}

TEST_F(DriveFill, StopsAtTheFirstPassBelowTheMinimum)
{
    makeSources(20, 256 * 1024);
    int start = diskPercent("T:\\");
    ASSERT_GT(start, 40);
    int minimum = start - 20;  // about five copies of the 8 MiB drive
    view.minimum = std::to_string(minimum);
    seedRandom15(3);
    FillOutcome outcome = fillTarget(view);

    EXPECT_EQ((int)FillEnd::drainedFull, (int)outcome.end);
    std::vector<std::string> copying = view.callsStartingWith("copying ");
    EXPECT_GT(copying.size(), 0u);
    EXPECT_LT(copying.size(), 20u);
    for (const std::string& call : copying) {
        int shown = atoi(call.c_str() + call.find(" free ") + 6);
        EXPECT_GE(shown, minimum) << "a pass below the minimum copied: " << call;
    }
    EXPECT_EQ(20u - copying.size(), view.callsStartingWith("draining full").size());
    EXPECT_LT(diskPercent("T:\\"), minimum) << "the last copy took the drive below the minimum";
    EXPECT_EQ(copying.size(), expectWholeNumberedCopies());
}

TEST_F(DriveFill, AFullDriveDrainsAndLeavesOnlyWholeCopies)
{
    makeSources(12, 1024 * 1024);  // 12 MiB for a drive of 8
    seedRandom15(8);
    FillOutcome outcome = fillTarget(view);

    EXPECT_EQ((int)FillEnd::drainedFull, (int)outcome.end)
        << "ended on " << outcome.path << ": " << strerror(outcome.err) << " (" << outcome.err << ")";
    EXPECT_EQ(0, outcome.passedOver) << "a full drive is not the file's fault";
    size_t copies = expectWholeNumberedCopies();
    EXPECT_GT(copies, 3u);
    EXPECT_LT(copies, 8u);
    for (const std::string& name : listDir("T:/Ziel"))
        EXPECT_NE('.', name[0]) << "a temporary file was left: " << name;
    EXPECT_EQ(12u - copies, view.callsStartingWith("draining full").size());
}

TEST_F(DriveFill, ANameTheDriveRefusesIsPassedOverAndCounted)
{
    makeSources(4, 1000);
    view.numbering = false;
    makeDirs("T:/Ziel/lied02.mp3");  // a folder where the copy's name would go
    seedRandom15(5);
    FillOutcome outcome = fillTarget(view);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(1, outcome.passedOver);
    std::vector<std::string> names = listDir("T:/Ziel");
    EXPECT_EQ((std::vector<std::string>{"lied00.mp3", "lied01.mp3", "lied02.mp3", "lied03.mp3"}), names);
    EXPECT_TRUE(listDir("T:/Ziel/lied02.mp3").empty());
    EXPECT_EQ(readFile(kSources + "/lied01.mp3"), readFile("T:/Ziel/lied01.mp3"));
}

TEST_F(DriveFill, AbortAtAChosenPassCopiesThatPassAndDrainsTheRest)
{
    makeSources(8, 5000, false);
    // Breath 0 comes before the scan; breath k + 1 is pass k's.
    view.onBreathe = [](int breath) {
        if (breath == 3)
            g_abortRequested = 1;
    };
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
TEST_F(DriveFill, APressBeforeTheScanEndsTheRunCopyingNothing)
{
    makeSources(6, 1000, false);
    view.onBreathe = [](int breath) {
        if (breath == 0)
            g_abortRequested = 1;
    };
    runFill(view);

    EXPECT_EQ((std::vector<std::string>{"run start", "scanning", "breathe", "draining abort",
                                        "breathe", "run end"}),
              view.calls);
    EXPECT_EQ((int)FillEnd::aborted, (int)view.lastOutcome.end);
    EXPECT_TRUE(listDir("T:/Ziel").empty());
    EXPECT_EQ(0, g_candidateCount);
}

// A target folder inside the source line, on a drive: the scan leaves it out
// (by the folder's identity, however the line spells it), so no run copies
// the copies of the runs before; the originals stay untouched.
TEST_F(DriveFill, ATargetInsideTheSourceIsLeftOutOfEveryScan)
{
    writeFile("T:/Musik/mine.mp3", "meins");
    writeFile("T:/Musik/Pop/pop.mp3", "pop");
    makeDirs("T:/Musik/stick");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        view = RecordingView();
        view.target = "T:\\Musik\\stick\\";
        view.sources = {"T:/musik"};
        runFill(view);
        EXPECT_EQ((std::vector<std::string>{"range 2"}), view.callsStartingWith("range "));
        for (const std::string& pass : view.callsStartingWith("pass "))
            EXPECT_EQ(std::string::npos, pass.find("/stick/")) << pass;
    }
    std::vector<std::string> names = listDir("T:/Musik/stick");
    EXPECT_GE(names.size(), 2u);
    for (const std::string& name : names)
        EXPECT_TRUE(name.substr(5) == "mine.mp3" || name.substr(5) == "pop.mp3") << name;
    EXPECT_EQ("meins", readFile("T:/Musik/mine.mp3"));
    removeTree("T:/Musik");
}

} // namespace
