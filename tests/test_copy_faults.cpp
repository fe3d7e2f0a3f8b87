// test_copy_faults.cpp: the safe copy on real small file systems: a medium
// that runs full, the free-space limit, missing and read-only targets, names
// the target refuses, vanished sources and copies onto the source itself.
#include "held_fill.h"
#include "fill_model.h"
#include "end_status.h"
#include "gauge_clock.h"
#include "group_interval.h"
#include "window_fixture.h"
#include "window_view.h"
#include "free_percent.h"
#include "random_pick.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// A folder nothing can be created in, the errno it gives and how the
// window's ending puts that reason.
struct UnwritableTarget {
    const char* name;
    std::string dir;
    int err;
    const char* status;  // the status before " DIR (REASON)"
    const char* reason;
    std::string hint;    // what follows it
};

// The targets of that kind, for a run: tmp/ro must be a
// read-only mount, tmp/fest an immutable folder and tmp/src/a.mp3 a file.
std::vector<UnwritableTarget> unwritableTargets(const TempDir& tmp)
{
    return {
        {"target directory missing", tmp / "gone/dst", ENOENT, "Fehler: Ziel nicht erreichbar:",
         "Datei oder Ordner nicht gefunden", kUnreachableHint},
        {"read-only medium", tmp / "ro", EROFS, "Fehler: Im Ziel lässt sich keine Datei anlegen:",
         "Zielmedium ist schreibgeschützt", kReadOnlyHint},
        {"immutable folder", tmp / "fest", EPERM, "Fehler: Im Ziel lässt sich keine Datei anlegen:",
         "Operation nicht erlaubt", kPermissionHint},
        {"target is a file", tmp / "src/a.mp3", ENOTDIR, "Fehler: Ziel nicht erreichbar:", "Ist kein Ordner", kUnreachableHint},
    };
}

// Sets or clears the immutable flag of path (chattr +i): nothing can be
// created in such a folder, not even by root. Returns "" or why not.
std::string setImmutable(const std::string& path, bool on)
{
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return path + ": " + strerror(errno);
    int flags = 0;
    std::string why;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        why = std::string("FS_IOC_GETFLAGS: ") + strerror(errno);
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    if (why.empty() && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
        why = std::string("chattr ") + (on ? "+i " : "-i ") + path + ": " + strerror(errno);
    close(fd);
    return why;
}

// An immutable folder for the life of the object.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::string& dir) : dir_(dir)
    {
        makeDirs(dir);
        failure_ = setImmutable(dir, true);
    }
    ~ImmutableFolder() { setImmutable(dir_, false); }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    const std::string& failure() const { return failure_; }

private:
    std::string dir_, failure_;
};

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

    EXPECT_EQ("Fertig! 3 Dateien kopiert (921,6 kB), Zielmedium voll.", run.status)
        << "a file too large for the room left is not the file's fault, but the medium's";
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
        seedPick(seed);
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

// A file is weighed against the room the medium has left, to the byte: one
// that fits exactly is copied whole; one that does not fit is passed over
// at once, without a byte written: the pass shows it as a copy, nothing
// drains, nothing is counted.
TEST_F(MediumRunningFull, AFileIsWeighedAgainstTheRoomLeftToTheByte)
{
    struct Case {
        const char* name;
        int64_t overRoom;  // the file's size less the room left
        bool copied;
    } cases[] = {
        {"exactly the room left", 0, true},
        {"one byte more than the room left", 1, false},
        {"larger than the whole medium", 150 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        TmpfsMount target(tmp / "stick", 256);
        SKIP_UNLESS_MOUNTED(target.failure());
        struct statvfs vfs;
        ASSERT_EQ(0, statvfs((tmp / "stick").c_str(), &vfs));
        const int64_t room = (int64_t)vfs.f_bavail * (int64_t)vfs.f_frsize;
        const std::string content = patternContent((size_t)(room + c.overRoom), 1);
        writeFile(tmp / "src/lied.mp3", content);

        RunRecord fill = fillThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});

        ASSERT_EQ(1u, fill.passes.size());
        EXPECT_TRUE(isCopyingStatus(fill.status)) << fill.status;
        EXPECT_EQ(tmp / "stick/lied.mp3", fill.target);
        EXPECT_EQ(0, fill.candidatesLeft);
        if (c.copied) {
            EXPECT_EQ((std::vector<std::string>{"lied.mp3"}), listDir(tmp / "stick"));
            EXPECT_TRUE(content == readFile(tmp / "stick/lied.mp3")) << "the copy must be whole";
            EXPECT_EQ(0, volumePercent(tmp / "stick"));
        } else {
            EXPECT_TRUE(listDir(tmp / "stick").empty());
            EXPECT_EQ(100, volumePercent(tmp / "stick")) << "not a block may have been taken";
        }
    }
}

