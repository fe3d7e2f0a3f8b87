// test_scan_source.cpp: the walk over real fixture trees, in the platform's listing order.
#include "big_tree.h"
#include "candidate_list.h"
#include "fill_model.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The paths on the list from the head, checking the count on the way.
std::vector<std::string> candidates()
{
    std::vector<std::string> paths = candidatePaths();
    EXPECT_EQ((size_t)g_candidateCount, paths.size()) << "count differs from the entries";
    return paths;
}

// root + "/" + each relative path
std::vector<std::string> under(const std::string& root, const std::vector<std::string>& rels)
{
    std::vector<std::string> paths;
    for (const std::string& r : rels)
        paths.push_back(root + "/" + r);
    return paths;
}

int scan(const std::string& dir)
{
    return scanSource(dir.c_str());
}

void makeLink(const std::string& target, const std::string& link)
{
    if (symlink(target.c_str(), link.c_str()) != 0)
        ADD_FAILURE() << "symlink " << link << " -> " << target << ": " << strerror(errno);
}

void makeFifo(const std::string& path)
{
    if (mkfifo(path.c_str(), 0644) != 0)
        ADD_FAILURE() << "mkfifo " << path << ": " << strerror(errno);
}

void makeSocket(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path) << "socket path too long: " << path;
    strcpy(addr.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0) << strerror(errno);
    EXPECT_EQ(0, bind(fd, (sockaddr*)&addr, sizeof addr)) << path << ": " << strerror(errno);
    close(fd);
}

class ScanSource : public ::testing::Test {
protected:
    void SetUp() override { emptyCandidates(); }
    void TearDown() override
    {
        emptyCandidates();
        g_abortRequested = 0;
    }
    TempDir tmp;
};

// The file a path leads to, links resolved.
std::string realPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    std::string result = real ? real : "";
    free(real);
    return result;
}

// A walk still going after this long has gone where it must not (into a
// pseudo file system, round a link bomb): an abort asked at its next breath
// stops it, so that it fails its test within seconds, not at a timeout.
const double kWalkWatchdogSeconds = 2.0;

// Scans dir with a view whose breaths stop the walk once the watchdog's
// seconds are up; *stopped says whether it had to.
int scanWatched(const std::string& dir, bool* stopped, double seconds = kWalkWatchdogSeconds)
{
    RecordingView view;
    view.abortAfterSeconds(seconds);
    ScanContext context;
    context.view = &view;
    int result = scanSource(dir.c_str(), &context);
    g_abortRequested = 0;
    *stopped = view.watchdogFired;
    return result;
}

// A sub-directory met in the middle of a listing: its whole sub-tree stands
// between the files listed before it and those listed after it.
TEST_F(ScanSource, WalksDepthFirstInListingOrder)
{
    const std::string root = tmp.path();
    for (const char* f : {"a1.mp3", "a2.mp3", "a3.mp3"})
        writeFile(tmp / f, f);
    writeFile(tmp / "Pop/x.mp3", "x");
    writeFile(tmp / "Pop/.sync", "s");
    writeFile(tmp / "Pop/Neu/z.mp3", "z");
    writeFile(tmp / "Pop/y.mp3", "y");
    writeFile(tmp / ".bilder/t.jpg", "t");
    for (const char* f : {"b1.mp3", "b2.mp3", "b3.mp3"})
        writeFile(tmp / f, f);
    // Where the listing is hashed, more files push Pop off the edges.
    auto popIsInside = [&] {
        std::vector<std::string> names = listDirUnsorted(root);
        names.erase(std::remove(names.begin(), names.end(), ".bilder"), names.end());
        auto it = std::find(names.begin(), names.end(), "Pop");
        return it != names.begin() && it + 1 != names.end();
    };
    std::vector<std::string> files = {"a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "b2.mp3",
                                      "b3.mp3", "Pop/x.mp3", "Pop/y.mp3", "Pop/Neu/z.mp3"};
    for (int i = 0; i < 40 && !popIsInside(); ++i) {
        std::string extra = "extra" + std::to_string(i) + ".mp3";
        writeFile(tmp / extra, extra);
        files.push_back(extra);
    }
    ASSERT_TRUE(popIsInside()) << "could not place Pop in the middle of the listing";

    const std::set<std::string> dirs = {"Pop", "Pop/Neu"};
    std::vector<std::string> expected;
    std::function<void(const std::string&)> expect = [&](const std::string& rel) {
        for (const std::string& name : listDirUnsorted(rel.empty() ? root : root + "/" + rel)) {
            std::string child = rel.empty() ? name : rel + "/" + name;
            if (name[0] == '.')
                continue;
            if (dirs.count(child))
                expect(child);
            else
                expected.push_back(root + "/" + child);
        }
    };
    expect("");
    ASSERT_EQ(sorted(under(root, files)), sorted(expected)) << "fixture and listing disagree";

    EXPECT_EQ(0, scan(root));
    EXPECT_EQ(expected, candidates()) << "not depth first in listing order";
}

