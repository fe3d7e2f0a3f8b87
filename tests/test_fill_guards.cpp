// test_fill_guards.cpp: what the user's machine can do to a fill between
// the scan and the copy: sources that turned into FIFOs, devices or pseudo
// files, a file nobody may read, a target medium that went away, temporary
// files left by a killed run, and a target typed without '/'.
#include "candidate_list.h"
#include "end_status.h"
#include "fill_target.h"
#include "held_fill.h"
#include "random_pick.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "test_files.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A source tree and a target folder, filled through a view without a window.
class FillGuard : public FillThroughView {
protected:
    void SetUp() override
    {
        FillThroughView::SetUp();
        seedPick(1);
    }
    void scan(int32_t expected)
    {
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        ASSERT_EQ(expected, g_candidateCount);
    }
    // The status the window would end the run with.
    static std::string endStatus(const FillOutcome& outcome)
    {
        char text[1024];
        formatEndStatus(outcome, text, sizeof text);
        return text;
    }
};

// Each source is a plain file at the scan and something else when its copy
// comes. None may hang the fill (a blocked open or read would hold it until
// the watchdog ends the test, seconds later), none may end it, and no copy
// grows past what the open file held.
TEST_F(FillGuard, SourcesThatChangedSinceTheScanAreTakenByWhatTheyAreNow)
{
    struct Case {
        const char* name;
        void (*replace)(const std::string& path);
        bool passedOver;
        const char* copied;  // the copy's content, when there is one
    } cases[] = {
        {"a FIFO with no writer", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, true, nullptr},
        {"a link to /dev/zero",
         [](const std::string& p) { EXPECT_EQ(0, symlink("/dev/zero", p.c_str())); }, true, nullptr},
        {"a link to a folder",
         [](const std::string& p) { EXPECT_EQ(0, symlink("/", p.c_str())); }, true, nullptr},
        {"a folder", [](const std::string& p) { EXPECT_EQ(0, mkdir(p.c_str(), 0755)); }, true, nullptr},
        // A pseudo file says it is empty and reads on: it is copied as what it says.
        {"a link to a pseudo file",
         [](const std::string& p) { EXPECT_EQ(0, symlink("/proc/self/status", p.c_str())); }, false, ""},
        {"a plain file grown since the scan",
         [](const std::string& p) { writeFile(p, "nachher länger"); }, false, "nachher länger"},
    };
    const int count = (int)(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < count; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), "vorher");
    // One more that stays as it was, and a FIFO held open by a writer.
    writeFile(source / "bleibt.mp3", "bleibt");
    writeFile(source / "fifo.mp3", "x");
    scan(count + 2);
    int expectedPassedOver = 1;
    for (int i = 0; i < count; ++i) {
        std::string path = source / ("lied" + std::to_string(i) + ".mp3");
        unlink(path.c_str());
        cases[i].replace(path);
        expectedPassedOver += cases[i].passedOver;
    }
    std::string fifo = source / "fifo.mp3";
    unlink(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_LE(0, writer);
    view.numbering = false;

    FillOutcome outcome;
    {
        Watchdog watchdog(5, "the fill of seven small files hung on one of them (an open or a read blocked)");
        outcome = fillHeld(view);
    }
    close(writer);
    close(reader);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end) << endStatus(outcome);
    EXPECT_EQ(expectedPassedOver, outcome.passedOver);
    EXPECT_EQ("bleibt", readFile(target / "bleibt.mp3"));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string copy = target / ("lied" + std::to_string(i) + ".mp3");
        EXPECT_EQ(cases[i].copied != nullptr, pathExists(copy));
        if (cases[i].copied && pathExists(copy)) {
            EXPECT_EQ(cases[i].copied, readFile(copy));
        }
    }
    EXPECT_TRUE(dotNames(target.path()).empty());
    // What is no plain file now is named so, not a read that failed.
    for (int i = 0; i <= count; ++i) {
        std::string path = i < count ? source / ("lied" + std::to_string(i) + ".mp3") : fifo;
        if (i < count && (!cases[i].passedOver || cases[i].copied))
            continue;
        SCOPED_TRACE(path);
        std::vector<std::string> said;
        for (const std::string& call : view.callsStartingWith("passed over "))
            if (call.size() > path.size() && call.compare(call.size() - path.size(), path.size(), path) == 0)
                said.push_back(call.substr(0, call.find(' ', 12)));
        EXPECT_EQ(std::vector<std::string>{"passed over notPlainFile"}, said);
    }
}

