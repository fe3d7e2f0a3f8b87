// test_fill_holds.cpp: what the fill holds, and what follows from it: a
// target whose path is turned elsewhere, a target that goes before a commit
// or after the last copy, a target inside a source that only its identity
// shows (a bind mount), a source unmounted lazily in the middle of a run.
#include "candidate_list.h"
#include "copy_group.h"
#include "copy_one_file.h"
#include "end_status.h"
#include "fill_target.h"
#include "group_interval.h"
#include "held_fill.h"
#include "platform.h"
#include "random_pick.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "temporary_name.h"
#include "test_files.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A source tree and a target folder, run through a view without a window.
class Holds : public FillThroughView {
protected:
    void SetUp() override
    {
        FillThroughView::SetUp();
        seedPick(1);
    }
    // The status the window would end the run with.
    static std::string endStatus(const FillOutcome& outcome)
    {
        char text[1024];
        formatEndStatus(outcome, text, sizeof text);
        return text;
    }
};

// Flips link between a and b every pauseUs microseconds (0: as fast as it
// can), from a thread of its own, for the life of the object; it leads to
// a again afterwards.
class LinkFlipper {
public:
    LinkFlipper(const std::string& link, const std::string& a, const std::string& b, int pauseUs = 0)
        : link_(link), a_(a), thread_([this, b, pauseUs] {
              for (bool toB = true; !stop_; toB = !toB, ++flips_) {
                  pointLink(link_, toB ? b : a_);
                  if (pauseUs > 0)
                      usleep(pauseUs);
              }
          })
    {
    }
    ~LinkFlipper()
    {
        stop_ = true;
        thread_.join();
        pointLink(link_, a_);
    }
    LinkFlipper(const LinkFlipper&) = delete;
    LinkFlipper& operator=(const LinkFlipper&) = delete;
    int flips() const { return flips_; }

private:
    std::string link_, a_;
    std::atomic<bool> stop_{false};
    std::atomic<int> flips_{0};
    std::thread thread_;
};

// Copies made through the held folder land there, however often the path it
// was opened by is turned to another folder meanwhile.
TEST_F(Holds, CopiesThroughTheHeldFolderLandThereWhileItsLinkFlips)
{
    makeDirs(target / "A");
    makeDirs(target / "B");
    const std::string from = source / "lied.mp3";
    writeFile(from, patternContent(3000, 1));
    const std::string link = target / "ziel";
    pointLink(link, target / "A");
    PlatformFolder folder;
    ASSERT_EQ(0, platformOpenFolder(link.c_str(), &folder));
    static char buffer[65536];
    int made = 0;
    {
        LinkFlipper flipper(link, target / "A", target / "B");
        // At least 500 copies, and on until the link has turned often: a
        // loaded machine may give the flipping thread little time.
        for (int i = 0; i < 500 || (flipper.flips() <= 100 && i < 20000); ++i, ++made) {
            std::string name = "kopie" + std::to_string(i) + ".mp3";
            CopyRequest request = {from.c_str(), folder, name.c_str(), kDestReplace,
                                   buffer, sizeof buffer};
            char temp[kTemporaryNameSize];
            int err = 0;
            ASSERT_EQ(kCopyDone, copyToTemporary(request, temp, &err)) << name << ": " << strerror(err);
            ASSERT_EQ(kCopyDone, renameIntoPlace(folder, temp, name.c_str(), &err)) << name;
        }
        EXPECT_GT(flipper.flips(), 100) << "the link must have been flipped while the copies were made";
    }
    platformCloseFolder(folder);
    EXPECT_TRUE(listDir(target / "B").empty()) << "a copy landed in the other folder";
    EXPECT_EQ((size_t)made, listDir(target / "A").size());
}