TEST_F(ScanSource, SkipsDotNamesAndNeverEntersDotDirectories)
{
    const std::string root = tmp.path();
    for (const char* f : {".git/config", ".git/HEAD", ".git/objects/ab/cdef01", ".hidden",
                          "..x", "..dir/inside.mp3", "Pop/.sync", "Pop/.leer/versteckt.mp3"})
        writeFile(tmp / f, "dot");
    for (const char* f : {"keep.mp3", "Pop/song.mp3", "dir.with.dots/a.mp3", "endet.mit.",
                          "x.hidden"})
        writeFile(tmp / f, "keep");
    makeLink(tmp / "Pop", tmp / ".verweis");

    EXPECT_EQ(0, scan(root));
    std::vector<std::string> got = candidates();
    EXPECT_EQ(sorted(under(root, {"keep.mp3", "Pop/song.mp3", "dir.with.dots/a.mp3",
                                  "endet.mit.", "x.hidden"})),
              sorted(got));
    for (const std::string& p : got) {
        size_t slash = p.rfind('/');
        ASSERT_NE(std::string::npos, slash) << p;
        EXPECT_NE('.', p[slash + 1]) << "a dot-name became a candidate: " << p;
        EXPECT_EQ(std::string::npos, p.find("/.", root.size()))
            << "walked into a dot-directory: " << p;
    }
}

// Names are bytes: nothing is converted, rewritten or dropped for its bytes.
TEST_F(ScanSource, KeepsZeroLengthFilesAndNamesByteExact)
{
    const std::string root = tmp.path();
    const std::vector<std::string> names = {
        "leer.mp3",             // written empty below
        "caf\xe9.mp3",          // Latin-1, not valid UTF-8
        "\xff\xfe\x80.mp3",     // bytes no UTF-8 text has
        "Gr\xc3\xbc\xc3\x9f" "e.mp3", // UTF-8 umlauts
        "a\\b.mp3",             // a backslash is a plain byte here
        "mit Leerzeichen.mp3",
        "frage?.mp3",
        "doppel:punkt.mp3",
        "ohne_endung",
    };
    for (const std::string& n : names)
        writeFile(tmp / n, n == "leer.mp3" ? "" : "data");
    writeFile(tmp / "sub\xe9/lied.mp3", "data");

    EXPECT_EQ(0, scan(root));
    std::vector<std::string> expected = under(root, names);
    expected.push_back(root + "/sub\xe9/lied.mp3");
    EXPECT_EQ(sorted(expected), sorted(candidates()));
}