// A source file that vanished after the scan is passed over while its own
// source line is still there, whatever other line is gone: a gone line whose
// name begins like that of the file's own ("Musik" beside "Musik2") does not
// end the fill at that file. The file's own line gone ends it there, naming
// that line as it stands in the list. The other line gone ends the run at
// the commit, its copies made before named (a line that names nothing gave
// them before it went).
TEST_F(FillGuard, AVanishedFileEndsTheFillOnlyWhenItsOwnSourceLineIsGone)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // below source; the first lines come before Musik2
        const char* goneFolder;          // removed after the scan
        int32_t passedOver;
        const char* named;               // the line the ending names
        std::vector<std::string> copies;
    } cases[] = {
        {"another line gone whose name begins alike", {"Musik", "Musik2"}, "Musik", 1, "Musik", {"bleibt.mp3"}},
        {"the same, that line written with a '/' at the end", {"Musik/", "Musik2"}, "Musik", 1, "Musik/",
         {"bleibt.mp3"}},
        {"the file's own line gone", {"Musik", "Musik2"}, "Musik2", 0, "Musik2", {}},
        {"the file's own line, written with a '/' at the end, gone", {"Musik2/"}, "Musik2", 0, "Musik2/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(source.path());
        removeTree(target.path());
        makeDirs(target.path());
        writeFile(source / "Musik/anderes.mp3", "anderes");
        writeFile(source / "Musik2/weg.mp3", "weg");
        writeFile(source / "Musik2/bleibt.mp3", "bleibt");
        emptyCandidates();
        ASSERT_EQ(0, scanSource((source / "Musik2").c_str()));
        view = RecordingView();
        view.target = target.path();
        for (const std::string& line : c.lines)
            view.sources.push_back(source / line);
        view.numbering = false;
        // Gone once the fill holds the lines as scanned, before pass 0 copies.
        view.onBreathe = [&](int breath) {
            if (breath != 0)
                return;
            removeTree(source / c.goneFolder);
            unlink((source / "Musik2/weg.mp3").c_str());
        };

        FillOutcome outcome = fillHeld(view);

        EXPECT_EQ((int)FillEnd::sourceGone, (int)outcome.end) << endStatus(outcome);
        EXPECT_EQ(c.passedOver, outcome.passedOver);
        EXPECT_EQ(source / c.named, outcome.path);
        EXPECT_EQ(c.copies, listDir(target.path()));
        EXPECT_TRUE(dotNames(target.path()).empty());
    }
}

// Where the test runs as root, the fill runs in a child that has become
// nobody; otherwise in a child of the user's own.
enum ChildEnd { kChildFilled = 0, kChildCannotDrop = 10, kChildReadsAnyway = 11, kChildCannotReach = 12 };