// The target is a link to an empty stick, turned to a full one whenever
// the gauge may read next (once the target is held, and during each copy
// but the last) and back before the fill looks at the path again: the
// gauge reads the held stick, so every file is copied, none drained.
TEST_F(Holds, TheGaugeReadsTheHeldFolderWhereverItsPathLeads)
{
    const std::string held = target / "leer", full = target / "voll", link = target / "ziel";
    TmpfsMount emptyStick(held, 1024), fullStick(full, 64);
    SKIP_UNLESS_MOUNTED(emptyStick.failure());
    SKIP_UNLESS_MOUNTED(fullStick.failure());
    fillUp(full + "/alles.bin");
    ASSERT_EQ(0, volumePercent(full)) << "the other stick must be full";
    const int files = 4;
    for (int i = 0; i < files; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), patternContent(3000, i + 1));
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    pointLink(link, held);
    view.target = link;
    view.minimum = "20";
    GroupInterval interval(60000);
    BreathAtEveryChance breaths;
    int32_t lastPass = -1;
    view.onPass = [&](int32_t pass) {
        lastPass = pass;
        pointLink(link, held);
    };
    // A breath right after another is one inside a copy, past the look at the path.
    view.onBreathe = [&](int) {
        size_t n = view.calls.size();
        if (n >= 2 && view.calls[n - 2] == "breathe" && lastPass < files - 1)
            pointLink(link, full);
    };

    FillOutcome outcome = fillHeld(view, [&] { pointLink(link, full); });

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end) << endStatus(outcome);
    EXPECT_TRUE(view.callsStartingWith("draining").empty()) << "the gauge read the stick the path was turned to";
    EXPECT_EQ((size_t)files, listDir(held).size());
    EXPECT_EQ(std::vector<std::string>{"alles.bin"}, listDir(full));
}

// Whole runs into a target given as a link that another process flips
// between two folders every two milliseconds. A run copies into the folder
// its target led to when it began, and only there: it ends with "Fertig!"
// or, once the path leads elsewhere, "Fehler: Zielmedium nicht mehr da";
// every copy is whole and no temporary file stays, in either folder. Each
// copy is committed at once, so that the runs get many copies under their
// names; the folders are small tmpfs mounts, whose flush costs nothing.
TEST_F(Holds, RunsIntoAFlippingLinkWriteEachIntoOneFolderOnly)
{
    g_fillSettings.groupMilliseconds = 0;
    const std::string a = target / "A", b = target / "B", link = target / "ziel";
    TmpfsMount mountA(a, 1024), mountB(b, 1024);
    SKIP_UNLESS_MOUNTED(mountA.failure());
    SKIP_UNLESS_MOUNTED(mountB.failure());
    for (int i = 0; i < 60; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), patternContent(2000, i + 1));
    pointLink(link, a);
    int copies = 0, runs = 0, ended[2] = {0, 0};
    {
        LinkFlipper flipper(link, a, b, 2000);
        for (; (copies < 300 || ended[1] < 3) && runs < 3000; ++runs) {
            RecordingView run;
            run.target = link;
            run.sources = {source.path()};
            runFill(run);
            FillEnd end = run.lastOutcome.end;
            ASSERT_TRUE(end == FillEnd::finished || end == FillEnd::targetGone) << endStatus(run.lastOutcome);
            ++ended[end == FillEnd::targetGone];
            std::vector<std::string> inA = listDir(a), inB = listDir(b);
            ASSERT_TRUE(inA.empty() || inB.empty())
                << "run " << runs << " wrote into both folders: " << inA.size() << " and " << inB.size();
            for (const std::string& dir : {a, b}) {
                for (const std::string& name : listDir(dir)) {
                    ASSERT_NE('.', name[0]) << "a temporary file stayed in " << dir;
                    EXPECT_EQ(readFile(source / name.substr(5)), readFile(dir + "/" + name)) << name;
                    unlink((dir + "/" + name).c_str());
                }
            }
            copies += (int)(inA.size() + inB.size());
        }
    }
    EXPECT_GE(copies, 300) << "over many copies, in " << runs << " runs";
    EXPECT_GE(ended[1], 3) << "flips during runs must end them as a target gone";
}

