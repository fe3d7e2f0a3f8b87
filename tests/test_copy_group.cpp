// test_copy_group.cpp: a group of finished copies: when it is due, what its
// commit makes of each copy, and what is left when it is given up.
#include "copy_group.h"

#include "group_interval.h"
#include "monotonic_clock.h"
#include "platform.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Group : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, platformOpenFolder(dir.path().c_str(), &folder));
        openCopyGroup(&group, folder, 4);
    }
    void TearDown() override
    {
        closeCopyGroup(&group);
        platformCloseFolder(folder);
    }
    // A finished temporary file in dir, as the copy leaves it; its name.
    std::string finished(const std::string& name, const std::string& content)
    {
        writeFile(dir / (".kalvorin-" + name), content);
        return ".kalvorin-" + name;
    }
    PlatformFolder folder;
    CopyGroup group;
    TempDir dir;
};

// Due when full, or when its first copy has waited the interval, or nine
// times what a flush costs beside its data where that is long, but never
// longer than kLongestGroupMs.
TEST_F(Group, IsDueAfterItsIntervalOrNineSlowFlushes)
{
    struct Case {
        const char* name;
        int intervalMs;
        int64_t fixedMs, ageMs;
        int copies;
        bool due;
    } cases[] = {
        {"empty is never due", 250, 0, 10000, 0, false},
        {"young", 250, 0, 100, 1, false},
        {"old enough", 250, 0, 300, 1, true},
        {"full", 250, 0, 0, 4, true},
        {"every copy at once", 0, 0, 0, 1, true},
        {"a slow flush makes it wait", 250, 100, 300, 1, false},
        {"nine slow flushes long", 250, 100, 950, 1, true},
        {"at most the longest wait", 250, 10000, kLongestGroupMs + 50, 1, true},
        {"a long interval holds over fast flushes", 60000, 1, 5000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupInterval interval(c.intervalMs);
        group.count = 0;
        for (int i = 0; i < c.copies; ++i)
            addToGroup(&group, ("t" + std::to_string(i)).c_str(), "");
        group.fixedMs = c.fixedMs;
        group.firstMs = monotonicMs() - c.ageMs;
        EXPECT_EQ(c.due, groupDue(&group));
        group.count = 0;
    }
}

// Due also, however young, once what waits for the medium reaches the
// bound; and a copy is told before a chunk that would take it past.
TEST_F(Group, IsDueAtItsBoundOfBytes)
{
    GroupInterval interval(60000);
    addToGroup(&group, "t0", "");
    EXPECT_EQ(kFirstBoundBytes, group.bound) << "a medium not yet measured";
    struct Case {
        const char* name;
        int64_t unflushed, next;
        bool due, overflows;
    } cases[] = {
        {"little waiting", 1000, 131072, false, false},
        {"the next chunk fits exactly", kFirstBoundBytes - 131072, 131072, false, false},
        {"the next chunk would go past", kFirstBoundBytes - 131071, 131072, false, true},
        {"the bound reached", kFirstBoundBytes, 131072, true, true},
        {"nothing waiting, a chunk larger than the bound", 0, 2 * kFirstBoundBytes, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addWaiting(&group, c.unflushed);
        EXPECT_EQ(c.due, groupDue(&group));
        EXPECT_EQ(c.overflows, groupWouldOverflow(&group, c.next));
        takeWaiting(&group, c.unflushed);
    }
}

// What the flushes teach, flush after flush: the bytes the medium writes in
// kFlushTargetMs at the speed the slowest of the last few showed, never
// below the least, at most twice the bound a flush, nothing from a flush
// that had little to write.
TEST(GroupBound, IsLearnedFromTheFlushes)
{
    const int64_t mib = 1 << 20, kib = 1 << 10;
    const int64_t us = 1000 * kFlushTargetMs;  // a flush of kFlushTargetMs
    struct Flush {
        int64_t bytes, micros, bound;  // the bound after it
    };
    struct Case {
        const char* name;
        std::vector<Flush> flushes;
    } cases[] = {
        {"as fast as the bound", {{mib, us, mib}, {mib, us, mib}}},
        {"half as fast: the bound halves", {{mib, 2 * us, mib / 2}, {mib / 2, us, mib / 2}}},
        {"very slow: the least", {{mib, 1000 * us, kLeastBoundBytes}}},
        {"a fast disk: twofold a flush",
         {{mib, us / 100, 2 * mib}, {2 * mib, us / 100, 4 * mib}, {4 * mib, us / 100, 8 * mib}}},
        {"an instant flush (tmpfs): twofold", {{mib, 0, 2 * mib}}},
        {"little to write tells nothing", {{mib / 4 - 1, 1000 * us, mib}, {mib / 4 - 1, 1, mib}}},
        // A throttle that holds one flush and lets the next ones through at
        // once: the bound keeps to the held one while it is recorded.
        {"a throttled stick's bursts",
         {{mib, 2 * us, 512 * kib}, {512 * kib, 1, 512 * kib}, {512 * kib, 1, 512 * kib},
          {512 * kib, 1, 512 * kib}, {512 * kib, 1, mib}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t bound = mib;
        FlushRecord record = {{0}, 0, 0};
        for (size_t k = 0; k < c.flushes.size(); ++k) {
            bound = nextBound(bound, &record, c.flushes[k].bytes, c.flushes[k].micros);
            EXPECT_EQ(c.flushes[k].bound, bound) << "after flush " << k;
        }
    }
}

// The copies get their names in the order they came, the later of two with
// one name standing; one whose name is refused is counted, kept with its
// reason for the caller to report, and its file goes. The bytes counted are
// those of the renamed.
TEST_F(Group, CommitRenamesInOrderAndCountsRefusedNames)
{
    makeDirs(dir / "im Weg.mp3");
    addToGroup(&group, finished("a", "erste").c_str(), "lied.mp3", 5);
    addToGroup(&group, finished("b", "zweite").c_str(), "lied.mp3", 6);
    addToGroup(&group, finished("c", "weg").c_str(), "im Weg.mp3", 3);
    addToGroup(&group, finished("d", "neu").c_str(), "neu.mp3", 3);

    CommitResult result;
    commitGroup(&group, &result);
    EXPECT_EQ(3, result.renamed);
    EXPECT_EQ(5 + 6 + 3, result.renamedBytes);
    EXPECT_EQ(1, result.passedOver) << "a folder in the way refuses the name";
    EXPECT_EQ("im Weg.mp3", std::string(group.copies[0].dest)) << "the refused name, kept for the report";
    EXPECT_EQ(EISDIR, group.copies[0].err);
    EXPECT_FALSE(result.full);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(0, group.count);
    EXPECT_EQ("zweite", readFile(dir / "lied.mp3")) << "the later copy of one name stands";
    EXPECT_EQ("neu", readFile(dir / "neu.mp3"));
    EXPECT_EQ((std::vector<std::string>{"im Weg.mp3", "lied.mp3", "neu.mp3"}), listDir(dir.path()))
        << "no temporary file may be left";
}

// A copy whose own temporary file is gone when its turn comes (the medium
// lost it, or went) is no name the file system refused: the commit fails
// there, naming it, and what came after it gets no name and leaves no file.
// A group given up leaves none of its files either.
TEST_F(Group, AMissingTemporaryFileFailsTheCommitAndAGivenUpGroupLeavesNothing)
{
    addToGroup(&group, finished("a", "x").c_str(), "a.mp3");
    addToGroup(&group, finished("b", "y").c_str(), "b.mp3");
    addToGroup(&group, finished("c", "z").c_str(), "c.mp3");
    ASSERT_EQ(0, unlink((dir / ".kalvorin-b").c_str()));
    CommitResult result;
    commitGroup(&group, &result);
    EXPECT_TRUE(result.failed) << "a missing temporary file is not the name's fault";
    EXPECT_STREQ("b.mp3", result.name);
    EXPECT_EQ(ENOENT, result.err);
    EXPECT_EQ(1, result.renamed);
    EXPECT_EQ(0, result.passedOver);
    EXPECT_EQ(0, group.count);
    EXPECT_EQ(std::vector<std::string>{"a.mp3"}, listDir(dir.path()));

    addToGroup(&group, finished("d", "w").c_str(), "d.mp3");
    closeCopyGroup(&group);
    EXPECT_EQ(std::vector<std::string>{"a.mp3"}, listDir(dir.path()));
    openCopyGroup(&group, folder, 4);
}

} // namespace