TEST_F(ScanSource, WhatCannotBeListedGivesMinusOneAndAppendsNothing)
{
    writeFile(tmp / "datei.mp3", "x");
    makeFifo(tmp / "fifo");
    makeLink(tmp / "datei.mp3", tmp / "zur-datei");
    makeLink(tmp / "fehlt", tmp / "ins-leere");
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"a regular file", tmp / "datei.mp3"},
        {"a missing path", tmp / "fehlt"},
        {"the empty path", ""},
        {"a FIFO", tmp / "fifo"},
        {"a link to a file", tmp / "zur-datei"},
        {"a dangling link", tmp / "ins-leere"},
        {"below a file", tmp / "datei.mp3/unter"},
    };
    for (const Case& c : cases) {
        emptyCandidates();
        ASSERT_EQ(0, appendCandidate("D:/vorher.mp3"));
        EXPECT_EQ(-1, scan(c.path)) << c.name;
        EXPECT_EQ(std::vector<std::string>{"D:/vorher.mp3"}, candidates())
            << c.name << ": the list changed";
    }
}

TEST_F(ScanSource, DirectoryWithoutCandidatesGivesZeroAndAppendsNothing)
{
    makeDirs(tmp / "leer");
    writeFile(tmp / "nur-punkte/.hidden", "x");
    writeFile(tmp / "nur-punkte/.git/config", "x");
    makeDirs(tmp / "nur-ordner/a/b/c");
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"an empty directory", tmp / "leer"},
        {"only dot-names", tmp / "nur-punkte"},
        {"only empty sub-directories", tmp / "nur-ordner"},
    };
    for (const Case& c : cases) {
        emptyCandidates();
        EXPECT_EQ(0, scan(c.path)) << c.name;
        EXPECT_TRUE(candidates().empty()) << c.name;
    }
}

TEST_F(ScanSource, SameSourceTwiceAppendsEveryFileTwice)
{
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "Pop/b.mp3", "b");
    writeFile(tmp / "Pop/c.mp3", "c");
    writeFile(tmp / "d.mp3", "d");

    ASSERT_EQ(0, scan(tmp.path()));
    std::vector<std::string> once = candidates();
    ASSERT_EQ(4u, once.size());
    ASSERT_EQ(0, scan(tmp.path()));
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(twice, candidates()) << "the second scan must repeat the first";

    // A source inside another contributes its files a second time as well.
    ASSERT_EQ(0, scan(tmp / "Pop"));
    EXPECT_EQ(10, g_candidateCount);
}

// Runs checks as an ordinary user: root reads any directory whatever its
// mode. As root they run in a child that has become nobody; its failures
// stay in the child, so it exits 1 on any and the parent fails on that.
void runUnprivileged(const std::function<void()>& checks)
{
    if (geteuid() != 0) {
        checks();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nullptr, nobody) << "no user nobody to run as";
    uid_t uid = nobody->pw_uid;
    gid_t gid = nobody->pw_gid;
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_NE(-1, child) << "fork: " << strerror(errno);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
            fprintf(stderr, "cannot become nobody: %s\n", strerror(errno));
            _exit(2);
        }
        checks();
        fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0)) << strerror(errno);
    ASSERT_TRUE(WIFEXITED(status)) << "the child running as nobody died of signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the checks run as nobody failed (see above)";
}

TEST_F(ScanSource, UnreadableDirectoriesContributeNothing)
{
    // nobody works in the fixture's directory; /tmp and $TMPDIR let anyone through.
    ASSERT_EQ(0, chmod(tmp.path().c_str(), 0777));
    runUnprivileged([this] {
        ASSERT_EQ(0, access(tmp.path().c_str(), W_OK | X_OK))
            << tmp.path() << " is out of reach: " << strerror(errno);
        writeFile(tmp / "a.mp3", "a");
        writeFile(tmp / "gesperrt/f.mp3", "f");
        writeFile(tmp / "nur-lesen/g.mp3", "g"); // names readable, status of entries not
        writeFile(tmp / "z.mp3", "z");
        ASSERT_EQ(0, chmod((tmp / "gesperrt").c_str(), 0));
        ASSERT_EQ(0, chmod((tmp / "nur-lesen").c_str(), 0400));

        EXPECT_EQ(-1, scan(tmp / "gesperrt"));
        EXPECT_TRUE(candidates().empty()) << "mode 000 as the source";
        EXPECT_EQ(0, scan(tmp / "nur-lesen"));
        EXPECT_TRUE(candidates().empty()) << "mode 0400 as the source";
        EXPECT_EQ(0, scan(tmp.path()));
        EXPECT_EQ(sorted(under(tmp.path(), {"a.mp3", "z.mp3"})), sorted(candidates()))
            << "siblings of unreadable directories must still be walked";
    });
}