// The old file's room comes free only once the whole copy has replaced it:
// a copy that would fit only in the old file's room is passed over, and the
// old file stays as it was.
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

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});

    EXPECT_EQ("Fertig! Keine Datei kopiert, Zielmedium voll.", run.status)
        << "a file too large for the room left is not the file's fault, but the medium's";
    EXPECT_EQ("", run.tooltip) << "nor is it passed over";
    ASSERT_EQ(1u, run.passes.size());
    EXPECT_TRUE(isCopyingStatus(run.passes[0].status)) << run.passes[0].status;
    EXPECT_EQ(oldContent, readFile(tmp / "stick/song.mp3"));
    EXPECT_EQ((std::vector<std::string>{"other.mp3", "song.mp3"}), listDir(tmp / "stick"));
    EXPECT_EQ(freeBefore, volumePercent(tmp / "stick")) << "nothing may have been written";
}

// A copy is made only where the medium keeps the minimum free after it:
// each 256 KiB file takes 6.25 % of 4 MiB (64 of 1024 pages), and one page
// more is kept for the names in the folder, so the passes measuring 100, 93
// ... 62 copy and the one at 56 would leave 49.9 %: that file and every
// later one is left for room (no pass drains, a smaller file could still
// come), the run ends "Zielmedium voll." and the medium keeps the minimum.
TEST_F(FreeSpaceLimit, NoCopyTakesTheMediumBelowTheMinimum)
{
    TempDir tmp;
    makeSources(tmp / "src", 10, 256 * 1024);
    TmpfsMount target(tmp / "stick", 4096);
    SKIP_UNLESS_MOUNTED(target.failure());
    const int minimum = 50;

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", true, std::to_string(minimum)});

    EXPECT_EQ(fertigStatus(FillEnd::drainedFull, tmp / "stick"), run.status);
    ASSERT_EQ(10u, run.passes.size());
    for (size_t i = 0; i < run.passes.size(); ++i) {
        const WindowView& pass = run.passes[i];
        EXPECT_TRUE(isCopyingStatus(pass.status)) << "pass " << i << " measured " << pass.volumePct << ": " << pass.status;
        EXPECT_NE(std::string::npos, pass.status.find(": " + std::to_string(pass.volumePct) + "%"))
            << "the status must show what this pass measured: " << pass.status;
    }
    EXPECT_EQ(7u, listDir(tmp / "stick").size());
    int left = volumePercent(tmp / "stick");
    EXPECT_LE(minimum, left) << "a copy took the medium below the minimum";
    EXPECT_GT(minimum + 7, left) << "the fill stopped before the minimum was near";
    for (const std::string& name : listDir(tmp / "stick"))
        EXPECT_EQ(readFile(tmp / ("src/" + name.substr(5))), readFile(tmp / ("stick/" + name))) << name;
}

