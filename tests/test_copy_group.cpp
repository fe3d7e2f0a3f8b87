// test_copy_group.cpp: a group of finished copies: when it is due, what its
// commit makes of each copy, and what is left when it is given up.
#include "copy_group.h"

#include "recording_view.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace {

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Group : public ::testing::Test {
protected:
    void SetUp() override { openCopyGroup(&group, 4); }
    void TearDown() override
    {
        closeCopyGroup(&group);
        g_groupMilliseconds = saved;
    }
    // A finished temporary file in dir, as the copy leaves it.
    std::string finished(const std::string& name, const std::string& content)
    {
        std::string path = dir / (".kalvorin-" + name);
        writeFile(path, content);
        return path;
    }
    CopyGroup group;
    TempDir dir;
    int saved = g_groupMilliseconds;
};

// Due when full, or when its first copy has waited the interval, or nine
// flushes where a flush is slow, but never longer than kLongestGroupMs.
TEST_F(Group, IsDueAfterItsIntervalOrNineSlowFlushes)
{
    struct Case {
        const char* name;
        int intervalMs;
        int64_t flushMs, ageMs;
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
        g_groupMilliseconds = c.intervalMs;
        group.count = 0;
        for (int i = 0; i < c.copies; ++i)
            addToGroup(&group, (dir / ("t" + std::to_string(i))).c_str(), "");
        group.flushMs = c.flushMs;
        group.firstMs = steadyMs() - c.ageMs;
        EXPECT_EQ(c.due, groupDue(&group));
        group.count = 0;
    }
}

// The copies get their names in the order they came, the later of two with
// one name standing; one whose name is refused is counted, shown with its
// reason, and its file goes. The bytes counted are those of the renamed.
TEST_F(Group, CommitRenamesInOrderAndCountsRefusedNames)
{
    makeDirs(dir / "im Weg.mp3");
    addToGroup(&group, finished("a", "erste").c_str(), (dir / "lied.mp3").c_str(), 5);
    addToGroup(&group, finished("b", "zweite").c_str(), (dir / "lied.mp3").c_str(), 6);
    addToGroup(&group, finished("c", "weg").c_str(), (dir / "im Weg.mp3").c_str(), 3);
    addToGroup(&group, finished("d", "neu").c_str(), (dir / "neu.mp3").c_str(), 3);
    ASSERT_TRUE(groupHoldsDest(&group, (dir / "neu.mp3").c_str()));
    EXPECT_FALSE(groupHoldsDest(&group, (dir / "anders.mp3").c_str()));

    CommitResult result;
    RecordingView view;
    commitGroup(&group, dir.path().c_str(), &result, &view);
    EXPECT_EQ(3, result.renamed);
    EXPECT_EQ(5 + 6 + 3, result.renamedBytes);
    EXPECT_EQ(1, result.passedOver) << "a folder in the way refuses the name";
    EXPECT_EQ((std::vector<std::string>{"passed over nameRefused " + std::to_string(EISDIR) + " "
                                        + dir / "im Weg.mp3"}),
              view.calls);
    EXPECT_FALSE(result.full);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(0, group.count);
    EXPECT_EQ("zweite", readFile(dir / "lied.mp3")) << "the later copy of one name stands";
    EXPECT_EQ("neu", readFile(dir / "neu.mp3"));
    EXPECT_EQ((std::vector<std::string>{"im Weg.mp3", "lied.mp3", "neu.mp3"}), listDir(dir.path()))
        << "no temporary file may be left";
}

// A folder that can't be flushed fails the commit naming it, and no copy of
// the group gets a name; a group given up leaves none of its files.
TEST_F(Group, AFailedFlushNamesNothingAndAGivenUpGroupLeavesNothing)
{
    addToGroup(&group, finished("a", "x").c_str(), (dir / "a.mp3").c_str());
    CommitResult result;
    std::string gone = dir / "fehlt";
    commitGroup(&group, gone.c_str(), &result);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(gone, result.path);
    EXPECT_EQ(0, result.renamed);
    EXPECT_TRUE(listDir(dir.path()).empty());

    addToGroup(&group, finished("b", "y").c_str(), (dir / "b.mp3").c_str());
    closeCopyGroup(&group);
    EXPECT_TRUE(listDir(dir.path()).empty());
    openCopyGroup(&group, 4);
}

} // namespace