TEST_F(FillGuard, AFileNobodyMayReadIsPassedOverAndCounted)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        writeFile(source / name, std::string("inhalt ") + name);
    ASSERT_EQ(0, chmod((source / "b.mp3").c_str(), 0));
    // nobody must reach the trees the temporary directories hold.
    chmod(source.path().c_str(), 0755);
    chmod(target.path().c_str(), 0777);
    scan(3);
    struct passwd* nobody = getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 0;
    gid_t gid = nobody ? nobody->pw_gid : 0;
    int channel[2];
    ASSERT_EQ(0, pipe(channel));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (!nobody || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(kChildCannotDrop);
        if (access((source / "a.mp3").c_str(), R_OK) != 0 || access(target.path().c_str(), W_OK) != 0)
            _exit(kChildCannotReach);
        if (access((source / "b.mp3").c_str(), R_OK) == 0)
            _exit(kChildReadsAnyway);
        Watchdog watchdog(5, "the fill of three small files as nobody hung");
        FillOutcome outcome = fillHeld(view);
        _exit(write(channel[1], &outcome, sizeof outcome) == (ssize_t)sizeof outcome ? kChildFilled : 1);
    }
    close(channel[1]);
    FillOutcome outcome = {};
    ssize_t got = read(channel[0], &outcome, sizeof outcome);
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "the fill in the child did not end by itself";
    if (WEXITSTATUS(status) == kChildCannotDrop)
        SKIP_OR_FAIL_IN_CI("cannot become nobody here");
    if (WEXITSTATUS(status) == kChildCannotReach)
        SKIP_OR_FAIL_IN_CI("the test's folders lie where the unprivileged user can't reach them");
    if (WEXITSTATUS(status) == kChildReadsAnyway)
        SKIP_OR_FAIL_IN_CI("this user reads a file of mode 000 (a capability): nothing to show");
    ASSERT_EQ(kChildFilled, WEXITSTATUS(status));
    ASSERT_EQ((ssize_t)sizeof outcome, got);

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end) << endStatus(outcome);
    EXPECT_EQ(1, outcome.passedOver);
    std::vector<std::string> copies = listDir(target.path());
    ASSERT_EQ(2u, copies.size());
    for (const std::string& copy : copies)
        EXPECT_EQ("inhalt " + copy.substr(5), readFile(target / copy));
}

// umount -l of the stick in the middle of the fill leaves its mount point
// behind, a plain folder on the disk below: the fill ends there, names the
// target, and writes nothing into that folder.
TEST_F(FillGuard, ATargetUnmountedMidFillEndsItAndNothingLandsBehind)
{
    std::string stick = target / "stick";
    TmpfsMount mount(stick, 1024);
    SKIP_UNLESS_MOUNTED(mount.failure());
    for (int i = 0; i < 6; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), patternContent(20000, i + 1));
    scan(6);
    view.target = stick;
    view.onBreathe = [&stick](int breath) {
        if (breath == 2) {
            ASSERT_EQ(0, umount2(stick.c_str(), MNT_DETACH));
        }
    };

    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ((int)FillEnd::targetGone, (int)outcome.end);
    EXPECT_EQ("Fehler: Zielmedium nicht mehr da: " + stick + kGoneHint, endStatus(outcome));
    EXPECT_TRUE(listDir(stick).empty()) << "a copy landed on the disk below the mount point";
    EXPECT_EQ(3u, view.callsStartingWith("copying ").size()) << "passes 0 and 1 copied, pass 2 found it gone";
    EXPECT_EQ(4, g_candidateCount) << "the pass that found it gone keeps its entry";
}