// The blocks of the medium on dir above its minimum percent: what a fresh
// reading leaves for the next copy.
int64_t blocksAboveMinimum(const std::string& dir, int minimum, uint64_t* blockBytes)
{
    struct statvfs vfs;
    if (statvfs(dir.c_str(), &vfs) != 0)
        return -1;
    *blockBytes = vfs.f_frsize;
    int64_t keep = (int64_t)((vfs.f_blocks * (uint64_t)minimum + 99) / 100);
    return (int64_t)vfs.f_bavail - keep;
}

// On real file systems too, whose folders take blocks of their own: files
// of mixed sizes (a few of 900 KiB, many small ones) onto a medium of 8 MiB
// with a minimum of 30. At the end it has at least the minimum free, and
// no file that was left would have fitted: a big one was left, and the small
// ones after it still came.
TEST_F(FreeSpaceLimit, FilesOfMixedSizesLeaveTheMinimumFreeOnEveryMedium)
{
    TempDir tmp;
    std::vector<std::pair<std::string, size_t>> files;
    for (int i = 0; i < 40; ++i) {
        size_t size = i % 4 == 0 ? 900 * 1024 + (size_t)i * 13 : 3 * 1024 + (size_t)(i * 5003) % (120 * 1024);
        files.push_back({"lied" + std::to_string(i) + ".mp3", size});
        writeFile(tmp / ("src/" + files.back().first), patternContent(size, (unsigned)i + 1));
    }
    // No name waits for its group: each file's margin in the folder is its own.
    GroupInterval eachCopy(0);
    const int minimum = 30;
    for (const char* medium : {"tmpfs", "ext4", "exfat"}) {
        SCOPED_TRACE(medium);
        std::string dir = tmp / (std::string("stick-") + medium);
        std::unique_ptr<TmpfsMount> tmpfs;
        std::unique_ptr<Ext4Image> ext4;
        std::string why;
        if (std::string(medium) == "tmpfs") {
            tmpfs.reset(new TmpfsMount(dir, 8192));
            why = tmpfs->failure();
        } else if (std::string(medium) == "ext4") {
            ext4.reset(new Ext4Image(dir, 8));
            why = ext4->failure();
        } else {
            makeDirs(dir);
            why = mountExfat(dir, 8);
        }
        SKIP_UNLESS_MOUNTED(why);

        RunRecord run = runThroughWindow({{tmp / "src"}, dir, false, std::to_string(minimum)});

        EXPECT_EQ(fertigStatus(FillEnd::drainedFull, dir), run.status);
        EXPECT_LE(minimum, volumePercent(dir)) << "a copy took the medium below the minimum";
        uint64_t block = 0;
        int64_t room = blocksAboveMinimum(dir, minimum, &block);
        ASSERT_GT(block, 0u);
        int left = 0;
        for (const auto& f : files) {
            if (pathExists(dir + "/" + f.first)) {
                EXPECT_EQ(readFile(tmp / ("src/" + f.first)), readFile(dir + "/" + f.first)) << f.first;
                continue;
            }
            ++left;
            int64_t need = (int64_t)((f.second + block - 1) / block) + 1;
            EXPECT_GT(need, room) << f.first << " of " << f.second << " bytes was left, and would still fit";
        }
        EXPECT_LT(0, left) << "the fixture must leave files for room";
        EXPECT_TRUE(dotNames(dir).empty()) << "a temporary file was left";
        if (std::string(medium) == "exfat")
            unmountExfat(dir);
    }
}

