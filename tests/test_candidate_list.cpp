// test_candidate_list.cpp: the candidate list keeps its links, count and tail right.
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
// from the head; `when` names the step in the failure message.
std::vector<std::string> soundList(const std::string& when)
{
    std::vector<std::string> paths;
    const CandidateEntry* last = nullptr;
    if (g_candidateHead) {
        EXPECT_EQ(nullptr, g_candidateHead->prev) << when << ": the head has a prev";
    }
    for (const CandidateEntry* e = g_candidateHead; e; e = e->next) {
        if (paths.size() > (size_t)g_candidateCount) {
            ADD_FAILURE() << when << ": more entries than the count " << g_candidateCount
                          << " (or a cycle)";
            break;
        }
        EXPECT_EQ(last, e->prev) << when << ": prev of entry " << paths.size() << " is wrong";
        size_t len = strnlen(e->path, kPathBufferSize);
        EXPECT_LT(len, (size_t)kPathBufferSize) << when << ": path not terminated";
        for (size_t i = len; i < kPathBufferSize; ++i)
            if (e->path[i] != '\0') {
                ADD_FAILURE() << when << ": byte " << i << " after the terminator is not zero";
                break;
            }
        paths.emplace_back(e->path, len);
        last = e;
    }
    EXPECT_EQ((size_t)g_candidateCount, paths.size())
        << when << ": the count differs from the entries reached from the head";
    EXPECT_EQ(last, g_candidateTail) << when << ": the tail is not the last entry";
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

CandidateEntry* entryAt(int index)
{
    CandidateEntry* e = g_candidateHead;
    for (int i = 0; e && i < index; ++i)
        e = e->next;
    return e;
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
TEST_F(CandidateList, TakeOffKeepsLinksRight)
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
            CandidateEntry* entry = entryAt(pos);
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

// The program empties the list before appending again, but a tail left on a
// released entry would turn a later append into a write to freed memory.
TEST_F(CandidateList, AppendAfterTakingOffTheLastLinksToTheNewLast)
{
    std::vector<std::string> model = numbered(3);
    appendAll(model);
    takeOffCandidate(entryAt(2));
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
        takeOffCandidate(entryAt(pos));
        model.erase(model.begin() + pos);
        EXPECT_EQ(model, soundList("take-off at " + std::to_string(pick)));
    }

    emptyCandidates();
    EXPECT_EQ(nullptr, g_candidateHead);
    EXPECT_EQ(nullptr, g_candidateTail);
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
    takeOffCandidate(entryAt(1000));
    emptyCandidates();
    EXPECT_TRUE(soundList("after emptying").empty());
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_EQ(nullptr, g_candidateHead);
    EXPECT_EQ(nullptr, g_candidateTail);
    expectNoLeaks("after emptying 1999 entries");

    appendAll(numbered(2));
    EXPECT_EQ(numbered(2), soundList("appending after emptying"));
    EXPECT_EQ(2, g_candidateCount);
    ASSERT_NE(nullptr, g_candidateHead);
    ASSERT_NE(nullptr, g_candidateTail);
    EXPECT_STREQ("D:/Musik/lied0.mp3", g_candidateHead->path);
    EXPECT_STREQ("D:/Musik/lied1.mp3", g_candidateTail->path);
}

} // namespace
