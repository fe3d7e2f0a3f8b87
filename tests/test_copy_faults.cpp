// test_copy_faults.cpp: the safe copy on real small file systems: a medium
// that runs full, the free-space limit, missing and read-only targets, names
// the target refuses, vanished sources and copies onto the source itself.
#include "held_fill.h"
#include "fill_model.h"
#include "window_fixture.h"
#include "free_percent.h"
#include "platform.h"
#include "german_reason.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kNames[] = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3",
                        "g.mp3", "h.mp3", "i.mp3", "j.mp3"};

// count files of size bytes in dir, named from kNames, each of its own content.
void makeSources(const std::string& dir, int count, size_t size)
{
    for (int i = 0; i < count; ++i)
        writeFile(dir + "/" + kNames[i], patternContent(size, i + 1));
}

CopyResult copyFile(const std::string& source, const std::string& dest,
                    const std::string& targetDir, bool keepExisting, int* err)
{
    static char buffer[65536];
    return copyOneFile(source.c_str(), dest.c_str(), targetDir.c_str(), keepExisting,
                       buffer, sizeof buffer, err);
}

// A folder nothing can be created in, the errno it gives, and how a run
// that is given it ends.
struct UnwritableTarget {
    const char* name;
    std::string dir;
    int err;
    const char* status;  // the status before " DIR (REASON)"
};

// The targets of that kind, for the copy and for the fill: tmp/ro must be a
// read-only mount and tmp/src/a.mp3 a file.
std::vector<UnwritableTarget> unwritableTargets(const TempDir& tmp)
{
    return {
        {"target directory missing", tmp / "gone/dst", ENOENT, "Fehler: Zielmedium nicht erreichbar:"},
        {"read-only medium", tmp / "ro", EROFS, "Fehler: Zieldatei nicht anlegbar:"},
        {"target is a file", tmp / "src/a.mp3", ENOTDIR, "Fehler: Zielmedium nicht erreichbar:"},
    };
}

std::string errorText(int err)
{
    return germanReason(err);
}

} // namespace

// Tests that run the fill through a window of their own.
using MediumRunningFull = StartedWindow;
using FreeSpaceLimit = StartedWindow;
using FillErrors = StartedWindow;
using RefusedNames = StartedWindow;
using SelfCopy = StartedWindow;

// A file that no longer fits the room left is passed over before a byte is
// written: nothing half-written stays, the copies before are whole, no pass
// drains, and it is not counted against the file.
TEST_F(MediumRunningFull, FilesThatNoLongerFitArePassedOverUncounted)
{
    TempDir tmp;
    makeSources(tmp / "src", 6, 300 * 1024);
    // 1 MiB holds three of the 300 KiB files, and not a fourth, in any order.
    TmpfsMount target(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(target.failure());
    const std::string oldContent = patternContent(8 * 1024, 99);
    writeFile(tmp / "stick/f.mp3", oldContent);

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});

    EXPECT_EQ("Fertig!", run.status) << "a file too large for the room left is not the file's fault";
    EXPECT_TRUE(run.atRest);
    EXPECT_EQ(0, run.candidatesLeft);
    ASSERT_EQ(6u, run.passes.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(isCopyingStatus(run.passes[i].status)) << "pass " << i << ": " << run.passes[i].status;

    EXPECT_TRUE(dotNames(tmp / "stick").empty()) << "a temporary file was left on the medium";
    int wholeCopies = 0;
    for (int i = 0; i < 6; ++i) {
        std::string copy = tmp / ("stick/" + std::string(kNames[i]));
        std::string source = tmp / ("src/" + std::string(kNames[i]));
        if (!pathExists(copy))
            continue;
        std::string content = readFile(copy);
        if (content == readFile(source)) {
            ++wholeCopies;
        } else {
            EXPECT_EQ(std::string(kNames[i]), "f.mp3") << kNames[i] << " is neither a whole copy nor the file that was there";
            EXPECT_EQ(oldContent, content) << "the file that was there must survive";
        }
    }
    EXPECT_EQ(3, wholeCopies);
    for (int i = 3; i < 6; ++i) {
        std::string failed = run.passes[i].source;
        std::string failedCopy = tmp / ("stick/" + failed.substr(failed.rfind('/') + 1));
        if (failedCopy != tmp / "stick/f.mp3") {
            EXPECT_FALSE(pathExists(failedCopy)) << "pass " << i << " did not fit and must leave nothing";
        }
    }
}