TEST_F(ScanSource, PassesOverEntriesOfOtherKinds)
{
    writeFile(tmp / "a.mp3", "a");
    makeFifo(tmp / "fifo");
    makeSocket(tmp / "sock");
    makeLink("/dev/null", tmp / "geraet");
    makeLink(tmp / "fehlt", tmp / "ins-leere");
    makeLink("schleife", tmp / "schleife"); // stat fails with ELOOP
    writeFile(tmp / "z.mp3", "z");

    EXPECT_EQ(0, scan(tmp.path()));
    EXPECT_EQ(sorted(under(tmp.path(), {"a.mp3", "z.mp3"})), sorted(candidates()));
}

// A link is a candidate under its own name; a linked directory is walked
// under the link's path.
TEST_F(ScanSource, FollowsLinksToFilesAndDirectories)
{
    TempDir outside;
    writeFile(outside / "o.mp3", "o");
    writeFile(outside / "sub/p.mp3", "p");
    writeFile(tmp / "echt.mp3", "e");
    writeFile(tmp / "Pop/q.mp3", "q");
    makeLink(outside / "o.mp3", tmp / "zur-datei.mp3");
    makeLink("echt.mp3", tmp / "relativ.mp3");
    makeLink(outside.path(), tmp / "aussen");
    makeLink("Pop", tmp / "Pop-auch"); // the same folder again: entered once only

    // Pop is walked under the name the listing gives first.
    std::vector<std::string> names = listDirUnsorted(tmp.path());
    auto pop = std::find(names.begin(), names.end(), "Pop");
    auto popToo = std::find(names.begin(), names.end(), "Pop-auch");
    ASSERT_TRUE(pop != names.end() && popToo != names.end());
    const char* popFile = pop < popToo ? "Pop/q.mp3" : "Pop-auch/q.mp3";

    EXPECT_EQ(0, scan(tmp.path()));
    EXPECT_EQ(sorted(under(tmp.path(), {"echt.mp3", popFile, "zur-datei.mp3", "relativ.mp3",
                                        "aussen/o.mp3", "aussen/sub/p.mp3"})),
              sorted(candidates()));
}

// Links that lead back to a directory being walked: the walk ends, and no
// path stands on the list twice. One loop per row, so that a walk that
// misses one still ends (at the path limit) and fails here quickly.
TEST_F(ScanSource, LinksBackToAnAncestorEndWithoutDuplicates)
{
    struct Link {
        const char* at;
        const char* to; // "@" stands for the fixture root
    };
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<Link> links;
        const char* source;
        std::vector<const char*> expected;
    } cases[] = {
        {"to itself", {"src/f.mp3"}, {{"src/selbst", "."}}, "src", {"src/f.mp3"}},
        {"to the parent",
         {"src/f.mp3", "src/a/g.mp3"},
         {{"src/a/zurueck", ".."}},
         "src",
         {"src/f.mp3", "src/a/g.mp3"}},
        {"absolute, to the source",
         {"src/f.mp3", "src/a/b/h.mp3"},
         {{"src/a/b/oben", "@/src"}},
         "src",
         {"src/f.mp3", "src/a/b/h.mp3"}},
        {"up above the source",
         {"src/sub/s.mp3", "nachbar/n.mp3"},
         {{"src/sub/hoch", "../.."}},
         "src",
         {"src/sub/s.mp3", "src/sub/hoch/nachbar/n.mp3"}},
    };
    for (const Case& c : cases) {
        TempDir root;
        for (const char* f : c.files)
            writeFile(root / f, f);
        for (const Link& l : c.links) {
            std::string to = l.to[0] == '@' ? root.path() + (l.to + 1) : l.to;
            makeLink(to, root / l.at);
        }
        emptyCandidates();
        EXPECT_EQ(0, scan(root / c.source)) << c.name;
        std::vector<std::string> got = candidates();
        std::vector<std::string> expected;
        for (const char* e : c.expected)
            expected.push_back(root / e);
        EXPECT_EQ(sorted(expected), sorted(got)) << c.name;
        EXPECT_EQ(got.size(), std::set<std::string>(got.begin(), got.end()).size())
            << c.name << ": a path stands on the list twice";
    }
}

