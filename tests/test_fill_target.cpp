// test_fill_target.cpp: the fill loop on real widgets and real files: order, names, copies, limit, drain.
#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "group_interval.h"
#include "platform.h"
#include "random_pick.h"
#include "filler_ui.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "test_files.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <sys/statvfs.h>
#include <vector>

namespace {

// Content no two files share, with bytes a text-mode copy would spoil.
std::string contentFor(const std::string& name, size_t size)
{
    return patternContent(size, (unsigned)std::hash<std::string>()(name));
}

// Each check of the fill is one pass: rec.seen[k] is what pass k showed.
class FillTest : public WatchedWindow {
protected:
    FillTest() : WatchedWindow(XServer::notNeeded) {}

    // Writes the files (relative name -> size) below source and scans them in.
    void makeCandidates(const std::vector<std::pair<std::string, size_t>>& files)
    {
        for (const auto& f : files)
            writeFile(source / f.first, contentFor(f.first, f.second));
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        ASSERT_EQ((int32_t)files.size(), g_candidateCount);
    }

    // The fill through the window as run control calls it. Returns 0, or
    // -1 when it ended early; its error then stands in the status field, as
    // the window shows it. The outcome is kept in outcome.
    int fill()
    {
        outcome = fillInWindow();
        return endedEarly(outcome) ? -1 : 0;
    }

    // Runs a fill with a fixed seed; returns the predicted picks.
    std::vector<std::string> fillWithSeed(unsigned seed, int* result)
    {
        std::vector<std::string> picks = predictPicks(candidatePaths(), seed);
        seedPick(seed);
        *result = fill();
        return picks;
    }

    FillOutcome outcome = {};
};

const std::vector<std::pair<std::string, size_t>> kNineFiles = {
    {"a.mp3", 1000},        {"Pop/lied.mp3", 5000},   {"Pop/leer.mp3", 0},
    {"Pop/gross.flac", 200000}, // several chunks, the last one short
    {"Rock/Alt/b.ogg", 65536},  // exactly one chunk
    {"Rock/Alt/c.mp3", 77},     {"Rock/d.mp3", 4096},
    {"z.wav", 12345},           {"Jazz/e.mp3", 1},
};

TEST_F(FillTest, CopiesEveryCandidateOnceNumberedInPickOrder)
{
    makeCandidates(kNineFiles);
    std::vector<std::string> scanned = candidatePaths();
    const int n = (int)scanned.size();
    int result = 1;
    std::vector<std::string> picks = fillWithSeed(4711, &result);

    EXPECT_EQ(0, result);
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_EQ(nullptr, candidateAt(0));
    ASSERT_EQ((size_t)n, rec.seen.size()) << "one pass, one service call per candidate";

    std::vector<std::string> seen, expectedNames;
    for (int k = 0; k < n; ++k) {
        const WindowView& p = rec.seen[k];
        seen.push_back(p.source);
        EXPECT_EQ(picks[k], p.source) << "pass " << k << " picked another candidate";
        std::string name = numbered(k, baseName(picks[k]));
        expectedNames.push_back(name);
        EXPECT_EQ(target / name, p.target) << "pass " << k;
        EXPECT_EQ((float)k, p.progress) << "pass " << k;
        EXPECT_EQ(0.0f, p.minimum);
        EXPECT_EQ((float)n, p.maximum);
        std::regex status("wird kopiert, " + std::to_string(k) + " von " + std::to_string(n)
                          + ", Restkapazität auf Zielmedium: (100|[1-9]?[0-9])%");
        EXPECT_TRUE(std::regex_match(p.status, status)) << "pass " << k << ": " << p.status;
    }
    EXPECT_EQ(sorted(scanned), sorted(seen)) << "every candidate must be handled exactly once";
    EXPECT_EQ(sorted(expectedNames), listDir(target.path()))
        << "the target must hold exactly the numbered copies, nothing else";
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(readFile(picks[k]), readFile(target / expectedNames[k]))
            << expectedNames[k] << " is not byte-identical to " << picks[k];
}

TEST_F(FillTest, NumberingOffCopiesUnderPlainNames)
{
    makeCandidates({{"a.mp3", 10}, {"Pop/b.mp3", 70000}, {"Pop/Neu/c.mp3", 0}, {"d", 3}});
    g_ui->numberCheck->value(0);
    int result = 1;
    std::vector<std::string> picks = fillWithSeed(99, &result);

    EXPECT_EQ(0, result);
    ASSERT_EQ(picks.size(), rec.seen.size());
    std::vector<std::string> names;
    for (size_t k = 0; k < picks.size(); ++k) {
        names.push_back(baseName(picks[k]));
        EXPECT_EQ(target / names.back(), rec.seen[k].target) << "pass " << k;
        EXPECT_EQ(readFile(picks[k]), readFile(target / names.back()));
    }
    EXPECT_EQ(sorted(names), listDir(target.path()));
}

TEST_F(FillTest, SameNameFromTwoDirectories)
{
    struct Case {
        const char* name;
        int numbering;
    } cases[] = {{"numbering off: the later is passed over, the earlier copy stays", 0},
                 {"numbering on: both stay under their numbers", 1}};
    writeFile(source / "A/x.mp3", "erstes");
    writeFile(source / "B/x.mp3", "zweites");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(target.path());
        makeDirs(target.path());
        rec.seen.clear();
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        g_ui->numberCheck->value(c.numbering);
        int result = 1;
        std::vector<std::string> picks = fillWithSeed(7, &result);
        ASSERT_EQ(0, result);
        if (c.numbering) {
            EXPECT_EQ(std::vector<std::string>({"0000-x.mp3", "0001-x.mp3"}), listDir(target.path()));
            EXPECT_EQ(readFile(picks[0]), readFile(target / "0000-x.mp3"));
            EXPECT_EQ(readFile(picks[1]), readFile(target / "0001-x.mp3"));
        } else {
            EXPECT_EQ(std::vector<std::string>({"x.mp3"}), listDir(target.path()));
            EXPECT_EQ(readFile(picks[0]), readFile(target / "x.mp3"));
        }
    }
}

