// test_run_control.cpp: whole runs through the start button, with presses and edits made from FLTK's check callbacks.
#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "filler_ui.h"
#include "run_control.h"
#include "scan_source.h"
#include "test_files.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Pressing the start button the way FLTK does when it is clicked.
void pressStart()
{
    g_ui->startButton->do_callback();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// rec.seen[c] is what service call c of a run saw: call 0 is the one before
// the scan, call k + 1 belongs to pass k of the fill.
class RunTest : public WatchedWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WatchedWindow::SetUp());
        // Shown, so that the run's service calls really draw, with all that
        // drawing does in the libraries below.
        g_ui->window->show();
    }

    // count files a.mp3, b.mp3 ... spread over two directories, and the source line.
    void makeSources(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(source / (i % 2 ? "Pop/" : "") + std::string(1, (char)('a' + i)) + ".mp3",
                      std::string((size_t)(i + 1) * 100, (char)('A' + i)));
        g_ui->sourceBrowser->add(source.path().c_str());
    }

    // The numbered copies of the passes that copied, by what they showed.
    void expectCopiesOf(const TempDir& dir, size_t firstCall, size_t calls)
    {
        std::vector<std::string> names;
        for (size_t c = firstCall; c < firstCall + calls; ++c) {
            const WindowView& v = rec.seen[c];
            std::string name = numbered((int)(c - firstCall), baseName(v.source));
            names.push_back(name);
            EXPECT_EQ(dir / name, v.target) << "call " << c;
            EXPECT_EQ(readFile(v.source), readFile(dir / name)) << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, listDir(dir.path()));
    }

    void expectAtRest(const char* status)
    {
        EXPECT_STREQ(status, g_ui->statusOutput->value());
        EXPECT_STREQ("nochmal", g_ui->startButton->label());
        EXPECT_FALSE(g_ui->progressBar->visible());
        EXPECT_FALSE(g_ui->sourceOutput->visible());
        EXPECT_FALSE(g_ui->targetOutput->visible());
    }
};

TEST_F(RunTest, StartButtonRunsAWholeRunInRunMode)
{
    makeSources(5);
    pressStart();

    ASSERT_EQ(6u, rec.seen.size()) << "one call before the scan, one per pass";
    EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
    EXPECT_EQ(0, rec.seen[0].count) << "the scan comes after the first service call";
    for (size_t c = 0; c < rec.seen.size(); ++c) {
        const WindowView& v = rec.seen[c];
        EXPECT_EQ("Abbruch", v.label) << "call " << c;
        EXPECT_TRUE(v.progressShown && v.sourceShown && v.targetShown) << "call " << c;
        if (c > 0) {
            EXPECT_TRUE(startsWith(v.status, "wird kopiert, " + std::to_string(c - 1) + " von 5, "))
                << v.status;
        }
    }
    expectCopiesOf(target, 1, 5);
    expectAtRest("Fertig!");
    EXPECT_EQ(5.0f, g_ui->progressBar->maximum());
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_EQ(0, g_abortRequested);
}

TEST_F(RunTest, AbortAtAPassCopiesThatPassAndDrainsTheRest)
{
    makeSources(6);
    rec.action = [](size_t call) {
        if (call == 3) // pass 2
            pressStart();
    };
    pressStart();

    ASSERT_EQ(7u, rec.seen.size());
    for (size_t c = 1; c <= 3; ++c)
        EXPECT_TRUE(startsWith(rec.seen[c].status, "wird kopiert, ")) << "call " << c;
    for (size_t c = 4; c <= 6; ++c) {
        EXPECT_EQ("Abbruch durch Nutzer.", rec.seen[c].status) << "call " << c;
        EXPECT_EQ("Liste wird geleert!", rec.seen[c].target) << "call " << c;
        EXPECT_EQ("Abbruch", rec.seen[c].label) << "an abort does not end the run at once";
    }
    expectCopiesOf(target, 1, 3);
    expectAtRest("Fertig!");
    EXPECT_EQ(1, g_abortRequested) << "the flag stays set after an aborted run";
    EXPECT_EQ(0, g_candidateCount);

    // "nochmal" clears the flag and copies everything again, from 0000.
    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    rec.seen.clear();
    rec.action = nullptr;
    pressStart();
    ASSERT_EQ(7u, rec.seen.size());
    EXPECT_EQ(0, rec.seen[0].abortFlag);
    expectCopiesOf(second, 1, 6);
    expectAtRest("Fertig!");
    EXPECT_EQ(0, g_abortRequested);
}