// The stick goes (lazily unmounted: it lives on, held, but its path leads to
// the bare mount point) while copies of the group wait for their names, or
// after the last copy got its name. Either way the run ends "Zielmedium nicht
// mehr da", nothing lands in the mount point, and no temporary file stays
// on the stick; copies named before stay.
TEST_F(Holds, ATargetGoneBeforeACommitOrAfterTheLastCopyIsNoFertig)
{
    struct Case {
        const char* name;
        int groupMs;        // how long finished copies wait for their names
        size_t namedOnStick;  // copies under their names on the stick that went
    } cases[] = {
        {"gone while the group waits for its commit", 60000, 0},
        {"gone after the last copy got its name", 0, 2},
    };
    for (int i = 0; i < 4; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), patternContent(20000, i + 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stick = target / (std::string("stick-") + std::to_string(c.groupMs));
        TmpfsMount mount(stick, 1024);
        SKIP_UNLESS_MOUNTED(mount.failure());
        int onStick = open(stick.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_LE(0, onStick);
        g_fillSettings.groupMilliseconds = c.groupMs;
        emptyCandidates();
        view = RecordingView();
        view.target = stick;
        view.sources = {source.path()};
        // "Abbruch" at pass 1, which still copies; the stick goes when pass
        // 2, which drains, is shown: before the commit of the group that
        // waits, or after the last copy got its name.
        view.abortAtBreath(2);
        view.onPass = [&stick](int32_t pass) {
            if (pass == 2) {
                ASSERT_EQ(0, umount2(stick.c_str(), MNT_DETACH));
            }
        };
        runFill(view);

        EXPECT_EQ("Fehler: Zielmedium nicht mehr da: " + stick + kGoneHint, endStatus(view.lastOutcome));
        EXPECT_TRUE(listDir(stick).empty()) << "a copy landed in the bare mount point";
        std::vector<std::string> left;
        if (DIR* dir = fdopendir(onStick)) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    left.push_back(entry->d_name);
            closedir(dir);
        }
        size_t temporary = 0;
        for (const std::string& name : left)
            temporary += name[0] == '.';
        EXPECT_EQ(0u, temporary) << "a temporary file stayed on the stick that went";
        EXPECT_EQ(c.namedOnStick, left.size() - temporary);
    }
}