// The names of copies still waiting for their commit may take room in the
// folder, and count against the minimum; where they alone stand between a
// file and the minimum, they are made first, and the reading after them
// decides. In one group, 400 files of 100 bytes onto 1 MiB with a minimum of
// 50: the fill goes on to the last page the minimum leaves, not a margin of
// names short of it.
TEST_F(FreeSpaceLimit, NamesWaitingForTheirCommitDoNotStopTheFillShort)
{
    TempDir tmp;
    for (int i = 0; i < 400; ++i)
        writeFile(tmp / ("src/lied" + std::to_string(i) + ".mp3"), patternContent(100, (unsigned)i + 1));
    TmpfsMount target(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(target.failure());
    GroupInterval oneGroup(600000);
    GroupBound roomForAll(64 << 20);
    const int minimum = 50;

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", true, std::to_string(minimum)});

    EXPECT_EQ(fertigStatus(FillEnd::drainedFull, tmp / "stick"), run.status);
    EXPECT_LE(minimum, volumePercent(tmp / "stick"));
    uint64_t block = 0;
    int64_t room = blocksAboveMinimum(tmp / "stick", minimum, &block);
    EXPECT_LE(0, room) << "a copy took the medium below the minimum";
    EXPECT_GT(2, room) << "a page for the data and one for its names were still there above the minimum";
}

// Another writer on the same medium is seen within a tenth of a second: in
// the middle of a fill onto a real ext4 image a second process takes the
// medium below the minimum. The gauge's clock moves 10 ms a pass and no
// commit reads the medium meanwhile, so the fill goes on by what it knows
// for at most ten more passes, then drains.
TEST_F(FreeSpaceLimit, AnotherWriterOnTheMediumIsSeenWithinATenthOfASecond)
{
    TempDir tmp;
    for (int i = 0; i < 300; ++i)
        writeFile(tmp / ("src/lied" + std::to_string(i) + ".mp3"), patternContent(8192, (unsigned)i + 1));
    Ext4Image stick(tmp / "stick", 32);
    SKIP_UNLESS_MOUNTED(stick.failure());
    GroupInterval oneGroup(600000);
    GroupBound roomForAll(64 << 20);
    GaugeClock clock;
    const int flipAt = 55;  // the copying pass after whose check the other writer writes
    int copyingPasses = 0, afterFlip = 0;
    std::string failure;
    FillSetup setup{{tmp / "src"}, tmp / "stick", true, "50"};
    setup.onPass = [&](const WindowView& pass) {
        if (!isCopyingStatus(pass.status))
            return;
        clock.advance(10);
        afterFlip += copyingPasses >= flipAt;
        if (++copyingPasses == flipAt && system(("fallocate -l 20M '" + tmp / "stick/andere.bin" + "'").c_str()) != 0)
            failure = "fallocate failed";
    };

    RunRecord run = runThroughWindow(setup);

    ASSERT_EQ("", failure);
    ASSERT_GT(50, volumePercent(tmp / "stick")) << "the other writer must take the medium below the minimum";
    EXPECT_LE(afterFlip, 10) << "copies went on for more than 100 ms after the other writer";
    int copies = 0;
    for (const std::string& name : listDir(tmp / "stick"))
        copies += name.find("-lied") != std::string::npos;
    EXPECT_EQ(flipAt + afterFlip, copies) << "every copying pass before the drain copied";
    FillOutcome drained = {FillEnd::drainedFull, 0, 0, ""};
    drained.copied = copies;
    drained.copiedBytes = copies * 8192;
    char status[256];
    formatEndStatus(drained, status, sizeof status);
    EXPECT_EQ(status, run.status);
    EXPECT_EQ("Zielmedium voll.", run.passes.back().status);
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
            EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + tmp / "src/Musik (Datei oder Ordner nicht gefunden)" + kSourceHint,
                      run.status);
            EXPECT_EQ(3, run.candidatesLeft) << "the entry and those not yet handled stay";
            EXPECT_EQ(1, std::count(run.leftPaths.begin(), run.leftPaths.end(), removed));
            ASSERT_EQ(1u, copies.size()) << "only the copy of the first pass may be there";
            EXPECT_EQ("0000-" + baseName(first), copies[0]);
            EXPECT_EQ(readFile(tmp / ("src/weg/" + baseName(first))), readFile(tmp / ("dst/" + copies[0])));
        } else {
            EXPECT_EQ("Fertig! 3 Dateien kopiert (3,0 kB), alle Dateien bearbeitet, 1 übersprungen.",
                      run.status);
            EXPECT_EQ(inTooltipLines("Übersprungen:\n" + removed
                                     + ": nicht zu öffnen (Datei oder Ordner nicht gefunden)"),
                      run.tooltip);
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
    ImmutableFolder immutable(tmp / "fest");
    ASSERT_EQ("", immutable.failure());
    for (const UnwritableTarget& c : unwritableTargets(tmp)) {
        SCOPED_TRACE(c.name);
        RunRecord run = runThroughWindow({{tmp / "src"}, c.dir, false, "0"});
        EXPECT_EQ(std::string(c.status) + " " + c.dir + " (" + c.reason + ")" + c.hint, run.status) << c.name;
        EXPECT_TRUE(run.atRest) << c.name;
        EXPECT_TRUE(run.passes.empty()) << c.name << ": no pass may run";
        EXPECT_EQ(0, run.candidatesLeft) << c.name << ": nothing may have been scanned";
    }
    EXPECT_FALSE(pathExists(tmp / "gone")) << "no directory may be created";
    EXPECT_TRUE(listDir(tmp / "ro").empty());
    EXPECT_TRUE(listDir(tmp / "fest").empty());
}

