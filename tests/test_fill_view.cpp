// test_fill_view.cpp: the engine's decisions seen through a view without a
// window: what a pass shows and in which order, and how a fill ends.
#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "gauge_clock.h"
#include "group_interval.h"
#include "held_fill.h"
#include "random_pick.h"
#include "recording_view.h"
#include "view_fixture.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class EngineFill : public FillThroughView {
public:
    // For the next row of a table: empty trees, an empty list, a fresh view.
    void startAfresh()
    {
        removeTree(source.path());
        removeTree(target.path());
        makeDirs(target.path());
        view = RecordingView();
        view.target = target.path();
        view.sources = {source.path()};
        g_abortRequested = 0;
        emptyCandidates();
    }

    // a.mp3, b.mp3 ... in source, scanned onto the list.
    void makeCandidates(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(source / std::string(1, (char)('a' + i)) + ".mp3", std::string(100 + i, 'x'));
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        ASSERT_EQ(count, g_candidateCount);
    }
};

TEST_F(EngineFill, ACopyingPassShowsItsPickThenBreathesThenCopies)
{
    makeCandidates(1);
    const std::string dest = target / "0000-a.mp3";
    bool copiedBeforeBreath = true;
    view.onBreathe = [&](int) { copiedBeforeBreath = pathExists(dest); };
    int measured = volumePercent(target.path());
    seedPick(1);
    FillOutcome outcome = fillHeld(view);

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
    seedPick(1);
    FillOutcome outcome = fillHeld(view);

    ASSERT_EQ(7u, view.calls.size());
    for (size_t k : {1u, 4u}) {
        EXPECT_EQ(0u, view.calls[k].rfind("pass ", 0)) << view.calls[k];
        EXPECT_EQ("draining full", view.calls[k + 1]);
        EXPECT_EQ("breathe", view.calls[k + 2]);
    }
    EXPECT_TRUE(listDir(target.path()).empty());
    EXPECT_EQ(FillEnd::drainedFull, outcome.end);
}

// Once the fill drains (an abort asked for, the minimum reached), the copies
// it finished get their names before the first drained pass shows: when
// draining starts no finished copy is still a hidden temporary file, even
// where its group would have waited much longer (one group holds every
// copy here). The medium is a small stick, which a file beside the target
// fills up to two blocks before pass 1 copies: after it 0 % are free. The
// gauge reads the medium at every pass, so it sees that writer at once.
TEST_F(EngineFill, EveryFinishedCopyHasItsNameWhenDrainingStarts)
{
    TempDir tmp;
    TmpfsMount stick(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(stick.failure());
    const std::string filler = tmp / "stick/voll.bin";
    struct Case {
        const char* name;
        std::function<void()> atPassOne;
        const char* draining;
    } cases[] = {
        {"Abbruch pressed", [] { g_abortRequested = 1; }, "draining abort"},
        {"the minimum reached", [&] { fillUp(filler, 2); }, "draining full"},
    };
    GroupInterval oneGroup(60000);
    GaugeClock everyReadingDue(kGaugeMaxAgeMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        const std::string ziel = tmp / "stick/Ziel";
        removeTree(ziel);
        unlink(filler.c_str());
        makeDirs(ziel);
        view.target = ziel;
        view.minimum = "1";
        ASSERT_NO_FATAL_FAILURE(makeCandidates(5));
        bool drainSeen = false;
        std::vector<std::string> atDrain;
        view.onBreathe = [&](int breath) {
            if (breath == 1)
                c.atPassOne();
            size_t n = view.calls.size();
            if (!drainSeen && n >= 2 && view.calls[n - 2] == c.draining) {
                drainSeen = true;
                atDrain = listDir(ziel);
            }
        };
        seedPick(3);
        FillOutcome outcome = fillHeld(view);

        ASSERT_TRUE(drainSeen) << "no pass drained";
        EXPECT_EQ(2u, view.callsStartingWith("copying ").size()) << "passes 0 and 1 copy";
        EXPECT_EQ(2u, atDrain.size()) << "the two copies, under their names, and nothing else";
        for (const std::string& name : atDrain)
            EXPECT_NE('.', name[0]) << name << " was still a temporary file when draining started";
        EXPECT_NE((int)FillEnd::finished, (int)outcome.end);
        EXPECT_EQ(2u, listDir(ziel).size());
    }
}

// A drain breathes at its first pass and then every kDrainPassesPerBreath
// passes, and every drained pass shows its pick and why it drains.
TEST_F(EngineFill, ADrainBreathesAtItsFirstPassAndEveryFewHundredAfter)
{
    g_fillSettings.drainPassesPerBreath = kDrainPassesPerBreath;
    const int count = 2 * kDrainPassesPerBreath + 1;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(0, appendCandidate(("/quelle/lied" + std::to_string(i) + ".mp3").c_str()));
    view.minimum = "101";
    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::drainedFull, (int)outcome.end);
    EXPECT_EQ((size_t)count, view.callsStartingWith("pass ").size());
    EXPECT_EQ((size_t)count, view.callsStartingWith("draining full").size());
    EXPECT_EQ(3u, view.callsStartingWith("breathe").size()) << "passes 0, 256 and 512 breathe";
    EXPECT_EQ("breathe", view.calls.at(3)) << "the first drained pass breathes at once";
}