// With the minimum at 0 the fill goes on while any file still fits: one
// file larger than the whole medium, picked at any point, takes nothing
// from the small ones, and the small ones fill the medium exactly.
TEST_F(MediumRunningFull, OneFileLargerThanTheMediumLeavesTheRestToTheSmallOnes)
{
    TempDir tmp;
    // 40 KiB is 10 pages of the 256 a 1 MiB tmpfs has: 25 fit, the 26th does not.
    for (int i = 0; i < 30; ++i)
        writeFile(tmp / ("src/klein" + std::to_string(i) + ".mp3"), patternContent(40 * 1024, i + 1));
    writeFile(tmp / "src/gross.mp3", patternContent(2 * 1024 * 1024, 77));
    TmpfsMount target(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(target.failure());
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (const std::string& name : listDir(tmp / "stick"))
            removeTree(tmp / ("stick/" + name));
        seedRandom15(seed);
        RunRecord run = fillThroughWindow({{tmp / "src"}, tmp / "stick", true, "0"});

        ASSERT_EQ(31u, run.passes.size());
        for (const WindowView& pass : run.passes)
            EXPECT_TRUE(isCopyingStatus(pass.status)) << "no pass may drain: " << pass.status;
        std::vector<std::string> copies = listDir(tmp / "stick");
        EXPECT_EQ(25u, copies.size());
        for (const std::string& name : copies) {
            EXPECT_EQ(std::string::npos, name.find("gross")) << name;
            EXPECT_EQ(readFile(tmp / ("src/" + name.substr(5))), readFile(tmp / ("stick/" + name))) << name;
        }
        EXPECT_EQ(0, run.candidatesLeft);
    }
}

// A file larger than the medium is passed over at once, without a byte
// written: the pass shows it as a copy, nothing drains, nothing is counted.
TEST_F(MediumRunningFull, AFileLargerThanTheMediumWritesNothing)
{
    TempDir tmp;
    writeFile(tmp / "src/lied.mp3", patternContent(400 * 1024, 1));
    TmpfsMount target(tmp / "stick", 256);
    SKIP_UNLESS_MOUNTED(target.failure());

    RunRecord fill = fillThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});

    ASSERT_EQ(1u, fill.passes.size());
    EXPECT_TRUE(isCopyingStatus(fill.status)) << fill.status;
    EXPECT_EQ(tmp / "stick/lied.mp3", fill.target);
    EXPECT_EQ(0, fill.candidatesLeft);
    EXPECT_TRUE(listDir(tmp / "stick").empty());
    EXPECT_EQ(100, volumePercent(tmp / "stick")) << "not a block may have been taken";
}

