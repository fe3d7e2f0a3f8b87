// test_fill_view.cpp: the engine's decisions seen through a view without a
// window: what a pass shows and in which order, and how a fill ends.
#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "platform.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class EngineFill : public ::testing::Test {
public:
    void SetUp() override
    {
        view.target = target.path();
        view.sources = {source.path()};
    }
    void TearDown() override
    {
        emptyCandidates();
        g_abortRequested = 0;
    }
    // a.mp3, b.mp3 ... in source, scanned onto the list.
    void makeCandidates(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(source / std::string(1, (char)('a' + i)) + ".mp3", std::string(100 + i, 'x'));
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        ASSERT_EQ(count, g_candidateCount);
    }
    TempDir source, target;
    RecordingView view;
};

TEST_F(EngineFill, ACopyingPassShowsItsPickThenBreathesThenCopies)
{
    makeCandidates(1);
    const std::string dest = target / "0000-a.mp3";
    bool copiedBeforeBreath = true;
    view.onBreathe = [&](int) { copiedBeforeBreath = pathExists(dest); };
    int measured = volumePercent(target.path());
    seedRandom15(1);
    FillOutcome outcome = fillTarget(view);

    ASSERT_EQ(4u, view.calls.size());
    EXPECT_EQ("range 1", view.calls[0]);
    EXPECT_EQ("pass 0 " + source / "a.mp3", view.calls[1]);
    // The build disk may move by a point between the two readings.
    EXPECT_EQ(0u, view.calls[2].rfind("copying 0/1 free ", 0)) << view.calls[2];
    int shown = atoi(view.calls[2].c_str() + strlen("copying 0/1 free "));
    EXPECT_LE(abs(shown - measured), 1) << view.calls[2] << ", measured " << measured;
    EXPECT_NE(std::string::npos, view.calls[2].find("% -> " + dest)) << view.calls[2];
    EXPECT_EQ("breathe", view.calls[3]);
    EXPECT_FALSE(copiedBeforeBreath) << "the window must be serviced before the copy, not after";
    EXPECT_EQ(readFile(source / "a.mp3"), readFile(dest));
    EXPECT_EQ(FillEnd::finished, outcome.end);
    EXPECT_EQ(0, outcome.passedOver);
}

TEST_F(EngineFill, ADrainedPassShowsWhyAndOpensNothing)
{
    makeCandidates(2);
    view.minimum = "101";
    seedRandom15(1);
    FillOutcome outcome = fillTarget(view);

    ASSERT_EQ(7u, view.calls.size());
    for (size_t k : {1u, 4u}) {
        EXPECT_EQ(0u, view.calls[k].rfind("pass ", 0)) << view.calls[k];
        EXPECT_EQ("draining full", view.calls[k + 1]);
        EXPECT_EQ("breathe", view.calls[k + 2]);
    }
    EXPECT_TRUE(listDir(target.path()).empty());
    EXPECT_EQ(FillEnd::drainedFull, outcome.end);
}