// What the window ends with when the source line's own folder can't be had
// when a copy comes, for each way it can go: that line, and why, in German.
TEST_F(FillErrors, ASourceLineThatCannotBeHadIsNamedWithItsReasonInGerman)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& line)> spoil;  // at pass 1
        const char* reason;
    } cases[] = {
        {"its folder removed", [](const std::string& line) { removeTree(line); },
         "Datei oder Ordner nicht gefunden"},
        // Made before the folder goes, so that it can't get the folder's
        // inode number and pass for it.
        {"a file in its place",
         [](const std::string& line) {
             writeFile(line + ".neu", "keine Musik");
             removeTree(line);
             ASSERT_EQ(0, rename((line + ".neu").c_str(), line.c_str()));
         },
         "Ist kein Ordner"},
        {"a link to itself in its place",
         [](const std::string& line) {
             removeTree(line);
             ASSERT_EQ(0, symlink(line.c_str(), line.c_str()));
         },
         "Zu viele Ebenen von symbolischen Links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string line = tmp / "Musik";
        makeSources(line, 3, 1000);
        makeDirs(tmp / "dst");
        FillSetup setup{{line}, tmp / "dst", true, "0"};
        int passes = 0;
        setup.onPass = [&](const WindowView&) {
            if (passes++ == 1)
                c.spoil(line);
        };
        RunRecord run = runThroughWindow(setup);
        EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + line + " (" + c.reason + ")" + kSourceHint, run.status);
        EXPECT_EQ(2, run.candidatesLeft) << "pass 1's entry and the one after it stay listed";
        unlink(line.c_str());
    }
}

// A directory with the destination's name makes the rename fail (EISDIR):
// a fault of that one name, so only that file is passed over.
TEST_F(RefusedNames, DirectoryInTheWayIsPassedOverAndTheFillGoesOn)
{
    TempDir tmp;
    makeSources(tmp / "src", 3, 5000);
    makeDirs(tmp / "dst/b.mp3");

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});

    EXPECT_EQ("Fertig! 2 Dateien kopiert (10,0 kB), alle Dateien bearbeitet, 1 übersprungen.", run.status);
    EXPECT_EQ(inTooltipLines("Übersprungen:\n" + tmp / "dst/b.mp3"
                             + ": Name vom Zielmedium abgelehnt (Ist ein Ordner)"),
              run.tooltip);
    EXPECT_EQ(3u, run.passes.size());
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}), listDir(tmp / "dst"));
    EXPECT_TRUE(listDir(tmp / "dst/b.mp3").empty()) << "the directory must stay as it was";
    EXPECT_EQ(readFile(tmp / "src/a.mp3"), readFile(tmp / "dst/a.mp3"));
    EXPECT_EQ(readFile(tmp / "src/c.mp3"), readFile(tmp / "dst/c.mp3"));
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

    EXPECT_EQ("Fertig! 2 Dateien kopiert (40,0 kB), alle Dateien bearbeitet, 2 übersprungen.", run.status);
    for (const std::string& name : refused) {
        std::string line = inTooltipLines(tmp / ("stick/" + name) + ": Name vom Zielmedium abgelehnt");
        EXPECT_NE(std::string::npos, run.tooltip.find(line.substr(0, line.rfind('\n')))) << run.tooltip;
    }
    EXPECT_EQ(std::set<std::string>(fine.begin(), fine.end()),
              std::set<std::string>(onStick.begin(), onStick.end()))
        << "only the files with acceptable names, and no temporary file";
    for (size_t i = 0; i < fine.size(); ++i)
        EXPECT_EQ(readFile(tmp / ("src/" + fine[i])), contents[i]) << fine[i];
    for (const std::string& name : refused)
        EXPECT_EQ(20000u, readFile(tmp / ("src/" + name)).size()) << name << " must stay as it was";
}