TEST_F(MediumRunningFull, ExistingFileSurvivesACopyThatDoesNotFit)
{
    TempDir tmp;
    writeFile(tmp / "src/song.mp3", patternContent(600 * 1024, 1));
    TmpfsMount target(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(target.failure());
    const std::string oldContent = patternContent(100 * 1024, 2);
    writeFile(tmp / "stick/song.mp3", oldContent);
    writeFile(tmp / "stick/other.mp3", patternContent(400 * 1024, 3));
    int freeBefore = volumePercent(tmp / "stick");

    // The old file's room comes free only once the whole copy has replaced it.
    int err = 0;
    EXPECT_EQ(kCopyNoRoom, copyFile(tmp / "src/song.mp3", tmp / "stick/song.mp3", tmp / "stick", false, &err));
    EXPECT_EQ(ENOSPC, err);
    EXPECT_EQ(oldContent, readFile(tmp / "stick/song.mp3"));
    EXPECT_EQ((std::vector<std::string>{"other.mp3", "song.mp3"}), listDir(tmp / "stick"));
    EXPECT_EQ(freeBefore, volumePercent(tmp / "stick")) << "nothing may have been written";
}

// Each pass measures anew; the first pass measured below the minimum drains,
// and every later one too, while a pass at exactly the minimum still copies.
TEST_F(FreeSpaceLimit, CopyingStopsAtTheFirstPassMeasuredBelowTheMinimum)
{
    TempDir tmp;
    // Each 256 KiB file takes 6.25 % of 4 MiB: measured 100, 93, 87 ... 50, 43.
    makeSources(tmp / "src", 10, 256 * 1024);
    TmpfsMount target(tmp / "stick", 4096);
    SKIP_UNLESS_MOUNTED(target.failure());
    const int minimum = 50;

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", true, std::to_string(minimum)});

    EXPECT_EQ("Fertig!", run.status);
    ASSERT_EQ(10u, run.passes.size());
    bool belowSeen = false;
    int copies = 0, atMinimum = 0;
    for (size_t i = 0; i < run.passes.size(); ++i) {
        const WindowView& pass = run.passes[i];
        belowSeen = belowSeen || pass.volumePct < minimum;
        if (belowSeen) {
            EXPECT_EQ("Zielmedium voll.", pass.status) << "pass " << i << " measured " << pass.volumePct;
            continue;
        }
        EXPECT_TRUE(isCopyingStatus(pass.status)) << "pass " << i << " measured " << pass.volumePct << ": " << pass.status;
        EXPECT_NE(std::string::npos, pass.status.find(": " + std::to_string(pass.volumePct) + "%"))
            << "the status must show what this pass measured: " << pass.status;
        atMinimum += pass.volumePct == minimum;
        ++copies;
    }
    EXPECT_TRUE(belowSeen) << "the fixture must reach the limit";
    EXPECT_EQ(1, atMinimum) << "the fixture must have one pass at exactly the minimum";
    EXPECT_EQ((size_t)copies, listDir(tmp / "stick").size());
    for (const std::string& name : listDir(tmp / "stick"))
        EXPECT_EQ(readFile(tmp / ("src/" + name.substr(5))), readFile(tmp / ("stick/" + name))) << name;
}

// A source file that went away since the scan is passed over and counted;
// only when the source line's own folder is gone does the fill stop, naming
// that line, with the entry and the rest left on the list.
TEST_F(FillErrors, SourceFileGoneIsPassedOverSourceFolderGoneEndsTheFill)
{
    struct Case {
        const char* name;
        bool wholeFolder;
    } cases[] = {{"one file removed", false}, {"the source line's folder removed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        makeSources(tmp / "src/Musik", 4, 1000);
        makeDirs(tmp / "dst");
        std::string removed;
        int copyingPasses = 0;
        FillSetup setup{{tmp / "src/Musik"}, tmp / "dst", true, "0"};
        setup.onPass = [&](const WindowView& pass) {
            if (!isCopyingStatus(pass.status) || ++copyingPasses != 2)
                return;
            removed = pass.source;
            if (c.wholeFolder) {
                ASSERT_EQ(0, rename((tmp / "src/Musik").c_str(), (tmp / "src/weg").c_str()));
            } else {
                unlink(removed.c_str());
            }
        };

        RunRecord run = runThroughWindow(setup);

        ASSERT_FALSE(removed.empty());
        EXPECT_TRUE(run.atRest);
        std::vector<std::string> copies = listDir(tmp / "dst");
        std::string first = run.passes[0].source;
        if (c.wholeFolder) {
            EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + tmp / "src/Musik (" + errorText(ENOENT) + ")", run.status);
            EXPECT_EQ(3, run.candidatesLeft) << "the entry and those not yet handled stay";
            EXPECT_EQ(1, std::count(run.leftPaths.begin(), run.leftPaths.end(), removed));
            ASSERT_EQ(1u, copies.size()) << "only the copy of the first pass may be there";
            EXPECT_EQ("0000-" + baseName(first), copies[0]);
            EXPECT_EQ(readFile(tmp / ("src/weg/" + baseName(first))), readFile(tmp / ("dst/" + copies[0])));
        } else {
            EXPECT_EQ("Fertig! Übersprungen: 1", run.status);
            EXPECT_EQ(0, run.candidatesLeft);
            EXPECT_EQ(4u, run.passes.size());
            EXPECT_EQ(3u, copies.size()) << "every other file is copied";
            for (const WindowView& pass : run.passes) {
                if (pass.source != removed) {
                    EXPECT_EQ(readFile(pass.source), readFile(pass.target));
                }
            }
        }
        EXPECT_TRUE(dotNames(tmp / "dst").empty());
    }
}

// A target that can't take a file ends the run when it is taken, before
// the scan: the error names the target folder, no file that never was
// there, and nothing is listed or copied.
TEST_F(FillErrors, TargetThatCannotTakeFilesEndsTheRunBeforeTheScan)
{
    TempDir tmp;
    makeSources(tmp / "src", 3, 1000);
    makeDirs(tmp / "ro");
    // A fresh read-only tmpfs refuses everyone, root included.
    TmpfsMount readOnly(tmp / "ro", 256, true);
    SKIP_UNLESS_MOUNTED(readOnly.failure());
    for (const UnwritableTarget& c : unwritableTargets(tmp)) {
        SCOPED_TRACE(c.name);
        RunRecord run = runThroughWindow({{tmp / "src"}, c.dir, false, "0"});
        EXPECT_EQ(std::string(c.status) + " " + c.dir + " (" + errorText(c.err) + ")", run.status);
        EXPECT_TRUE(run.atRest);
        EXPECT_TRUE(run.passes.empty()) << "no pass may run";
        EXPECT_EQ(0, run.candidatesLeft) << "nothing may have been scanned";
    }
    EXPECT_FALSE(pathExists(tmp / "gone")) << "no directory may be created";
    EXPECT_TRUE(listDir(tmp / "ro").empty());
}

// A directory with the destination's name makes the rename fail (EISDIR):
// a fault of that one name, so only that file is passed over.
TEST_F(RefusedNames, DirectoryInTheWayIsPassedOverAndTheFillGoesOn)
{
    TempDir tmp;
    makeSources(tmp / "src", 3, 5000);
    makeDirs(tmp / "dst/b.mp3");

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});

    EXPECT_EQ("Fertig! Übersprungen: 1", run.status);
    EXPECT_EQ(3u, run.passes.size());
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}), listDir(tmp / "dst"));
    EXPECT_TRUE(listDir(tmp / "dst/b.mp3").empty()) << "the directory must stay as it was";
    EXPECT_EQ(readFile(tmp / "src/a.mp3"), readFile(tmp / "dst/a.mp3"));
    EXPECT_EQ(readFile(tmp / "src/c.mp3"), readFile(tmp / "dst/c.mp3"));

    int err = 0;
    EXPECT_EQ(kCopyPassedOver, copyFile(tmp / "src/b.mp3", tmp / "dst/b.mp3", tmp / "dst", false, &err));
    EXPECT_EQ(EISDIR, err);
    EXPECT_TRUE(dotNames(tmp / "dst").empty()) << "the temporary file must be removed";
}