TEST_F(FillTest, DrainedPassesShowWhyAndCopyNothing)
{
    struct Case {
        const char* name;
        const char* minimum;
        int abort;
        const char* status;
    } cases[] = {
        {"target full", "101", 0, "Zielmedium voll."},
        {"abort requested", "0", 1, "Abbruch durch Nutzer."},
        {"abort shows even when full", "101", 1, "Abbruch durch Nutzer."},
    };
    writeFile(source / "a.mp3", "a");
    writeFile(source / "Pop/b.mp3", "b");
    writeFile(source / "Pop/c.mp3", "c");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.seen.clear();
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        g_ui->minFreeInput->value(c.minimum);
        g_abortRequested = c.abort;
        int result = 1;
        std::vector<std::string> picks = fillWithSeed(3, &result);

        EXPECT_EQ(0, result);
        EXPECT_EQ(0, g_candidateCount);
        EXPECT_TRUE(listDir(target.path()).empty()) << "a drained pass must not copy";
        ASSERT_EQ(3u, rec.seen.size());
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(c.status, rec.seen[k].status) << "pass " << k;
            EXPECT_EQ("Liste wird geleert!", rec.seen[k].target) << "pass " << k;
            EXPECT_EQ(picks[k], rec.seen[k].source) << "drained passes still show each pick";
            EXPECT_EQ((float)k, rec.seen[k].progress);
        }
    }
}

// A volume of 100 blocks of 4 KiB and files of one block each: every copy
// lowers the gauge by exactly one point, so pass k reads 100 - k. A file is
// copied only where the medium keeps the minimum free after it and one block
// more (for a folder its name may make grow): pass k copies while
// 100 - k - 2 >= minimum, and the first pass that can't drains, since no
// file of one block could follow. A comparison off by one either way moves
// the last copy.
TEST_F(FillTest, ACopyIsMadeOnlyWhereTheMinimumStaysFreeAfterIt)
{
    std::string volume = target / "stick";
    TmpfsMount stick(volume, 400);
    SKIP_UNLESS_MOUNTED(stick.failure());
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(volume.c_str(), &vfs));
    ASSERT_EQ(4096u, vfs.f_frsize);
    ASSERT_EQ(100u, vfs.f_blocks) << "the fixture needs one gauge point per block";
    std::vector<std::pair<std::string, size_t>> files;
    for (int i = 0; i < 6; ++i)
        files.push_back({"Pop/lied" + std::to_string(i) + ".mp3", 4096});
    g_ui->targetInput->value(volume.c_str());
    rec.measureDir = volume;
    GroupInterval eachCopy(0);  // no name waits: the folder's margin is the file's own

    struct Case {
        int minimum;
        size_t copies;
    } cases[] = {
        {101, 0}, {100, 0},
        {99, 0},  // one block would leave 99, but none for the folder
        {98, 1},
        {95, 4},  // 100 to 97 copy; at 96 the next would leave 95 less the folder's block
        {93, 6},  // the last pass still keeps the minimum and the folder's block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("minimum " + std::to_string(c.minimum));
        removeTree(source.path());
        for (const std::string& name : listDir(volume))
            removeTree(volume + "/" + name);
        ASSERT_EQ(100, volumePercent(volume)) << "the volume must start empty";
        ASSERT_NO_FATAL_FAILURE(makeCandidates(files));
        g_ui->minFreeInput->value(std::to_string(c.minimum).c_str());
        rec.seen.clear();
        int result = 1;
        std::vector<std::string> picks = fillWithSeed(8, &result);

        EXPECT_EQ(0, result);
        ASSERT_EQ(files.size(), rec.seen.size());
        std::vector<std::string> copied;
        for (size_t k = 0; k < rec.seen.size(); ++k) {
            const WindowView& p = rec.seen[k];
            EXPECT_EQ(100 - (int)std::min(k, c.copies), p.volumePct) << "pass " << k;
            if (k < c.copies) {
                EXPECT_EQ("wird kopiert, " + std::to_string(k) + " von 6, Restkapazität auf Zielmedium: "
                              + std::to_string(100 - k) + "%",
                          p.status);
                copied.push_back(numbered((int)k, baseName(picks[k])));
            } else {
                EXPECT_EQ("Zielmedium voll.", p.status) << "pass " << k;
            }
        }
        EXPECT_EQ(sorted(copied), listDir(volume));
        if (c.minimum <= 100) {
            EXPECT_LE(c.minimum, volumePercent(volume)) << "the medium went below the minimum";
        }
    }
}