// Builds dir names below base until the path is exactly length bytes long.
std::string dirOfLength(const std::string& base, size_t length)
{
    std::string path = base;
    while (path.size() < length) {
        size_t segment = std::min<size_t>(200, length - path.size() - 1);
        if (length - path.size() - 1 - segment == 1) // leave no lone '/' at the end
            --segment;
        path += "/" + std::string(segment, 'd');
    }
    makeDirs(path);
    return path;
}

// A path over 259 bytes is left out whole, never cut into a shorter one;
// the walk goes on with its siblings. What is left out counts as passed
// over only where it would have been listed: a file, or a folder (once,
// for all it holds); an entry of any other kind is no candidate at any
// length, so a FIFO or a dangling link counts for nothing.
TEST_F(ScanSource, LeavesOutPathsLongerThan259Bytes)
{
    const std::string root = tmp.path();
    ASSERT_LT(root.size(), 200u) << "temporary directory path too long for this fixture";
    const std::string fits(259 - root.size() - 1, 'f');
    writeFile(tmp / fits, "259 bytes");
    writeFile(tmp / (fits + "g"), "260 bytes");
    writeFile(tmp / "kurz.mp3", "short");

    const std::string deep = dirOfLength(tmp / "tief", 257);
    ASSERT_EQ(257u, deep.size());
    writeFile(deep + "/a", "259 bytes");
    const std::string deeper = dirOfLength(tmp / "tiefer", 258);
    writeFile(deeper + "/a", "260 bytes");
    writeFile(deeper + "/" + std::string(200, 'x') + "/b", "far over");
    writeFile(tmp / "anderswo/ziel.mp3", "z");
    // Entries of deep at 260 bytes and more, each of its own kind.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool counted;
    } cases[] = {
        {"bb", [](const std::string& p) { writeFile(p, "260 bytes"); }, true},
        {"ccc", [](const std::string& p) { writeFile(p, "261 bytes"); }, true},
        {"fi", [](const std::string& p) { makeFifo(p); }, false},
        {"dl", [](const std::string& p) { makeLink("fehlt", p); }, false},
        {"lf", [this](const std::string& p) { makeLink(tmp / "anderswo/ziel.mp3", p); }, true},
        {"ld", [this](const std::string& p) { makeLink(tmp / "anderswo", p); }, true},
    };
    // fits + "g", deeper's file, and the folder of 200 x's whose own path
    // is too long.
    int32_t counted = 3;
    for (const Case& c : cases) {
        c.make(deep + "/" + c.name);
        counted += c.counted;
    }

    ScanContext context;
    EXPECT_EQ(0, scanSource(root.c_str(), &context));
    std::vector<std::string> got = candidates();
    EXPECT_EQ(sorted({root + "/" + fits, root + "/kurz.mp3", deep + "/a", root + "/anderswo/ziel.mp3"}),
              sorted(got));
    for (const std::string& p : got)
        EXPECT_LE(p.size(), 259u) << p;
    EXPECT_EQ(counted, context.tooLong)
        << "files and folders left out are counted, entries of other kinds are not";
}

// Restores the working directory when the test leaves.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir)
    {
        if (!getcwd(saved_, sizeof saved_))
            ADD_FAILURE() << "getcwd: " << strerror(errno);
        if (chdir(dir.c_str()) != 0)
            ADD_FAILURE() << "chdir " << dir << ": " << strerror(errno);
    }
    ~InDirectory()
    {
        if (chdir(saved_) != 0)
            ADD_FAILURE() << "chdir back: " << strerror(errno);
    }