// exFAT, as on large sticks and SD cards, refuses '?' and ':' in names;
// those files are passed over, the others copied whole.
TEST_F(RefusedNames, ExfatRefusesSomeNamesAndTakesTheRest)
{
    TempDir tmp;
    const std::vector<std::string> fine = {"ok.mp3", "Grüße aus Köln.mp3"};
    const std::vector<std::string> refused = {"was?.mp3", "zeit 10:30.mp3"};
    unsigned seed = 1;
    for (const std::string& name : fine)
        writeFile(tmp / ("src/" + name), patternContent(20000, seed++));
    for (const std::string& name : refused)
        writeFile(tmp / ("src/" + name), patternContent(20000, seed++));
    makeDirs(tmp / "stick");
    std::string why = mountExfat(tmp / "stick", 8);
    SKIP_UNLESS_MOUNTED(why);

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});
    std::vector<std::string> onStick = listDir(tmp / "stick");
    std::vector<std::string> contents;
    for (const std::string& name : fine)
        contents.push_back(pathExists(tmp / ("stick/" + name)) ? readFile(tmp / ("stick/" + name)) : "");
    unmountExfat(tmp / "stick");

    EXPECT_EQ("Fertig! Übersprungen: 2", run.status);
    EXPECT_EQ(std::set<std::string>(fine.begin(), fine.end()),
              std::set<std::string>(onStick.begin(), onStick.end()))
        << "only the files with acceptable names, and no temporary file";
    for (size_t i = 0; i < fine.size(); ++i)
        EXPECT_EQ(readFile(tmp / ("src/" + fine[i])), contents[i]) << fine[i];
    for (const std::string& name : refused)
        EXPECT_EQ(20000u, readFile(tmp / ("src/" + name)).size()) << name << " must stay as it was";
}

