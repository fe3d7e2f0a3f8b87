// test_candidate_list.cpp: the candidate list keeps its order and count right, and finds the index-th entry still listed.
#include "candidate_list.h"
#include "scan_source.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Checks every rule a consumer of the list relies on and returns the paths
// still listed, in scan order; `when` names the step in the failure message.
std::vector<std::string> soundList(const std::string& when)
{
    std::vector<std::string> paths;
    const CandidateEntry* last = nullptr;
    for (int32_t i = 0; i < g_candidateCount; ++i) {
        const CandidateEntry* e = candidateAt(i);
        if (!e || !e->path) {
            ADD_FAILURE() << when << ": index " << i << " of " << g_candidateCount << " has no path";
            break;
        }
        EXPECT_TRUE(last == nullptr || last < e) << when << ": index " << i << " is not after the one before";
        size_t len = strnlen(e->path, kPathBufferSize);
        EXPECT_LT(len, (size_t)kPathBufferSize) << when << ": path not terminated";
        paths.emplace_back(e->path, len);
        last = e;
    }
    EXPECT_EQ(nullptr, candidateAt(g_candidateCount)) << when << ": an entry past the count";
    EXPECT_EQ(nullptr, candidateAt(-1)) << when << ": an entry before the first";
    return paths;
}

std::vector<std::string> numbered(int n)
{
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i)
        paths.push_back("D:/Musik/lied" + std::to_string(i) + ".mp3");
    return paths;
}

void appendAll(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        ASSERT_EQ(0, appendCandidate(p.c_str())) << p;
}

// Under LeakSanitizer: nothing that was allocated may have been lost.
void expectNoLeaks(const std::string& when)
{
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(0, __lsan_do_recoverable_leak_check()) << when << ": entries were not released";
#else
    (void)when;
#endif
}

class CandidateList : public ::testing::Test {
protected:
    void SetUp() override { emptyCandidates(); }
    void TearDown() override { emptyCandidates(); }
};

TEST_F(CandidateList, AppendKeepsOrderAndRefusesPathsThatDoNotFit)
{
    EXPECT_TRUE(soundList("empty at start").empty());
    std::vector<std::string> paths = numbered(3);
    std::string longest = "D:/" + std::string(256, 'x'); // 259 bytes
    paths.push_back(longest);
    appendAll(paths);
    EXPECT_EQ(paths, soundList("after four appends"));

    std::string tooLong = longest + "y";
    EXPECT_EQ(-1, appendCandidate(tooLong.c_str()));
    EXPECT_EQ(paths, soundList("after a refused append")) << "a 260-byte path changed the list";
}

// One step on the list and on a plain vector alike.
struct Step {
    enum Kind { append, takeOff, empty, scan, random } kind;
    int n;  // append: how many; takeOff: the position then (-1: the last);
            // scan: 0 the fixture's tree, 1 its folder Pop; random: the size
};