private:
    char saved_[4096] = {};
};

// A bare drive such as D: is a relative directory name here; the line's text
// goes to the listing unchanged and every path is built from it.
TEST_F(ScanSource, UsesRelativeSourceTextUnchanged)
{
    writeFile(tmp / "D:/lied.mp3", "l");
    writeFile(tmp / "D:/Pop/x.mp3", "x");
    writeFile(tmp / "Musik/a.mp3", "a");
    InDirectory here(tmp.path());
    struct Case {
        const char* source;
        std::vector<std::string> expected;
    } cases[] = {
        {"D:", {"D:/Pop/x.mp3", "D:/lied.mp3"}},
        {"Musik", {"Musik/a.mp3"}},
        {"./Musik", {"./Musik/a.mp3"}},
    };
    for (const Case& c : cases) {
        emptyCandidates();
        EXPECT_EQ(0, scan(c.source)) << c.source;
        EXPECT_EQ(c.expected, sorted(candidates())) << c.source;
    }
}

// The folder a link leads to is entered once within one walk; a second
// source line is a walk of its own and gives its files again.
TEST_F(ScanSource, AFolderReachedTwiceIsEnteredOncePerSourceLine)
{
    TempDir outside;
    writeFile(outside / "o.mp3", "o");
    writeFile(tmp / "Musik/m.mp3", "m");
    makeLink(outside.path(), tmp / "Musik/eins");
    makeLink(outside.path(), tmp / "Musik/zwei");
    makeLink(tmp / "Musik", tmp / "auch-Musik");

    EXPECT_EQ(0, scan(tmp.path()));
    std::vector<std::string> got = candidates();
    EXPECT_EQ(2u, got.size()) << "m.mp3 and o.mp3, each once";
    std::set<std::string> files;
    for (const std::string& p : got)
        files.insert(realPath(p));
    EXPECT_EQ((std::set<std::string>{realPath(outside / "o.mp3"), realPath(tmp / "Musik/m.mp3")}),
              files);

    ASSERT_EQ(0, scan(tmp / "Musik"));
    EXPECT_EQ(4, g_candidateCount) << "the second line gives its two files again";
}

// The path of the first regular file below dir, found with our own walk
// (links not followed); "" when there is none.
std::string firstRegularFile(const std::string& dir)
{
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return "";
    std::string found;
    std::vector<std::string> folders;
    while (struct dirent* e = readdir(listing)) {
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (e->d_name[0] == '.' || lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            found = path;
            break;
        }
        if (S_ISDIR(st.st_mode))
            folders.push_back(path);
    }
    closedir(listing);
    for (size_t i = 0; found.empty() && i < folders.size() && i < 8; ++i)
        found = firstRegularFile(folders[i]);
    return found;
}