// What outcome.path of a case names.
enum class PathNames { nothing, sourceLine, target, targetField };

// How a fill ends, for each way it can end; what was not handled stays listed.
TEST_F(EngineFill, OutcomeSaysHowTheFillEnded)
{
    struct Case {
        const char* name;
        std::function<void(EngineFill*)> arrange;
        FillEnd end;
        int32_t passedOver;
        int32_t left;         // candidates still listed afterwards
        PathNames path;
        int err;
        // What each file passed over is shown with: its reason and errno.
        std::string passedOverAs = "";
    } cases[] = {
        {"every candidate copied", [](EngineFill*) {}, FillEnd::finished, 0, 0, PathNames::nothing, 0},
        {"the minimum is never met", [](EngineFill* t) { t->view.minimum = "101"; },
         FillEnd::drainedFull, 0, 0, PathNames::nothing, 0},
        {"abort pressed in pass 1",
         [](EngineFill* t) {
             t->view.abortAtBreath(1);
         },
         FillEnd::aborted, 0, 0, PathNames::nothing, 0},
        {"no target", [](EngineFill* t) { t->view.target = ""; }, FillEnd::noTarget, 0, 3, PathNames::nothing, 0},
        {"a target of 260 bytes",
         [](EngineFill* t) { t->view.target = t->target.path() + std::string(260 - t->target.path().size(), '/'); },
         FillEnd::targetTooLong, 0, 3, PathNames::nothing, 0},
        // The source line's folder itself is gone: the rest can't be had either.
        {"the whole source gone after the scan",
         [](EngineFill* t) {
             t->view.onBreathe = [t](int) { removeTree(t->source.path()); };
         },
         FillEnd::sourceGone, 0, 3, PathNames::sourceLine, ENOENT},
        {"one source file gone after the scan",
         [](EngineFill* t) {
             // A file that pass 0 has not picked: a later pass finds it gone.
             t->view.onBreathe = [t](int breath) {
                 std::string shown = t->view.callsStartingWith("pass 0 ")[0].substr(7);
                 if (breath == 0)
                     removeTree(t->source / (shown == t->source / "a.mp3" ? "b.mp3" : "a.mp3"));
             };
         },
         FillEnd::finished, 1, 0, PathNames::nothing, 0, "cannotOpen " + std::to_string(ENOENT)},
        // Found when the target is taken, before any pass.
        {"the target folder missing",
         [](EngineFill* t) { t->view.target = t->target / "fehlt"; },
         FillEnd::targetUnreachable, 0, 3, PathNames::targetField, ENOENT},
        // Another folder under the target's name, as a stick pulled leaves behind.
        {"the target folder replaced after the start",
         [](EngineFill* t) {
             t->view.onBreathe = [t](int breath) {
                 if (breath != 0)
                     return;
                 rename(t->target.path().c_str(), (t->source / "alt").c_str());
                 makeDirs(t->target.path());
             };
         },
         FillEnd::targetGone, 0, 3, PathNames::target, 0},
        {"a folder in the way of every name",
         [](EngineFill* t) {
             t->view.numbering = false;
             for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
                 makeDirs(t->target / name);
         },
         FillEnd::finished, 3, 0, PathNames::nothing, 0, "nameRefused " + std::to_string(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        ASSERT_NO_FATAL_FAILURE(makeCandidates(3));
        c.arrange(this);
        seedPick(7);
        FillOutcome outcome = fillHeld(view);

        EXPECT_EQ((int)c.end, (int)outcome.end);
        EXPECT_EQ(c.passedOver, outcome.passedOver);
        EXPECT_EQ(c.left, g_candidateCount);
        EXPECT_EQ(c.err, outcome.err) << strerror(outcome.err);
        // The copies it counts are those in the target, with their bytes.
        int32_t copies = 0;
        int64_t bytes = 0;
        for (const std::string& name : listDir(target.path())) {
            struct stat st;
            if (stat((target / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                ++copies;
                bytes += st.st_size;
            }
        }
        EXPECT_EQ(copies, outcome.copied);
        EXPECT_EQ(bytes, outcome.copiedBytes);
        std::vector<std::string> shown = view.callsStartingWith("passed over ");
        EXPECT_EQ((size_t)c.passedOver, shown.size()) << "each file passed over is shown";
        for (const std::string& call : shown)
            EXPECT_EQ(0u, call.find("passed over " + c.passedOverAs + " /")) << call;
        if (c.path == PathNames::targetField) {
            EXPECT_EQ(view.target, outcome.path);
            EXPECT_TRUE(view.callsStartingWith("pass ").empty()) << "no pass may run";
        }
        if (c.path == PathNames::sourceLine) {
            EXPECT_EQ(source.path(), outcome.path);
        } else if (c.path == PathNames::target) {
            EXPECT_EQ(target.path(), outcome.path);
        } else if (c.path == PathNames::nothing) {
            EXPECT_STREQ("", outcome.path);
        }
        if (c.end == FillEnd::targetGone) {
            EXPECT_TRUE(listDir(target.path()).empty()) << "nothing may land in the other folder";
        }
        if (c.end == FillEnd::aborted) {
            EXPECT_EQ(2u, view.callsStartingWith("copying ").size()) << "the pass that saw the press still copies";
            EXPECT_EQ(1u, view.callsStartingWith("draining abort").size());
        }
    }
}

// The bytes the largest temporary file in dir holds so far (finished small
// copies may wait beside the one being written); -1 when there is none.
long long temporaryBytes(const std::string& dir)
{
    long long largest = -1;
    for (const std::string& name : dotNames(dir)) {
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) == 0)
            largest = std::max(largest, (long long)st.st_size);
    }
    return largest;
}

const size_t kChunk = 131072;  // the fill's chunk

// A file of many chunks: the window breathes between them, each time with
// more of the file written, so it is never left waiting for a whole file.
TEST_F(EngineFill, ABigFileBreathesBetweenItsChunks)
{
    BreathAtEveryChance everyChance;
    const size_t size = 8 * kChunk + 1000;
    writeFile(source / "gross.flac", patternContent(size, 3));
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    std::vector<long long> seen;  // the temporary file at each breath
    view.onBreathe = [&](int) { seen.push_back(temporaryBytes(target.path())); };
    FillOutcome outcome = fillHeld(view);

    ASSERT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(patternContent(size, 3), readFile(target / "0000-gross.flac"));
    std::vector<long long> inside;  // the breaths with part of the file written
    for (long long bytes : seen)
        if (bytes > 0 && bytes < (long long)size && (inside.empty() || inside.back() != bytes))
            inside.push_back(bytes);  // a flush that waits breathes at one point more than once
    ASSERT_EQ(8u, inside.size()) << "one breath before each chunk but the first";
    for (size_t k = 0; k < inside.size(); ++k)
        EXPECT_EQ((long long)((k + 1) * kChunk), inside[k]) << "breath " << k;
}

// A commit lets the window breathe between its renames: a thousand of them
// on exfat-fuse take half a second. Here one group holds every copy, and
// the breaths after the last pass see the names come one by one.
TEST_F(EngineFill, ACommitBreathesBetweenItsRenames)
{
    BreathAtEveryChance everyChance;
    GroupInterval oneGroup(60000);
    GroupBound roomForAll(64 << 20);
    makeCandidates(5);
    std::vector<size_t> named;  // names in the target at each breath
    view.onBreathe = [&](int) {
        size_t count = 0;
        for (const std::string& name : listDir(target.path()))
            count += name[0] != '.';
        named.push_back(count);
    };
    FillOutcome outcome = fillHeld(view);

    ASSERT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(5u, listDir(target.path()).size());
    // Breaths at the passes and their copies see no name yet; then one
    // between each two renames.
    ASSERT_GE(named.size(), 9u);
    std::vector<size_t> commit(named.end() - 4, named.end());
    EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4}), commit);
    for (size_t k = 0; k + 4 < named.size(); ++k)
        EXPECT_EQ(0u, named[k]) << "breath " << k;
}