TEST_F(RunTest, PressBeforeTheScanDrainsEverything)
{
    makeSources(4);
    rec.action = [](size_t call) {
        if (call == 0)
            pressStart();
    };
    pressStart();

    ASSERT_EQ(5u, rec.seen.size()) << "the scan still runs in full";
    for (size_t c = 1; c < 5; ++c) {
        EXPECT_EQ("Abbruch durch Nutzer.", rec.seen[c].status) << "call " << c;
        EXPECT_EQ("Liste wird geleert!", rec.seen[c].target) << "call " << c;
    }
    EXPECT_EQ(4.0f, g_ui->progressBar->maximum());
    EXPECT_TRUE(listDir(target.path()).empty());
    expectAtRest("Fertig!");
}

TEST_F(RunTest, LabelAbbruchMeansRunningWhereverItIsStored)
{
    makeSources(2);
    struct Case {
        const char* label;
        bool runs;
    } cases[] = {
        {"Abbruch", false}, {"nochmal", true}, {"los gehts!", true},
        {"abbruch", true},  {"Abbruch ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("label \"") + c.label + "\"");
        removeTree(target.path());
        makeDirs(target.path());
        rec.seen.clear();
        g_abortRequested = 0;
        g_ui->statusOutput->value("ruht");
        std::string copy = c.label; // not the program's own string constant
        g_ui->startButton->label(copy.c_str());
        pressStart();
        if (c.runs) {
            EXPECT_EQ(3u, rec.seen.size());
            EXPECT_EQ(2u, listDir(target.path()).size());
            expectAtRest("Fertig!");
        } else {
            EXPECT_TRUE(rec.seen.empty()) << "no run may start inside a run";
            EXPECT_EQ(1, g_abortRequested);
            EXPECT_STREQ("ruht", g_ui->statusOutput->value());
            EXPECT_TRUE(listDir(target.path()).empty());
            EXPECT_FALSE(g_ui->progressBar->visible());
        }
        g_ui->startButton->label("los gehts!");
    }
}

TEST_F(RunTest, EmptySourceListEndsAtOnce)
{
    pressStart();
    ASSERT_EQ(1u, rec.seen.size()) << "only the call before the scan";
    EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
    expectAtRest("Fertig!");
    EXPECT_EQ(0.0f, g_ui->progressBar->maximum());
}

TEST_F(RunTest, TargetThatCannotBeUsedEndsTheRunWithItsError)
{
    makeSources(2);
    for (const UnusableTarget& c : unusableTargets(target.path())) {
        SCOPED_TRACE(c.name);
        rec.seen.clear();
        g_ui->targetInput->value(c.text.c_str());
        pressStart();
        EXPECT_EQ(1u, rec.seen.size()) << "no pass may run";
        EXPECT_TRUE(listDir(target.path()).empty());
        expectAtRest(c.status);
    }
}