// A volume of 128 blocks, a minimum of 90 (116 blocks kept free) and files
// of four blocks and of one: a big file that would take the medium below the
// minimum is left for room, and a small one picked after it is still copied,
// until no file of one block could keep the minimum: then the rest drains.
TEST_F(FillTest, AFileThatWouldGoBelowTheMinimumIsLeftAndASmallerOneFollows)
{
    std::string volume = target / "stick";
    TmpfsMount stick(volume, 512);
    SKIP_UNLESS_MOUNTED(stick.failure());
    std::vector<std::pair<std::string, size_t>> files;
    for (int i = 0; i < 4; ++i)
        files.push_back({"Pop/gross" + std::to_string(i) + ".mp3", 16384});
    for (int i = 0; i < 12; ++i)
        files.push_back({"Pop/klein" + std::to_string(i) + ".mp3", 4096});
    makeCandidates(files);
    g_ui->targetInput->value(volume.c_str());
    g_ui->minFreeInput->value("90");
    rec.measureDir = volume;
    GroupInterval eachCopy(0);
    int result = 1;
    std::vector<std::string> picks = fillWithSeed(12, &result);

    EXPECT_EQ(0, result);
    ASSERT_EQ(files.size(), rec.seen.size());
    // What the rule lets through, pass by pass: the file's blocks and one
    // more for the folder must leave 116 of the 128 free.
    int freeBlocks = 128;
    bool leftBig = false, smallAfterBig = false, draining = false;
    std::vector<std::string> copied;
    for (size_t k = 0; k < rec.seen.size(); ++k) {
        const WindowView& p = rec.seen[k];
        int blocks = picks[k].find("gross") != std::string::npos ? 4 : 1;
        draining |= freeBlocks - 1 - 1 < 116;
        if (draining) {
            EXPECT_EQ("Zielmedium voll.", p.status) << "pass " << k;
            continue;
        }
        EXPECT_TRUE(isCopyingStatus(p.status)) << "pass " << k << ": " << p.status;
        if (freeBlocks - blocks - 1 >= 116) {
            freeBlocks -= blocks;
            copied.push_back(numbered((int)k, baseName(picks[k])));
            smallAfterBig |= leftBig && blocks == 1;
        } else {
            leftBig = true;
        }
    }
    ASSERT_TRUE(smallAfterBig) << "the fixture must pick a small file after a big one was left";
    ASSERT_TRUE(draining) << "the fixture must come to the end of the room";
    EXPECT_EQ(sorted(copied), listDir(volume));
    EXPECT_LE(90, volumePercent(volume)) << "the medium went below the minimum";
    EXPECT_EQ(FillEnd::drainedFull, outcome.end);
}

TEST_F(FillTest, EmptyListChangesNoTextAndReturnsZero)
{
    g_ui->statusOutput->value("alter Status");
    g_ui->sourceOutput->value("alte Quelle");
    g_ui->targetOutput->value("altes Ziel");
    g_ui->progressBar->minimum(3);
    g_ui->progressBar->maximum(9);
    g_ui->progressBar->value(5);

    EXPECT_EQ(0, fill());
    EXPECT_TRUE(rec.seen.empty()) << "no pass may run on an empty list";
    EXPECT_STREQ("alter Status", g_ui->statusOutput->value());
    EXPECT_STREQ("alte Quelle", g_ui->sourceOutput->value());
    EXPECT_STREQ("altes Ziel", g_ui->targetOutput->value());
    EXPECT_EQ(0.0f, g_ui->progressBar->minimum());
    EXPECT_EQ(0.0f, g_ui->progressBar->maximum());
}