// Folders of pseudo file systems are never entered, wherever a link puts
// them or a source line names them, and a file of one reached through a
// link is no candidate either. The kernel's own /proc and /sys are reached
// by links; the others are fresh instances mounted for the row, most of
// them holding regular files (a type dropped from the program's list then
// gives candidates). A walk that enters /proc or /sys is stopped by the
// watchdog within seconds.
TEST_F(ScanSource, NeverEntersPseudoFileSystems)
{
    struct Case {
        const char* name;
        std::string linkTo;   // an existing folder of one, reached by a link
        const char* type;     // else the type of a fresh instance mounted in the tree
        const char* options;
        const char* fileToMake;  // a regular file made in the fresh instance, or null
    } cases[] = {
        {"proc", "/proc", nullptr, nullptr, nullptr},
        {"a process's own folder", "/proc/self", nullptr, nullptr, nullptr},
        {"sysfs", "/sys", nullptr, nullptr, nullptr},
        {"a folder inside sysfs", "/sys/kernel", nullptr, nullptr, nullptr},
        {"the terminals of /dev/pts", "/dev/pts", nullptr, nullptr, nullptr},
        // devpts holds device nodes only: this row shows nothing either way.
        {"devpts", "", "devpts", "newinstance", nullptr},
        {"cgroup v2", "", "cgroup2", "", nullptr},
        {"cgroup v1", "", "cgroup", "none,name=kalvorin", nullptr},
        {"debugfs", "", "debugfs", "", nullptr},
        {"tracefs", "", "tracefs", "", nullptr},
        {"securityfs", "", "securityfs", "", nullptr},
        {"bpf", "", "bpf", "", nullptr},
        {"binfmt_misc", "", "binfmt_misc", "", nullptr},
        {"hugetlbfs", "", "hugetlbfs", "", "lied.mp3"},
        {"mqueue", "", "mqueue", "", nullptr},
        {"pstore", "", "pstore", "", nullptr},
        {"fusectl", "", "fusectl", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        writeFile(root / "lied.mp3", "l");
        std::string inside = root / "zugang";
        if (c.type) {
            if (!kernelHasFileSystem(c.type)) {
                printf("note: this kernel has no %s\n", c.type);
                continue;
            }
            makeDirs(inside);
            SKIP_UNLESS_MOUNTED(mountFileSystem(inside, c.type, c.options));
            if (c.fileToMake)
                writeFile(inside + "/" + c.fileToMake, "x");
        } else {
            makeLink(c.linkTo, inside);
        }
        std::string file = firstRegularFile(inside);
        if (!file.empty())
            makeLink(file, root / "datei.mp3");

        emptyCandidates();
        bool stopped = false;
        EXPECT_EQ(0, scanWatched(root.path(), &stopped));
        EXPECT_FALSE(stopped) << "the walk was still going after " << kWalkWatchdogSeconds << " s";
        std::vector<std::string> got = candidates();
        EXPECT_EQ(under(root.path(), {"lied.mp3"}), std::vector<std::string>(got.begin(), got.begin() + std::min<size_t>(got.size(), 3)))
            << got.size() << " candidates (the first three shown): " << c.name
            << " was entered (a file found there: " << (file.empty() ? "none" : file) << ")";

        // The pseudo file system as a source line of its own lists nothing.
        emptyCandidates();
        EXPECT_EQ(0, scanWatched(inside, &stopped));
        EXPECT_FALSE(stopped) << "the walk was still going after " << kWalkWatchdogSeconds << " s";
        got = candidates();
        EXPECT_TRUE(got.empty()) << "as the source line: " << got.size() << " candidates, the first "
                                 << (got.empty() ? "" : got[0]);
        if (c.type)
            umount2(inside.c_str(), MNT_DETACH);
    }
}

// A stick is often a tmpfs in tests and a FAT medium in life: a real file
// system mounted inside a source is walked like any other folder.
TEST_F(ScanSource, WalksAFileSystemMountedInsideTheSource)
{
    writeFile(tmp / "oben.mp3", "o");
    TmpfsMount mounted(tmp / "karte", 256);
    SKIP_UNLESS_MOUNTED(mounted.failure());
    writeFile(tmp / "karte/auf-der-karte.mp3", "k");
    writeFile(tmp / "karte/Ordner/tief.mp3", "t");
    EXPECT_EQ(0, scan(tmp.path()));
    EXPECT_EQ(sorted(under(tmp.path(), {"oben.mp3", "karte/auf-der-karte.mp3", "karte/Ordner/tief.mp3"})),
              sorted(candidates()));
}

// With the target's identity in the context, the target folder and all
// below it are left out, under whatever name the walk meets it; the
// source line that is the target lists nothing.
TEST_F(ScanSource, LeavesOutTheTargetAndEverythingBelowIt)
{
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "Pop/b.mp3", "b");
    writeFile(tmp / "stick/0000-a.mp3", "a");
    writeFile(tmp / "stick/Eigenes/c.mp3", "c");
    makeLink(tmp / "stick", tmp / "Pop/zum-stick");
    ScanContext context;
    ASSERT_EQ(0, platformFileId((tmp / "stick").c_str(), &context.target));

    EXPECT_EQ(0, scanSource(tmp.path().c_str(), &context));
    EXPECT_EQ(sorted(under(tmp.path(), {"a.mp3", "Pop/b.mp3"})), sorted(candidates()));

    emptyCandidates();
    EXPECT_EQ(0, scanSource((tmp / "stick").c_str(), &context));
    EXPECT_TRUE(candidates().empty()) << "the source line is the target itself";

    // A folder of the target is a folder like any other when it is the line.
    emptyCandidates();
    EXPECT_EQ(0, scanSource((tmp / "stick/Eigenes").c_str(), &context));
    EXPECT_EQ(under(tmp.path(), {"stick/Eigenes/c.mp3"}), candidates());
}