// "Abbruch" while a big file is copied gives that file up: its temporary
// file goes, no partial copy stands under any name, and every copy finished
// before it is whole under its own name. Small files finish in one chunk.
TEST_F(EngineFill, AnAbortInsideABigFileLeavesNothingOfIt)
{
    BreathAtEveryChance everyChance;
    struct Case {
        const char* name;
        int small;             // files of one chunk besides the big one
        long long pressAfter;  // bytes of the big file written at the press
    } cases[] = {
        {"after the first chunk", 0, (long long)kChunk},
        {"before the last chunk", 0, 5 * (long long)kChunk},
        {"after small files were copied", 4, 2 * (long long)kChunk},
    };
    const size_t bigSize = 6 * kChunk + 77;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        view.numbering = false;
        writeFile(source / "gross.flac", patternContent(bigSize, 9));
        for (int i = 0; i < c.small; ++i)
            writeFile(source / ("klein" + std::to_string(i) + ".mp3"), patternContent(5000, i));
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        bool pressed = false;
        view.onBreathe = [&](int) {
            if (!pressed && temporaryBytes(target.path()) == c.pressAfter && c.pressAfter < (long long)bigSize) {
                g_abortRequested = 1;
                pressed = true;
            }
        };
        FillOutcome outcome = fillHeld(view);

        ASSERT_TRUE(pressed) << "the press never came inside the big file";
        EXPECT_EQ((int)FillEnd::aborted, (int)outcome.end);
        EXPECT_TRUE(dotNames(target.path()).empty()) << "the temporary file of the big one stays";
        EXPECT_FALSE(pathExists(target / "gross.flac")) << "a partial copy got a name";
        // The passes before the big one copied their small files, whole.
        std::vector<std::string> passes = view.callsStartingWith("pass ");
        size_t before = 0;
        while (before < passes.size() && passes[before].find("gross.flac") == std::string::npos)
            ++before;
        std::vector<std::string> names = listDir(target.path());
        EXPECT_EQ(before, names.size());
        for (const std::string& name : names)
            EXPECT_EQ(readFile(source / name), readFile(target / name)) << name;
        EXPECT_EQ(0, g_candidateCount) << "the rest is taken off without copying";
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
        seedPick(seed);
        FillOutcome outcome = fillHeld(view);

        EXPECT_EQ((int)FillEnd::drainedFull, (int)outcome.end);
        std::vector<std::string> passes = view.callsStartingWith("pass ");
        ASSERT_EQ(expected.size(), passes.size());
        for (size_t k = 0; k < passes.size(); ++k)
            ASSERT_EQ("pass " + std::to_string(k) + " " + expected[k], passes[k]);
    }
}