TEST_F(FillTest, TargetFieldThatCannotBeUsedStopsBeforeTheFirstPass)
{
    writeFile(source / "a.mp3", "a");
    writeFile(source / "b.mp3", "b");
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    for (const UnusableTarget& c : unusableTargets(target.path())) {
        SCOPED_TRACE(c.name);
        g_ui->targetInput->value(c.text.c_str());
        EXPECT_EQ(-1, fill());
        EXPECT_STREQ(c.status, g_ui->statusOutput->value());
        EXPECT_TRUE(rec.seen.empty());
        EXPECT_EQ(2, g_candidateCount) << "the candidates must stay on the list";
        EXPECT_TRUE(listDir(target.path()).empty());
    }
}

TEST_F(FillTest, TargetOf259BytesIsTakenButItsCopiesDoNotFit)
{
    writeFile(source / "a.mp3", "a");
    writeFile(source / "b.mp3", "b");
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    g_ui->targetInput->value(padded(target.path(), 259).c_str());

    EXPECT_EQ(0, fill());
    EXPECT_EQ(2u, rec.seen.size());
    EXPECT_EQ(2, outcome.passedOver) << "a destination over 259 bytes is passed over, not cut";
    EXPECT_TRUE(listDir(target.path()).empty());
}

TEST_F(FillTest, PassedOverFileLeavesExactlyItsGapInTheNumbers)
{
    makeCandidates({{"a.mp3", 5}, {"b.mp3", 6}, {"c.mp3", 7}});
    // Whichever file pass 1 picks finds a directory under its name.
    for (const char* name : {"0001-a.mp3", "0001-b.mp3", "0001-c.mp3"})
        makeDirs(target / name);
    int result = 1;
    std::vector<std::string> picks = fillWithSeed(5, &result);

    EXPECT_EQ(0, result);
    EXPECT_EQ(1, outcome.passedOver);
    std::vector<std::string> expected = {"0001-a.mp3", "0001-b.mp3", "0001-c.mp3",
                                         numbered(0, baseName(picks[0])),
                                         numbered(2, baseName(picks[2]))};
    EXPECT_EQ(sorted(expected), listDir(target.path())) << "copies 0000 and 0002, no temporary file";
    EXPECT_TRUE(listDir(target / numbered(1, baseName(picks[1]))).empty());
    EXPECT_EQ(readFile(picks[2]), readFile(target / numbered(2, baseName(picks[2]))));
}

TEST_F(FillTest, NumberingSwitchedOnMidFillStartsAtThePassNumber)
{
    makeCandidates({{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 3}, {"d.mp3", 4}, {"e.mp3", 5}, {"f.mp3", 6}});
    g_ui->numberCheck->value(0);
    // The tick lands in the service call of pass 2; pass 3 forms the first numbered name.
    rec.action = [](size_t pass) {
        if (pass == 2)
            g_ui->numberCheck->value(1);
    };
    int result = 1;
    std::vector<std::string> picks = fillWithSeed(21, &result);

    EXPECT_EQ(0, result);
    std::vector<std::string> expected;
    for (int k = 0; k < 6; ++k)
        expected.push_back(k < 3 ? baseName(picks[k]) : numbered(k, baseName(picks[k])));
    EXPECT_EQ(sorted(expected), listDir(target.path()));
}

// A seed whose first pick among count entries is index.
uint64_t seedWithFirstPick(uint32_t count, uint32_t index)
{
    for (uint64_t seed = 1;; ++seed) {
        seedPick(seed);
        if (drawBelow(count) == index)
            return seed;
    }
}

TEST_F(FillTest, TheFirstPickReachesBothEndsOfTheList)
{
    g_ui->minFreeInput->value("101"); // drained passes open no file
    for (uint32_t count : {1u, 2u, 3u, 1000u}) {
        for (bool last : {true, false}) {
            SCOPED_TRACE("count " + std::to_string(count) + (last ? ", the last" : ", the first"));
            rec.seen.clear();
            for (uint32_t i = 0; i < count; ++i)
                ASSERT_EQ(0, appendCandidate(("/quelle/lied" + std::to_string(i) + ".mp3").c_str()));
            seedPick(seedWithFirstPick(count, last ? count - 1 : 0));
            EXPECT_EQ(0, fill());
            ASSERT_EQ((size_t)count, rec.seen.size()) << "n candidates, n passes";
            EXPECT_EQ("/quelle/lied" + std::to_string(last ? count - 1 : 0) + ".mp3",
                      rec.seen[0].source);
        }
    }
}

} // namespace
