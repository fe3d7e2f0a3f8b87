// test_source_changes.cpp: a source file that another program changes while
// it is copied is passed over and leaves nothing; one that changes only once
// its copy is done is copied as it was.
#include "fill_target.h"
#include "group_interval.h"
#include "recording_view.h"
#include "run_control.h"
#include "test_files.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const size_t kBigSize = 1 << 20;  // eight chunks: a change between two is mid-copy

uint64_t s_seed = 1;
uint64_t fixedSeed()
{
    return s_seed;
}

class SourceChanges : public FillThroughView {
protected:
    void SetUp() override
    {
        FillThroughView::SetUp();
        g_fillSettings.breathMilliseconds = 0;  // a breath between every two chunks
        big = source / "gross.mp3";
        writeFile(big, original);
        writeFile(source / "klein.mp3", "klein");
        view.numbering = false;
        s_seed = 1;
        g_fillSettings.runSeed = fixedSeed;
    }
    // Runs the fill; change(big) is made at the third breath of big's pass,
    // when its copy has read a chunk and has more to read.
    void runChanging(const std::function<void(const std::string&)>& change)
    {
        int breathsOfBig = -1;
        view.onPass = [&](int32_t) {
            bool isBig = view.calls.back().find("gross.mp3") != std::string::npos;
            breathsOfBig = isBig ? 0 : -1;
        };
        view.onBreathe = [&](int) {
            if (breathsOfBig >= 0 && ++breathsOfBig == 3)
                change(big);
        };
        runFill(view);
    }
    std::string big;
    const std::string original = patternContent(kBigSize, 3);
};

void writeAt(const std::string& path, off_t offset, const std::string& bytes, int flags = 0)
{
    int fd = open(path.c_str(), O_WRONLY | flags);
    ASSERT_LE(0, fd);
    ASSERT_EQ((ssize_t)bytes.size(), pwrite(fd, bytes.data(), bytes.size(), offset));
    close(fd);
}

// Saved over in place or by a rename, shortened, grown, only touched: what
// was read is not the file any more, so nothing of it stands anywhere; the
// fill goes on.
TEST_F(SourceChanges, AFileChangedWhileItIsCopiedIsPassedOverAndLeavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"rewritten in place, the same size", [](const std::string& path) {
             writeAt(path, 3 * 131072, std::string(1000, 'x'));
         }},
        {"cut short, as a program saving over it begins", [](const std::string& path) {
             ASSERT_EQ(0, truncate(path.c_str(), 0));
             writeAt(path, 0, std::string(50000, 'n'));
         }},
        {"grown at its end", [](const std::string& path) {
             writeAt(path, (off_t)kBigSize, std::string(1000, 'g'));
         }},
        // The file read on is whole, but the name gave it up: its change
        // time says so, and a copy in doubt is not made.
        {"saved over by a rename", [](const std::string& path) {
             writeFile(path + ".neu", "ganz anders");
             ASSERT_EQ(0, rename((path + ".neu").c_str(), path.c_str()));
         }},
        {"its times set back", [](const std::string& path) {
             struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(big, original);
        removeTree(target.path());
        makeDirs(target.path());
        view.calls.clear();
        runChanging(c.change);

        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
        EXPECT_EQ(1, view.lastOutcome.copied);
        EXPECT_EQ(1, view.lastOutcome.passedOver);
        EXPECT_EQ((std::vector<std::string>{"passed over changedWhileCopied 0 " + big}),
                  view.callsStartingWith("passed over "));
        EXPECT_EQ((std::vector<std::string>{"klein.mp3"}), listDir(target.path()))
            << "no part of it under any name, no temporary file";
    }
}

// A file that grows once its copy is done, while the copy waits for its
// group's commit, is copied as it was when opened.
TEST_F(SourceChanges, AFileThatGrowsOnlyAfterItsCopyIsCopiedAsItWasOpened)
{
    GroupInterval oneGroup(60000);
    // Runs of other seeds until big is picked first: its copy then waits
    // for the commit at the fill's end, and grows at the pass after it.
    bool bigFirst = false;
    for (s_seed = 1; s_seed < 50 && !bigFirst; ++s_seed) {
        writeFile(big, original);
        removeTree(target.path());
        makeDirs(target.path());
        view.calls.clear();
        view.onPass = [&](int32_t pass) {
            if (pass == 0)
                bigFirst = view.calls.back().find("gross.mp3") != std::string::npos;
            else if (bigFirst)
                writeAt(big, (off_t)kBigSize, std::string(1000, 'g'));
        };
        runFill(view);
    }
    ASSERT_TRUE(bigFirst) << "no second of the first fifty picks it first";
    EXPECT_EQ(kBigSize + 1000, readFile(big).size());

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
    EXPECT_EQ(2, view.lastOutcome.copied);
    EXPECT_EQ(0, view.lastOutcome.passedOver);
    EXPECT_TRUE(original == readFile(target / "gross.mp3")) << "the bytes it held when opened";
    EXPECT_TRUE(dotNames(target.path()).empty());
}

} // namespace