// A destination that is the source itself (its own folder with numbering
// off, a hard link, a symbolic link) is never opened for writing. Where the
// target lies inside a source each such name is an original and stays; in
// a target outside every source the rename puts a copy of its own in the
// name's place, and the source keeps its data and its own name.
TEST_F(SelfCopy, DestinationThatIsTheSourceIsNeverWritten)
{
    TempDir tmp;
    const std::string content = patternContent(30000, 7);
    writeFile(tmp / "src/a.mp3", content);
    makeDirs(tmp / "dst");
    ASSERT_EQ(0, link((tmp / "src/a.mp3").c_str(), (tmp / "dst/hard.mp3").c_str()));
    ASSERT_EQ(0, symlink((tmp / "src/a.mp3").c_str(), (tmp / "dst/soft.mp3").c_str()));
    struct Case {
        const char* name;
        std::string dest;
    } cases[] = {
        {"its own path", tmp / "src/a.mp3"},
        {"a hard link to it", tmp / "dst/hard.mp3"},
        {"a symbolic link to it", tmp / "dst/soft.mp3"},
    };
    for (const Case& c : cases) {
        std::string dir = c.dest.substr(0, c.dest.rfind('/'));
        int err = 0;
        EXPECT_EQ(kCopyPassedOver, copyFile(tmp / "src/a.mp3", c.dest, dir, true, &err)) << c.name;
        EXPECT_EQ(content, readFile(tmp / "src/a.mp3")) << c.name;
        EXPECT_TRUE(dotNames(dir).empty()) << c.name;
    }
    struct stat st;
    ASSERT_EQ(0, lstat((tmp / "dst/hard.mp3").c_str(), &st));
    EXPECT_EQ(2u, st.st_nlink) << "beside originals the hard link stays";
    ASSERT_EQ(0, lstat((tmp / "dst/soft.mp3").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "beside originals the link stays";

    for (const char* name : {"hard.mp3", "soft.mp3"}) {
        int err = 0;
        EXPECT_EQ(kCopyDone, copyFile(tmp / "src/a.mp3", tmp / ("dst/" + std::string(name)), tmp / "dst", false, &err)) << name;
        ASSERT_EQ(0, lstat((tmp / ("dst/" + std::string(name))).c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << name << " is a copy of its own now";
        EXPECT_EQ(content, readFile(tmp / ("dst/" + std::string(name)))) << name;
    }
    ASSERT_EQ(0, lstat((tmp / "src/a.mp3").c_str(), &st));
    EXPECT_EQ(1u, st.st_nlink) << "the source keeps its own name";
    EXPECT_EQ(content, readFile(tmp / "src/a.mp3"));
    EXPECT_TRUE(dotNames(tmp / "dst").empty());
}

TEST_F(SelfCopy, FillIntoTheSourcesOwnFolderTouchesNothing)
{
    TempDir tmp;
    makeSources(tmp / "src", 3, 4000);
    makeDirs(tmp / "dst");
    writeFile(tmp / "other/x.mp3", "x");
    ASSERT_EQ(0, link((tmp / "other/x.mp3").c_str(), (tmp / "dst/x.mp3").c_str()));

    // The target is the source itself: the scan leaves it out, so nothing is
    // listed at all.
    RunRecord own = runThroughWindow({{tmp / "src"}, tmp / "src", false, "0"});
    EXPECT_EQ("Fertig!", own.status);
    EXPECT_TRUE(own.passes.empty());
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}), listDir(tmp / "src"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(patternContent(4000, i + 1), readFile(tmp / ("src/" + std::string(kNames[i])))) << kNames[i];

    // The target lies outside the source here, so a name in it can't be the
    // source's own: a hard link of the source under that name is replaced by
    // a whole copy through the rename, and the source keeps its data.
    RunRecord linked = runThroughWindow({{tmp / "other"}, tmp / "dst", false, "0"});
    EXPECT_EQ("Fertig!", linked.status);
    EXPECT_EQ("x", readFile(tmp / "other/x.mp3"));
    EXPECT_EQ("x", readFile(tmp / "dst/x.mp3"));
    struct stat st;
    ASSERT_EQ(0, stat((tmp / "other/x.mp3").c_str(), &st));
    EXPECT_EQ(1u, st.st_nlink) << "the copy is a file of its own, the source untouched";
}

TEST(CopyOneFile, FailuresBeforeTheCopyCreateNothing)
{
    TempDir tmp;
    writeFile(tmp / "src/a.mp3", "abc");
    makeDirs(tmp / "dst");
    makeDirs(tmp / "ro");
    TmpfsMount readOnly(tmp / "ro", 256, true);
    SKIP_UNLESS_MOUNTED(readOnly.failure());
    struct Case {
        const char* name;
        std::string source, targetDir;
        CopyResult result;
        int err;
    };
    std::vector<Case> cases = {
        {"source gone", tmp / "src/gone.mp3", tmp / "dst", kCopySourceError, ENOENT},
        {"source a folder", tmp / "src", tmp / "dst", kCopyPassedOver, ENODEV},
    };
    for (const UnwritableTarget& t : unwritableTargets(tmp))
        cases.push_back({t.name, tmp / "src/a.mp3", t.dir, kCopyCreateError, t.err});
    for (const Case& c : cases) {
        int err = 0;
        EXPECT_EQ(c.result, copyFile(c.source, c.targetDir + "/a.mp3", c.targetDir, false, &err)) << c.name;
        EXPECT_EQ(c.err, err) << c.name << ": " << strerror(err);
    }
    EXPECT_TRUE(listDir(tmp / "dst").empty());
    EXPECT_TRUE(listDir(tmp / "ro").empty());
    EXPECT_EQ("abc", readFile(tmp / "src/a.mp3"));
}

TEST(CopyOneFile, CopiesWholeAndReplacesOnlyWhenAllowed)
{
    TempDir tmp;
    const std::string content = patternContent(200000, 3);
    writeFile(tmp / "src/a.mp3", content);
    writeFile(tmp / "src/empty.mp3", "");
    writeFile(tmp / "dst/a.mp3", "old");
    int err = 0;

    EXPECT_EQ(kCopyPassedOver, copyFile(tmp / "src/a.mp3", tmp / "dst/a.mp3", tmp / "dst", true, &err))
        << "an existing file beside the originals is kept";
    EXPECT_EQ("old", readFile(tmp / "dst/a.mp3"));
    EXPECT_EQ(kCopyDone, copyFile(tmp / "src/a.mp3", tmp / "dst/new.mp3", tmp / "dst", true, &err));
    EXPECT_EQ(content, readFile(tmp / "dst/new.mp3"));
    EXPECT_EQ(kCopyDone, copyFile(tmp / "src/a.mp3", tmp / "dst/a.mp3", tmp / "dst", false, &err));
    EXPECT_EQ(content, readFile(tmp / "dst/a.mp3"));
    EXPECT_EQ(kCopyDone, copyFile(tmp / "src/empty.mp3", tmp / "dst/empty.mp3", tmp / "dst", false, &err));
    EXPECT_EQ("", readFile(tmp / "dst/empty.mp3"));
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "empty.mp3", "new.mp3"}), listDir(tmp / "dst"));
}