// How a fill ends, for each way it can end; what was not handled stays listed.
TEST_F(EngineFill, OutcomeSaysHowTheFillEnded)
{
    struct Case {
        const char* name;
        std::function<void(EngineFill*)> arrange;
        FillEnd end;
        int32_t passedOver;
        int32_t left;         // candidates still listed afterwards
        bool pathIsPassZero;  // outcome.path names pass 0's source (or its destination)
        int err;
    } cases[] = {
        {"every candidate copied", [](EngineFill*) {}, FillEnd::finished, 0, 0, false, 0},
        {"the minimum is never met", [](EngineFill* t) { t->view.minimum = "101"; },
         FillEnd::drainedFull, 0, 0, false, 0},
        {"abort pressed in pass 1",
         [](EngineFill* t) {
             t->view.onBreathe = [](int breath) {
                 if (breath == 1)
                     g_abortRequested = 1;
             };
         },
         FillEnd::aborted, 0, 0, false, 0},
        {"no target", [](EngineFill* t) { t->view.target = ""; }, FillEnd::noTarget, 0, 3, false, 0},
        {"a target of 260 bytes",
         [](EngineFill* t) { t->view.target = t->target.path() + std::string(260 - t->target.path().size(), '/'); },
         FillEnd::targetTooLong, 0, 3, false, 0},
        {"every source gone after the scan",
         [](EngineFill* t) {
             t->view.onBreathe = [t](int) { removeTree(t->source.path()); };
         },
         FillEnd::sourceUnreadable, 0, 3, true, ENOENT},
        {"the target folder missing",
         [](EngineFill* t) { t->view.target = t->target / "fehlt"; },
         FillEnd::cannotCreate, 0, 3, true, ENOENT},
        {"a folder in the way of every name",
         [](EngineFill* t) {
             t->view.numbering = false;
             for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
                 makeDirs(t->target / name);
         },
         FillEnd::finished, 3, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(source.path());
        removeTree(target.path());
        makeDirs(target.path());
        view = RecordingView();
        view.target = target.path();
        view.sources = {source.path()};
        g_abortRequested = 0;
        emptyCandidates();
        ASSERT_NO_FATAL_FAILURE(makeCandidates(3));
        c.arrange(this);
        seedRandom15(7);
        FillOutcome outcome = fillTarget(view);

        EXPECT_EQ((int)c.end, (int)outcome.end);
        EXPECT_EQ(c.passedOver, outcome.passedOver);
        EXPECT_EQ(c.left, g_candidateCount);
        EXPECT_EQ(c.err, outcome.err) << strerror(outcome.err);
        if (c.pathIsPassZero) {
            std::vector<std::string> passes = view.callsStartingWith("pass 0 ");
            ASSERT_EQ(1u, passes.size());
            std::string picked = passes[0].substr(7);
            std::string expected = c.end == FillEnd::sourceUnreadable
                ? picked : view.target + "/0000-" + picked.substr(picked.rfind('/') + 1);
            EXPECT_EQ(expected, outcome.path);
        }
        if (c.end == FillEnd::aborted) {
            EXPECT_EQ(2u, view.callsStartingWith("copying ").size()) << "the pass that saw the press still copies";
            EXPECT_EQ(1u, view.callsStartingWith("draining abort").size());
        }
    }
}

// The fill's own pick against the tests' plain list (a vector that erases
// each pick, fill_model.cpp) on 10,000 candidates under several seeds. Every
// pass drains (the minimum can't be met), so nothing but the order is at work.
TEST_F(EngineFill, PicksFollowThePlainListForEverySeed)
{
    std::vector<std::string> scanned;
    for (int i = 0; i < 10000; ++i)
        scanned.push_back("/quelle/" + std::to_string(i % 97) + "/lied" + std::to_string(i) + ".mp3");
    view.minimum = "101";
    for (unsigned seed : {1u, 7u, 4711u, 2024u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        emptyCandidates();
        view.calls.clear();
        for (const std::string& path : scanned)
            ASSERT_EQ(0, appendCandidate(path.c_str()));
        std::vector<std::string> expected = predictPicks(scanned, seed);
        seedRandom15(seed);
        FillOutcome outcome = fillTarget(view);

        EXPECT_EQ((int)FillEnd::drainedFull, (int)outcome.end);
        std::vector<std::string> passes = view.callsStartingWith("pass ");
        ASSERT_EQ(expected.size(), passes.size());
        for (size_t k = 0; k < passes.size(); ++k)
            ASSERT_EQ("pass " + std::to_string(k) + " " + expected[k], passes[k]);
    }
}

// A whole run: run mode, one breath before the scan, the fill, the ending
// with the outcome. A press before the scan drains every candidate.
TEST_F(EngineFill, RunPressedBeforeTheScanDrainsEverythingAndSaysAborted)
{
    for (int i = 0; i < 3; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), "x");
    view.onBreathe = [](int breath) {
        if (breath == 0)
            g_abortRequested = 1;
    };
    runFill(view);

    std::vector<std::string> expectedHead = {"run start", "scanning", "breathe", "range 3"};
    ASSERT_GE(view.calls.size(), expectedHead.size());
    EXPECT_EQ(expectedHead, std::vector<std::string>(view.calls.begin(), view.calls.begin() + 4));
    EXPECT_EQ("run end", view.calls.back());
    EXPECT_EQ(3u, view.callsStartingWith("draining abort").size());
    EXPECT_TRUE(view.callsStartingWith("copying ").empty());
    EXPECT_EQ((int)FillEnd::aborted, (int)view.lastOutcome.end);
    EXPECT_TRUE(listDir(target.path()).empty());
}

} // namespace