// The target is the folder Stick of the source, bound under another path
// outside it (a bind mount), or the whole source so bound, or reached
// through a link: only its identity shows that it lies inside the source.
// The user's files there are originals: none is replaced, and the user's
// own file of our temporary pattern is not removed.
TEST_F(Holds, ATargetThatIsPartOfASourceByIdentityKeepsItsOriginals)
{
    writeFile(source / "Pop/lied.mp3", "aus Pop");
    writeFile(source / "Rock/neu.mp3", "neu");
    writeFile(source / "Stick/lied.mp3", "original");
    writeFile(source / "Stick/.kalvorin-Ab3dE9xZ", "meins");
    writeFile(source / ".kalvorin-Zz9yX8wV", "auch meins");
    ASSERT_EQ(0, symlink((source / "Stick").c_str(), (target / "zum-Stick").c_str()));
    struct Case {
        const char* name;
        std::string boundFrom;  // empty: no bind mount
        std::string targetPath;
    } cases[] = {
        {"a folder of the source bound outside it", source / "Stick", target / "gebunden"},
        {"the whole source bound outside it", source.path(), target / "ganz"},
        {"a link to a folder of the source", "", target / "zum-Stick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BindMount> bound;
        if (!c.boundFrom.empty()) {
            bound.reset(new BindMount(c.boundFrom, c.targetPath));
            SKIP_UNLESS_MOUNTED(bound->failure());
        }
        view = RecordingView();
        view.target = c.targetPath;
        view.sources = {source.path()};
        view.numbering = false;
        runFill(view);

        EXPECT_TRUE(view.lastOutcome.end == FillEnd::finished) << endStatus(view.lastOutcome);
        EXPECT_EQ("original", readFile(source / "Stick/lied.mp3")) << "an original was replaced";
        EXPECT_EQ("aus Pop", readFile(source / "Pop/lied.mp3"));
        EXPECT_EQ("meins", readFile(source / "Stick/.kalvorin-Ab3dE9xZ")) << "the user's own file was removed";
        EXPECT_EQ("auch meins", readFile(source / ".kalvorin-Zz9yX8wV")) << "the user's own file was removed";
        for (const std::string& name : listDir(c.targetPath))
            EXPECT_TRUE(!isTemporaryName(name.c_str()) || name == ".kalvorin-Ab3dE9xZ"
                        || name == ".kalvorin-Zz9yX8wV") << "a temporary file of ours stayed: " << name;
        unlink((source / "Stick/neu.mp3").c_str());
    }
}

// A source whose medium goes in the middle of the run (lazily unmounted,
// like a network share that drops): its files can't be opened any more, and
// its line, the mount point itself or a folder on the medium, is gone or
// another folder now. The run ends "Quelle nicht erreichbar", naming the
// line, with the copies made before under their names.
TEST_F(Holds, ASourceUnmountedLazilyEndsTheRunNamingIt)
{
    struct Case {
        const char* name;
        const char* line;  // below the mount
        const char* reason;
    } cases[] = {
        {"the mount point itself, which still opens", "", "Datei oder Ordner nicht gefunden"},
        {"a folder on the medium", "/Musik", "Datei oder Ordner nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string share = source / (std::string("share") + (c.line[0] ? "-ordner" : ""));
        TmpfsMount mount(share, 1024);
        SKIP_UNLESS_MOUNTED(mount.failure());
        const std::string line = share + c.line;
        for (int i = 0; i < 6; ++i)
            writeFile(line + "/lied" + std::to_string(i) + ".mp3", patternContent(10000, i + 1));
        removeTree(target.path());
        makeDirs(target.path());
        g_fillSettings.groupMilliseconds = 0;
        view = RecordingView();
        view.target = target.path();
        view.sources = {line};
        view.onBreathe = [&share](int breath) {
            if (breath == 3) {
                ASSERT_EQ(0, umount2(share.c_str(), MNT_DETACH));
            }
        };
        runFill(view);

        EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + line + " (" + c.reason + ")" + kSourceHint,
                  endStatus(view.lastOutcome));
        std::vector<std::string> copies = listDir(target.path());
        EXPECT_EQ(2u, copies.size()) << "the copies of passes 0 and 1 stay";
        EXPECT_TRUE(dotNames(target.path()).empty());
        EXPECT_EQ(4, g_candidateCount) << "the pass that found the source gone keeps its entry";
        emptyCandidates();
    }
}

// What another process makes of a folder this one has taken: 0 when it
// could take it too, else the errno it was refused with.
int takenInAnotherProcess(const std::string& dir)
{
    pid_t child = fork();
    if (child == 0) {
        PlatformFolder folder;
        if (platformOpenFolder(dir.c_str(), &folder) != 0)
            _exit(100);
        _exit(platformTakeFolder(folder) == 0 ? 0 : errno);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One fill per folder: a folder held and taken by one fill is refused to
// another process (EBUSY), on the file systems a stick or a test brings,
// and taken again once the first has closed it.
TEST_F(Holds, AFolderTakenByOneFillIsRefusedToAnotherUntilClosed)
{
    struct Case {
        const char* name;
        const char* type;  // "" a folder of the test's own file system
    } cases[] = {
        {"the test's own file system", ""},
        {"tmpfs", "tmpfs"},
        {"exFAT through exfat-fuse", "exfat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const std::string dir = tmp / "stick";
        std::unique_ptr<TmpfsMount> tmpfs;
        makeDirs(dir);
        if (std::string(c.type) == "tmpfs") {
            tmpfs.reset(new TmpfsMount(dir, 256));
            SKIP_UNLESS_MOUNTED(tmpfs->failure());
        } else if (std::string(c.type) == "exfat") {
            SKIP_UNLESS_MOUNTED(mountExfat(dir, 8));
        }
        PlatformFolder folder;
        ASSERT_EQ(0, platformOpenFolder(dir.c_str(), &folder));
        EXPECT_EQ(0, platformTakeFolder(folder));
        EXPECT_EQ(EBUSY, takenInAnotherProcess(dir)) << "a second fill took the folder";
        platformCloseFolder(folder);
        EXPECT_EQ(0, takenInAnotherProcess(dir)) << "a closed folder stayed taken";
        if (std::string(c.type) == "exfat")
            unmountExfat(dir);
    }
}

// A source folder swapped for another of the same file names while the run
// holds its line (mv Musik Musik.alt; mv Anderes Musik): the files opened
// afterwards come from a folder the scan never saw. The line is checked at
// every commit and before "Fertig!": the copies waiting then get no name,
// those named before it stay and are the scanned folder's, and the run ends
// "Quelle nicht erreichbar", naming the line.
TEST_F(Holds, ASourceFolderSwappedDuringTheRunGivesNothingOfTheOtherFolderAName)
{
    struct Case {
        const char* name;
        int groupMs;          // 0: each copy committed at once
        const char* minimum;  // "100": every pass drains (the test's volume is never all free), no commit at all
        size_t copies;        // named before the swap
    } cases[] = {
        {"each copy committed at once", 0, "0", 3},
        {"one group for the whole run", 60000, "0", 0},
        {"no copy, found before Fertig", 0, "100", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(source.path());
        removeTree(target.path());
        makeDirs(target.path());
        for (int i = 0; i < 8; ++i) {
            std::string name = "/lied" + std::to_string(i) + ".mp3";
            writeFile(source / "Musik" + name, "Musik " + std::to_string(i));
            writeFile(source / "Anderes" + name, "Anderes " + std::to_string(i));
        }
        GroupInterval interval(c.groupMs);
        view = RecordingView();
        view.target = target.path();
        view.sources = {source / "Musik"};
        view.minimum = c.minimum;
        view.numbering = false;
        view.onPass = [this](int32_t pass) {
            if (pass != 3)
                return;
            ASSERT_EQ(0, rename((source / "Musik").c_str(), (source / "Musik.alt").c_str()));
            ASSERT_EQ(0, rename((source / "Anderes").c_str(), (source / "Musik").c_str()));
        };
        runFill(view);

        EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + source / "Musik" + kSourceHint, endStatus(view.lastOutcome));
        std::vector<std::string> copies = listDir(target.path());
        EXPECT_EQ(c.copies, copies.size());
        EXPECT_EQ((int32_t)c.copies, view.lastOutcome.copied);
        for (const std::string& name : copies)
            EXPECT_EQ(readFile(source / "Musik.alt/" + name), readFile(target / name)) << name;
        EXPECT_TRUE(dotNames(target.path()).empty());
        emptyCandidates();
    }
}

// A line that names nothing when the run begins (a share not mounted yet, a
// typo) ends the run before the scan, naming it: nothing is listed from the
// other lines, nothing copied.
TEST_F(Holds, ASourceLineThatNamesNothingEndsTheRunBeforeTheScan)
{
    writeFile(source / "Musik/lied.mp3", "lied");
    view.sources = {source / "Musik", source / "Netz/Musik"};
    runFill(view);

    EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + source / "Netz/Musik" + " (Datei oder Ordner nicht gefunden)" + kSourceHint,
              endStatus(view.lastOutcome));
    EXPECT_TRUE(view.callsStartingWith("pass ").empty());
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_TRUE(listDir(target.path()).empty());
}

} // namespace