// A source text that ends in '/' (the root "/", which normalizePath keeps,
// or "/media/usb/" from "/media/usb//") is joined without a second slash.
TEST_F(ScanSource, ASourceEndingInASlashGivesPathsWithOneSlash)
{
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "Pop/b.mp3", "b");
    EXPECT_EQ(0, scan(tmp.path() + "/"));
    EXPECT_EQ(sorted(under(tmp.path(), {"a.mp3", "Pop/b.mp3"})), sorted(candidates()));
}

// A scan with a view breathes it at most every 50 ms (the same call the
// fill uses) and stops once an abort is asked for. A tree made to take half
// a second to scan here stands for the big folder a link in a music folder
// may lead to.
TEST_F(ScanSource, BreathesAboutEvery50msAndStopsWhenAborted)
{
    const std::string big = tmp / "Sammlung";
    const double wholeScan = makeSlowToScanTree(big, 0.5);
    ASSERT_GT(wholeScan, 4 * kScanBreathMs / 1000.0) << "the tree scans in " << wholeScan << " s";
    RecordingView view;
    std::vector<double> at;
    auto start = std::chrono::steady_clock::now();
    auto since = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    view.onBreathe = [&](int breath) {
        at.push_back(since());
        if (breath == 2)
            g_abortRequested = 1;
    };
    ScanContext context;
    context.view = &view;
    EXPECT_EQ(0, scanSource(big.c_str(), &context));
    double ended = since();

    ASSERT_EQ(3u, at.size()) << "the scan of a tree that takes " << wholeScan
                             << " s ended before its third breath, or went on after the abort";
    EXPECT_GE(at[0], kScanBreathMs - 1.0);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], kScanBreathMs - 1.0) << "breath " << i << " came too soon";
        EXPECT_LT(at[i] - at[i - 1], 500.0) << "breath " << i << " came too late";
    }
    EXPECT_LT(ended - at.back(), 100.0) << "the scan must stop at once after the abort";
    int32_t listedWhenStopped = g_candidateCount;
    EXPECT_GT(listedWhenStopped, 0);

    emptyCandidates();
    g_abortRequested = 0;
    // A loop of links in the tree would make its scan hours: the watchdog
    // gives it ten times what it took.
    bool stopped = false;
    const double watchdog = std::max(10.0, 10 * wholeScan);
    EXPECT_EQ(0, scanWatched(big, &stopped, watchdog));
    EXPECT_FALSE(stopped) << "the whole scan was still going after " << watchdog << " s";
    EXPECT_LT(listedWhenStopped, g_candidateCount) << "the stopped scan listed all the same";
}

// Without a view nothing breathes and an abort flag does not stop the walk.
TEST_F(ScanSource, WithoutAViewTheWalkNeitherBreathesNorStops)
{
    writeFile(tmp / "a.mp3", "a");
    writeFile(tmp / "b.mp3", "b");
    g_abortRequested = 1;
    EXPECT_EQ(0, scan(tmp.path()));
    EXPECT_EQ(2, g_candidateCount);
}

} // namespace