TEST_F(RunTest, FinalStatusCountsPassedOverFiles)
{
    makeSources(3); // a.mp3, Pop/b.mp3, c.mp3
    g_ui->numberCheck->value(0);
    struct Case {
        std::vector<std::string> inTheWay;
        const char* status;
    } cases[] = {
        {{}, "Fertig!"},
        {{"b.mp3"}, "Fertig! Übersprungen: 1"},
        {{"a.mp3", "c.mp3"}, "Fertig! Übersprungen: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        removeTree(target.path());
        for (const std::string& name : c.inTheWay)
            makeDirs(target / name);
        makeDirs(target.path());
        pressStart();
        expectAtRest(c.status);
        EXPECT_EQ(3u, listDir(target.path()).size()) << "copies and the directories in the way";
    }
}

// The second every run of a test starts in.
time_t g_testSecond = 0;

time_t testClock(time_t* out)
{
    if (out)
        *out = g_testSecond;
    return g_testSecond;
}

TEST_F(RunTest, RunsStartedInTheSameSecondPickTheSameOrder)
{
    makeSources(6);
    g_ui->minFreeInput->value("101"); // drain only: the order shows without copying
    // The scan order, from which the order a seed of t must give is worked out.
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    std::vector<std::string> scanned = candidatePaths();
    emptyCandidates();
    const time_t second = 1767225600; // 2026-01-01 00:00:00 UTC
    ASSERT_NE(predictPicks(scanned, (unsigned)second), predictPicks(scanned, (unsigned)second + 1))
        << "the fixture needs two seconds whose orders differ";
    g_runClock = testClock;

    // Two runs in one second, then one in the next.
    const time_t seconds[] = {second, second, second + 1};
    for (time_t t : seconds) {
        SCOPED_TRACE("run in second " + std::to_string((long long)t));
        g_testSecond = t;
        rec.seen.clear();
        pressStart();
        std::vector<std::string> order;
        for (size_t c = 1; c < rec.seen.size(); ++c)
            order.push_back(rec.seen[c].source);
        EXPECT_EQ(predictPicks(scanned, (unsigned)t), order);
    }
}

TEST_F(RunTest, RunAfterAnEarlyEndStartsFromAnEmptyList)
{
    makeSources(4);
    // While pass 1 is being shown, the source folder itself goes: the fill
    // ends early with pass 1's entry and the two after it still listed.
    rec.action = [this](size_t call) {
        if (call == 2)
            removeTree(source.path());
    };
    pressStart();

    ASSERT_EQ(3u, rec.seen.size());
    EXPECT_TRUE(startsWith(g_ui->statusOutput->value(),
                           "Fehler: Quelle nicht erreichbar: " + source.path() + " ("))
        << g_ui->statusOutput->value();
    EXPECT_STREQ("nochmal", g_ui->startButton->label());
    EXPECT_FALSE(g_ui->progressBar->visible());
    EXPECT_EQ(3, g_candidateCount) << "what was not handled stays on the list";

    writeFile(source / "Neu/x.mp3", "x");
    writeFile(source / "Neu/y.mp3", "yy");
    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    rec.seen.clear();
    rec.action = nullptr;
    pressStart();
    ASSERT_EQ(3u, rec.seen.size());
    EXPECT_EQ(0, rec.seen[0].count) << "the next run must empty the list before it scans";
    EXPECT_TRUE(rec.seen[0].listEmpty);
    EXPECT_EQ(2.0f, g_ui->progressBar->maximum()) << "only this run's own candidates count";
    expectCopiesOf(second, 1, 2);
    expectAtRest("Fertig!");
}

TEST_F(RunTest, TargetEditedDuringTheFillMovesTheGaugeButNotTheCopies)
{
    makeSources(4);
    TempDir elsewhere;
    struct Case {
        const char* name;
        std::string newText;
        const char* minimum;
        size_t copies;
    } cases[] = {
        {"another directory", elsewhere.path(), "0", 4},
        // A volume without blocks measures 0: from the next pass on the target counts as full.
        {"a text the gauge cannot measure", "/proc/kein-Pfad", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(target.path());
        makeDirs(target.path());
        g_ui->targetInput->value(target.path().c_str());
        g_ui->minFreeInput->value(c.minimum);
        rec.seen.clear();
        rec.action = [&c](size_t call) {
            if (call == 1)
                g_ui->targetInput->value(c.newText.c_str());
        };
        pressStart();
        ASSERT_EQ(5u, rec.seen.size());
        expectCopiesOf(target, 1, c.copies);
        for (size_t k = c.copies; k < 4; ++k)
            EXPECT_EQ("Zielmedium voll.", rec.seen[k + 1].status) << "pass " << k;
        EXPECT_TRUE(listDir(elsewhere.path()).empty()) << "copies go where the fill began";
        expectAtRest("Fertig!");
    }
}

} // namespace