// Link bombs as whole runs: followed path by path each gives millions of
// candidates of 21 files. Every folder is entered once per source line, so
// the scan lists each file once and the fill copies each once; a walk that
// goes round the links is stopped by the watchdog within seconds.
TEST_F(EngineFill, ALinkBombListsAndCopiesEachOfItsFilesOnce)
{
    struct Link {
        std::string at, to;
    };
    struct Case {
        const char* name;
        std::function<std::vector<Link>(const std::string& source, const std::string& store)> build;
    } cases[] = {
        // 2^21 paths: two links from each folder to the next.
        {"two links to the next folder, twenty deep",
         [](const std::string& source, const std::string& store) {
             std::vector<Link> links;
             writeFile(source + "/f0.mp3", "0");
             for (int k = 1; k <= 20; ++k)
                 writeFile(store + "/n" + std::to_string(k) + "/f" + std::to_string(k) + ".mp3",
                           std::to_string(k));
             for (int k = 0; k < 20; ++k) {
                 std::string from = k == 0 ? source : store + "/n" + std::to_string(k);
                 std::string next = store + "/n" + std::to_string(k + 1);
                 links.push_back({from + "/a", next});
                 links.push_back({from + "/b", next});
             }
             return links;
         }},
        // Forty links back to the top at every level, until the path limit.
        {"two links back to the source from every folder of a chain",
         [](const std::string& source, const std::string&) {
             std::vector<Link> links;
             std::string folder = source;
             for (int k = 0; k <= 20; ++k) {
                 writeFile(folder + "/f" + std::to_string(k) + ".mp3", std::to_string(k));
                 links.push_back({folder + "/x", source});
                 links.push_back({folder + "/y", source});
                 folder += "/d";
             }
             return links;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir store;
        removeTree(source.path());
        removeTree(target.path());
        makeDirs(target.path());
        for (const Link& link : c.build(source.path(), store.path()))
            ASSERT_EQ(0, symlink(link.to.c_str(), link.at.c_str())) << link.at;
        view = RecordingView();
        view.target = target.path();
        view.sources = {source.path()};
        view.numbering = false;
        view.abortAfterSeconds(2.0);
        runFill(view);

        EXPECT_FALSE(view.watchdogFired) << "the run went round the links until the watchdog stopped it";
        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
        EXPECT_EQ(0, view.lastOutcome.passedOver);
        EXPECT_EQ((std::vector<std::string>{"range 21"}), view.callsStartingWith("range "))
            << "the scan must list each file once";
        EXPECT_EQ(21u, view.callsStartingWith("copying ").size());
        std::vector<std::string> names = listDir(target.path());
        ASSERT_EQ(21u, names.size());
        for (int k = 0; k <= 20; ++k)
            EXPECT_EQ(std::to_string(k), readFile(target / ("f" + std::to_string(k) + ".mp3"))) << k;
        g_abortRequested = 0;
    }
}

// Files the scan leaves out because their path would not fit 259 bytes are
// counted with the passed-over ones, each shown with its whole path, so the
// ending says "übersprungen" and the window can name them.
TEST_F(EngineFill, PathsTooLongForTheScanCountAsPassedOver)
{
    ASSERT_LT(source.path().size(), 200u);
    writeFile(source / "kurz.mp3", "k");
    writeFile(source / std::string(259 - source.path().size() - 1, 'f'), "259 bytes: fits");
    writeFile(source / std::string(260 - source.path().size() - 1, 'g'), "260 bytes");
    writeFile(source / std::string(270 - source.path().size() - 1, 'h'), "270 bytes");
    view.numbering = false;
    // The copies' names must fit too: the target's path is short enough.
    ASSERT_LE(target.path().size(), source.path().size());
    runFill(view);

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
    EXPECT_EQ(2, view.lastOutcome.passedOver) << "the two names too long for the scan";
    EXPECT_EQ(sorted({"passed over pathTooLong 0 " + source / std::string(260 - source.path().size() - 1, 'g'),
                      "passed over pathTooLong 0 " + source / std::string(270 - source.path().size() - 1, 'h')}),
              sorted(view.callsStartingWith("passed over ")));
    EXPECT_EQ("range 2", view.callsStartingWith("range ").at(0));
    EXPECT_EQ(2u, listDir(target.path()).size());
    EXPECT_EQ(2, view.lastOutcome.copied);
    EXPECT_EQ(1 + 15, view.lastOutcome.copiedBytes) << "\"k\" and \"259 bytes: fits\"";
}

// A target inside the source: each run ("nochmal" twice) lists the
// originals alone, never what the runs before copied into the target.
TEST_F(EngineFill, ATargetInsideTheSourceIsLeftOutOfEveryScan)
{
    writeFile(source / "mine.mp3", "meins");
    writeFile(source / "Pop/pop.mp3", "pop");
    makeDirs(source / "stick");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        view = RecordingView();
        view.target = source / "stick";
        view.sources = {source.path()};
        runFill(view);
        EXPECT_EQ((std::vector<std::string>{"range 2"}), view.callsStartingWith("range "));
        for (const std::string& pass : view.callsStartingWith("pass "))
            EXPECT_EQ(std::string::npos, pass.find("/stick/")) << pass;
    }
    for (const std::string& name : listDir(source / "stick"))
        EXPECT_TRUE(name.substr(5) == "mine.mp3" || name.substr(5) == "pop.mp3") << name;
}

} // namespace