// Left-overs go only by exactly our pattern, only as plain files, only
// directly in the target, and never where the target lies in a source.
TEST_F(FillGuard, LeftOverTemporaryFilesGoAndNothingElse)
{
    const std::vector<std::string> stays = {
        ".eigenes", ".kalvorin-Ab3dE9x", ".kalvorin-Ab3dE9xZ1", ".kalvorin-Ab3d_9xZ",
        ".Kalvorin-Ab3dE9xZ", "kalvorin-Ab3dE9xZ", ".kalvorin-Ab3dE9xZ.mp3"};
    struct Case {
        const char* name;
        bool targetInSource;
    } cases[] = {{"target outside the sources", false}, {"target inside a source", true}};
    writeFile(source / "lied.mp3", "lied");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = c.targetInSource ? source / "stick" : target / "stick";
        removeTree(dir);
        for (const std::string& name : stays)
            writeFile(dir + "/" + name, "meins");
        writeFile(dir + "/.kalvorin-Ab3dE9xZ", "halb");
        writeFile(dir + "/.kalvorin-0000zzzz", "");
        writeFile(dir + "/Sub/.kalvorin-Ab3dE9xZ", "tiefer");
        makeDirs(dir + "/.kalvorin-Ordner12");
        writeFile(target / "aussen.mp3", "aussen");
        ASSERT_EQ(0, symlink((target / "aussen.mp3").c_str(), (dir + "/.kalvorin-Verweis1").c_str()));
        emptyCandidates();
        ASSERT_EQ(0, scanSource(source.path().c_str()));
        view.target = dir;
        view.numbering = false;

        FillOutcome outcome = fillHeld(view);

        EXPECT_NE((int)FillEnd::targetGone, (int)outcome.end);
        std::vector<std::string> expected = stays;
        expected.insert(expected.end(), {".kalvorin-Ordner12", ".kalvorin-Verweis1", "Sub"});
        if (c.targetInSource)
            expected.insert(expected.end(), {".kalvorin-0000zzzz", ".kalvorin-Ab3dE9xZ"});
        std::vector<std::string> names;
        for (const std::string& name : listDir(dir))
            if (name.find("lied.mp3") == std::string::npos)
                names.push_back(name);
        EXPECT_EQ(sorted(expected), names);
        EXPECT_EQ("tiefer", readFile(dir + "/Sub/.kalvorin-Ab3dE9xZ"));
        EXPECT_EQ("aussen", readFile(target / "aussen.mp3"));
        for (const std::string& name : stays)
            EXPECT_EQ("meins", readFile(dir + "/" + name)) << name;
    }
}

// In a shared folder with the sticky bit (as /tmp) a left-over of our
// pattern that another user owns is not ours: it stays, though the fill
// runs as root here and could remove it; one of the fill's own user goes.
TEST_F(FillGuard, ALeftOverOfAnotherUserStays)
{
    if (geteuid() != 0)
        SKIP_OR_FAIL_IN_CI("a file of another owner needs root");
    writeFile(source / "lied.mp3", "lied");
    const std::string dir = target / "geteilt";
    makeDirs(dir);
    ASSERT_EQ(0, chmod(dir.c_str(), 01777));
    writeFile(dir + "/.kalvorin-ABCDEFGH", "eines anderen");
    ASSERT_EQ(0, chown((dir + "/.kalvorin-ABCDEFGH").c_str(), 4242, 4242));
    writeFile(dir + "/.kalvorin-Unser001", "liegen geblieben");
    emptyCandidates();
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    view.target = dir;
    view.numbering = false;

    FillOutcome outcome = fillHeld(view);

    EXPECT_EQ(1, outcome.copied);
    EXPECT_EQ((std::vector<std::string>{".kalvorin-ABCDEFGH", "lied.mp3"}), listDir(dir));
    EXPECT_EQ("eines anderen", readFile(dir + "/.kalvorin-ABCDEFGH"));
}

// A target typed without a leading '/' names a folder below the working
// directory: the gauge measures that folder's volume and the fill keeps the
// minimum there, as it would for the same folder spelled in full.
TEST_F(FillGuard, ARelativeTargetIsMeasuredWhereItLies)
{
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    TmpfsMount mount(target / "stick", 1024);
    SKIP_UNLESS_MOUNTED(mount.failure());
    // 128 KiB is 12.5 % of the stick: measured 100, 87, 75, then 62, where
    // the next file would leave less than 50 %; the rest is left for room.
    for (int i = 0; i < 8; ++i)
        writeFile(source / ("lied" + std::to_string(i) + ".mp3"), patternContent(128 * 1024, i + 1));
    scan(8);
    ASSERT_EQ(0, chdir(target.path().c_str()));
    view.target = "stick";
    view.minimum = "50";

    FillOutcome outcome = fillHeld(view);
    ASSERT_EQ(0, chdir(old));

    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(5, outcome.leftForRoom);
    std::vector<std::string> copying = view.callsStartingWith("copying ");
    ASSERT_EQ(8u, copying.size());
    const char* shown[] = {" free 100% ", " free 87% ", " free 75% ", " free 62% "};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NE(std::string::npos, copying[k].find(shown[k])) << copying[k];
    EXPECT_EQ(3u, listDir(target / "stick").size());
}

} // namespace