// Each row is a script of appends, take-offs (by position at that moment),
// emptyings and scans, done on the list and on a plain vector; after every
// step the list must hold what the vector holds, in the same order, with
// the count right. A random row appends up to its size and takes off about
// a third, three rounds: sizes around the powers of two the tree is built
// on and around the growth of the array, paths up to the longest.
TEST_F(CandidateList, AppendsAndTakeOffsMatchAPlainList)
{
    TempDir tmp;
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "Pop/b.mp3", "b");
    writeFile(tmp / "Pop/Neu/c.mp3", "c");
    writeFile(tmp / "d.mp3", "d");
    std::vector<std::string> scanned[2];
    for (int tree = 0; tree < 2; ++tree) {
        emptyCandidates();
        ASSERT_EQ(0, scanSource(tree == 0 ? tmp.path().c_str() : (tmp / "Pop").c_str()));
        scanned[tree] = soundList("the reference scan");
    }
    ASSERT_EQ(4u, scanned[0].size());
    ASSERT_EQ(2u, scanned[1].size());

    using S = Step;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"head", {{S::append, 5}, {S::takeOff, 0}}},
        {"middle", {{S::append, 5}, {S::takeOff, 2}}},
        {"last", {{S::append, 5}, {S::takeOff, -1}}},
        {"the only entry", {{S::append, 1}, {S::takeOff, 0}}},
        {"head, last, then middle", {{S::append, 5}, {S::takeOff, 0}, {S::takeOff, -1}, {S::takeOff, 1}}},
        {"all from the head", {{S::append, 4}, {S::takeOff, 0}, {S::takeOff, 0}, {S::takeOff, 0}, {S::takeOff, 0}}},
        {"all from the end",
         {{S::append, 4}, {S::takeOff, -1}, {S::takeOff, -1}, {S::takeOff, -1}, {S::takeOff, -1}}},
        {"second then first of two", {{S::append, 2}, {S::takeOff, 1}, {S::takeOff, 0}}},
        // The program empties the list before appending again, but an entry
        // appended after take-offs must count only what is still listed below it.
        {"append after taking off the last", {{S::append, 3}, {S::takeOff, -1}, {S::append, 1}}},
        // Take-offs in the order a fill might, after three scans; then a new
        // scan after emptying gives what the first did.
        {"scans, take-offs, emptying, a scan again",
         {{S::scan, 0}, {S::scan, 0}, {S::scan, 1}, {S::takeOff, 4}, {S::takeOff, 0}, {S::takeOff, -1},
          {S::takeOff, 3}, {S::takeOff, 1}, {S::takeOff, -1}, {S::empty, 0}, {S::scan, 0}}},
        {"random, 1", {{S::random, 1}}},       {"random, 2", {{S::random, 2}}},
        {"random, 3", {{S::random, 3}}},       {"random, 7", {{S::random, 7}}},
        {"random, 8", {{S::random, 8}}},       {"random, 9", {{S::random, 9}}},
        {"random, 255", {{S::random, 255}}},   {"random, 256", {{S::random, 256}}},
        {"random, 1023", {{S::random, 1023}}}, {"random, 1024", {{S::random, 1024}}},
        {"random, 1025", {{S::random, 1025}}}, {"random, 3000", {{S::random, 3000}}},
    };
    unsigned state = 12345;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyCandidates();
        std::vector<std::string> model;
        int appended = 0;
        auto takeOffAt = [&](int pos) {
            CandidateEntry* entry = candidateAt(pos);
            ASSERT_NE(nullptr, entry) << "position " << pos;
            ASSERT_NE(nullptr, entry->path) << "position " << pos;
            ASSERT_EQ(model[(size_t)pos], entry->path) << "position " << pos;
            takeOffCandidate(entry);
            model.erase(model.begin() + pos);
        };
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const Step& step = c.steps[k];
            switch (step.kind) {
            case S::append:
                for (int i = 0; i < step.n; ++i) {
                    model.push_back("D:/Musik/lied" + std::to_string(appended++) + ".mp3");
                    ASSERT_EQ(0, appendCandidate(model.back().c_str()));
                }
                break;
            case S::takeOff:
                ASSERT_NO_FATAL_FAILURE(takeOffAt(step.n < 0 ? (int)model.size() - 1 : step.n));
                break;
            case S::empty:
                emptyCandidates();
                model.clear();
                EXPECT_EQ(nullptr, candidateAt(0)) << "an emptied list has no first entry";
                expectNoLeaks("after emptying");
                break;
            case S::scan:
                ASSERT_EQ(0, scanSource(step.n == 0 ? tmp.path().c_str() : (tmp / "Pop").c_str()));
                model.insert(model.end(), scanned[step.n].begin(), scanned[step.n].end());
                break;
            case S::random:
                for (int round = 0; round < 3; ++round) {
                    while ((int)model.size() < step.n) {
                        model.push_back("D:/" + std::to_string(appended++) + "/" + std::string(next(250), 'n'));
                        ASSERT_EQ(0, appendCandidate(model.back().c_str()));
                    }
                    for (int left = step.n / 3 + 1; left > 0 && !model.empty(); --left)
                        ASSERT_NO_FATAL_FAILURE(takeOffAt((int)next((unsigned)model.size())));
                    ASSERT_EQ(model, soundList("round " + std::to_string(round)));
                }
                break;
            }
            ASSERT_EQ((int32_t)model.size(), g_candidateCount) << "step " << k;
            ASSERT_EQ(model, soundList("step " + std::to_string(k)));
        }
    }
    emptyCandidates();
    expectNoLeaks("after every row");
}

// Whether the entries were freed only LeakSanitizer can tell, so that part
// bites in the sanitizer build alone; both builds check that the list is
// gone and that appending starts it afresh.
TEST_F(CandidateList, EmptyingEndsTheListAndUnderLsanReleasesEveryEntry)
{
    emptyCandidates();
    EXPECT_TRUE(soundList("emptying an empty list").empty());

    appendAll(numbered(2000));
    takeOffCandidate(candidateAt(1000));
    emptyCandidates();
    EXPECT_TRUE(soundList("after emptying").empty());
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_EQ(nullptr, candidateAt(0)) << "an emptied list has no first entry";
    expectNoLeaks("after emptying 1999 entries");

    appendAll(numbered(2));
    EXPECT_EQ(numbered(2), soundList("appending after emptying"));
    EXPECT_EQ(2, g_candidateCount);
    ASSERT_NE(nullptr, candidateAt(0));
    ASSERT_NE(nullptr, candidateAt(1));
    EXPECT_STREQ("D:/Musik/lied0.mp3", candidateAt(0)->path);
    EXPECT_STREQ("D:/Musik/lied1.mp3", candidateAt(1)->path);
    EXPECT_EQ(nullptr, candidateAt(2));
}

} // namespace
