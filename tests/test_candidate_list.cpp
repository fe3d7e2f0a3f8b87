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

// Each row takes entries off by their position at that moment (-1: the last);
// a vector doing the same says what must remain.
TEST_F(CandidateList, TakeOffLeavesTheRestInScanOrder)
{
    struct Case {
        const char* name;
        int size;
        std::vector<int> positions;
    } cases[] = {
        {"head", 5, {0}},
        {"middle", 5, {2}},
        {"last", 5, {-1}},
        {"the only entry", 1, {0}},
        {"head, last, then middle", 5, {0, -1, 1}},
        {"all from the head", 4, {0, 0, 0, 0}},
        {"all from the end", 4, {-1, -1, -1, -1}},
        {"second then first of two", 2, {1, 0}},
    };
    for (const Case& c : cases) {
        emptyCandidates();
        std::vector<std::string> model = numbered(c.size);
        appendAll(model);
        for (size_t step = 0; step < c.positions.size(); ++step) {
            int pos = c.positions[step] < 0 ? (int)model.size() - 1 : c.positions[step];
            CandidateEntry* entry = candidateAt(pos);
            ASSERT_NE(nullptr, entry) << c.name;
            takeOffCandidate(entry);
            model.erase(model.begin() + pos);
            std::string when = std::string(c.name) + ", step " + std::to_string(step);
            EXPECT_EQ(model, soundList(when)) << when;
        }
    }
    emptyCandidates();
    expectNoLeaks("after the take-offs");
}

// The program empties the list before appending again, but an entry
// appended after take-offs must count only what is still listed below it.
TEST_F(CandidateList, AppendAfterTakingOffTheLastComesAfterTheRest)
{
    std::vector<std::string> model = numbered(3);
    appendAll(model);
    takeOffCandidate(candidateAt(2));
    model.pop_back();
    ASSERT_EQ(0, appendCandidate("D:/neu.mp3"));
    model.push_back("D:/neu.mp3");
    EXPECT_EQ(model, soundList("append after taking off the last"));
}

TEST_F(CandidateList, StaysSoundThroughScansTakeOffsAndEmptying)
{
    TempDir tmp;
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "Pop/b.mp3", "b");
    writeFile(tmp / "Pop/Neu/c.mp3", "c");
    writeFile(tmp / "d.mp3", "d");

    ASSERT_EQ(0, scanSource(tmp.path().c_str()));
    std::vector<std::string> once = soundList("after one scan");
    ASSERT_EQ(4u, once.size());
    ASSERT_EQ(0, scanSource(tmp.path().c_str()));
    ASSERT_EQ(0, scanSource((tmp / "Pop").c_str()));
    std::vector<std::string> model = soundList("after three scans");
    ASSERT_EQ(10u, model.size());

    // Take off in the order a fill might: middle, head, last, middle ...
    const int picks[] = {4, 0, -1, 3, 1, -1};
    for (int pick : picks) {
        int pos = pick < 0 ? (int)model.size() - 1 : pick;
        takeOffCandidate(candidateAt(pos));
        model.erase(model.begin() + pos);
        EXPECT_EQ(model, soundList("take-off at " + std::to_string(pick)));
    }

    emptyCandidates();
    EXPECT_EQ(nullptr, candidateAt(0));
    EXPECT_EQ(0, g_candidateCount);
    expectNoLeaks("after emptying");

    ASSERT_EQ(0, scanSource(tmp.path().c_str()));
    EXPECT_EQ(once, soundList("a new scan after emptying"));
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

// Appends and take-offs mixed at random, against a vector doing the same:
// sizes around the powers of two the tree is built on, and around the
// growth of the array; paths up to the longest, across many path blocks.
TEST_F(CandidateList, MixedAppendsAndTakeOffsMatchAPlainList)
{
    const int sizes[] = {1, 2, 3, 7, 8, 9, 255, 256, 1023, 1024, 1025, 3000};
    unsigned state = 12345;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    };
    for (int size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        emptyCandidates();
        std::vector<std::string> model;
        int appended = 0;
        // Rounds of appending up to size, then taking off about a third.
        for (int round = 0; round < 3; ++round) {
            while ((int)model.size() < size) {
                std::string path = "D:/" + std::to_string(appended++) + "/"
                    + std::string(next(250), 'n');
                ASSERT_EQ(0, appendCandidate(path.c_str()));
                model.push_back(path);
            }
            for (int k = size / 3 + 1; k > 0 && !model.empty(); --k) {
                int pos = (int)next((unsigned)model.size());
                CandidateEntry* entry = candidateAt(pos);
                ASSERT_NE(nullptr, entry);
                ASSERT_NE(nullptr, entry->path);
                ASSERT_EQ(model[pos], entry->path) << "position " << pos;
                takeOffCandidate(entry);
                model.erase(model.begin() + pos);
            }
            ASSERT_EQ((int32_t)model.size(), g_candidateCount);
            ASSERT_EQ(model, soundList("round " + std::to_string(round)));
        }
    }
    emptyCandidates();
    expectNoLeaks("after the mixed rounds");
}

} // namespace