// A destination that is the source itself is never opened for writing, and
// the source keeps its data. The source's own folder as the target lists
// nothing (the scan leaves the target out). Where the target lies outside
// the source, a link in it under the copy's name (hard or symbolic, to the
// source) is one of the target's names: the rename replaces that name by a
// whole copy of its own. Where the target lies inside the source, such a
// name may be an original: it is passed over and stays as it is.
TEST_F(SelfCopy, ALinkToTheSourceUnderTheCopysNameLeavesTheSourceWhole)
{
    enum Link { none, hard, symbolic };
    struct Case {
        const char* name;
        const char* target;  // below tmp
        Link link;           // target/lied.mp3, to Musik/lied.mp3
        const char* status;
        bool replaced;
    } cases[] = {
        {"the source's own folder as the target", "Musik", none,
         "Fertig! Keine Datei kopiert, alle Dateien bearbeitet.", false},
        {"a hard link, the target outside the source", "dst", hard,
         "Fertig! 1 Datei kopiert (30,0 kB), alle Dateien bearbeitet.", true},
        {"a symbolic link, the target outside the source", "dst", symbolic,
         "Fertig! 1 Datei kopiert (30,0 kB), alle Dateien bearbeitet.", true},
        {"a hard link, the target inside the source", "Musik/Ziel", hard,
         "Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 1 übersprungen.", false},
        {"a symbolic link, the target inside the source", "Musik/Ziel", symbolic,
         "Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 1 übersprungen.", false},
    };
    const std::string content = patternContent(30000, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string source = tmp / "Musik/lied.mp3";
        const std::string target = tmp / c.target;
        writeFile(source, content);
        makeDirs(target);
        if (c.link == hard) {
            ASSERT_EQ(0, link(source.c_str(), (target + "/lied.mp3").c_str()));
        } else if (c.link == symbolic) {
            ASSERT_EQ(0, symlink(source.c_str(), (target + "/lied.mp3").c_str()));
        }

        RunRecord run = runThroughWindow({{tmp / "Musik"}, target, false, "0"});

        EXPECT_EQ(c.status, run.status);
        if (c.link != none && !c.replaced) {
            EXPECT_EQ(inTooltipLines("Übersprungen:\n" + source + ": Name im Ziel schon belegt"),
                      run.tooltip);
        }
        EXPECT_EQ(c.link == none ? 0u : 1u, run.passes.size());
        EXPECT_EQ(content, readFile(source)) << "the source must keep its data";
        struct stat st;
        ASSERT_EQ(0, lstat(source.c_str(), &st));
        EXPECT_EQ(c.link == hard && !c.replaced ? 2u : 1u, st.st_nlink);
        ASSERT_EQ(0, lstat((target + "/lied.mp3").c_str(), &st));
        if (c.replaced) {
            EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "a copy of its own under the name";
            EXPECT_EQ(content, readFile(target + "/lied.mp3"));
        } else if (c.link == symbolic) {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link must stay";
        }
        EXPECT_TRUE(dotNames(target).empty());
    }
}
