// test_scan_source.cpp: the walk over real fixture trees, in the platform's listing order.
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
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <string>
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
// the walk goes on with its siblings.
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
    writeFile(deep + "/bb", "260 bytes");
    writeFile(deep + "/ccc", "261 bytes");
    const std::string deeper = dirOfLength(tmp / "tiefer", 258);
    writeFile(deeper + "/a", "260 bytes");
    writeFile(deeper + "/" + std::string(200, 'x') + "/b", "far over");

    ScanContext context;
    EXPECT_EQ(0, scanSource(root.c_str(), &context));
    std::vector<std::string> got = candidates();
    EXPECT_EQ(sorted({root + "/" + fits, root + "/kurz.mp3", deep + "/a"}), sorted(got));
    for (const std::string& p : got)
        EXPECT_LE(p.size(), 259u) << p;
    // Four files, and the folder of 200 x's whose own path is too long.
    EXPECT_EQ(5, context.tooLong) << "what the scan left out is counted";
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

// Two links lead from each folder to the next one, twenty deep: followed
// path by path that is 2,097,151 candidates of 21 files. Every folder is
// entered once, so each file is listed once, and at once.
TEST_F(ScanSource, TheLinkBombListsEachFileOnce)
{
    TempDir store;
    writeFile(tmp / "f0.mp3", "0");
    for (int k = 1; k <= 20; ++k)
        writeFile(store / ("n" + std::to_string(k) + "/f" + std::to_string(k) + ".mp3"),
                  std::to_string(k));
    for (int k = 0; k < 20; ++k) {
        std::string from = k == 0 ? tmp.path() : store / ("n" + std::to_string(k));
        makeLink(store / ("n" + std::to_string(k + 1)), from + "/a");
        makeLink(store / ("n" + std::to_string(k + 1)), from + "/b");
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, scan(tmp.path()));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<std::string> got = candidates();
    ASSERT_EQ(21u, got.size());
    std::set<std::string> files;
    for (const std::string& p : got)
        files.insert(realPath(p));
    EXPECT_EQ(21u, files.size()) << "a file stands on the list twice";
    EXPECT_LT(seconds, 1.0);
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

// Folders of pseudo file systems are never entered, wherever a link puts
// them, and a file of one reached through a link is no candidate either.
TEST_F(ScanSource, NeverEntersPseudoFileSystems)
{
    writeFile(tmp / "lied.mp3", "l");
    makeLink("/proc", tmp / "prozesse");
    makeLink("/proc/self", tmp / "ich");
    makeLink("/sys", tmp / "system");
    makeLink("/dev/pts", tmp / "terminals");
    makeLink("/proc/version", tmp / "version.txt");
    makeLink("/sys/kernel", tmp / "kern");

    EXPECT_EQ(0, scan(tmp.path()));
    EXPECT_EQ(under(tmp.path(), {"lied.mp3"}), candidates());

    // The pseudo file systems as source lines of their own list nothing.
    for (const char* line : {"/proc", "/proc/self", "/sys", "/dev/pts"}) {
        emptyCandidates();
        EXPECT_EQ(0, scan(line)) << line;
        EXPECT_TRUE(candidates().empty()) << line;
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
// fill uses) and stops once an abort is asked for. /usr stands for the big
// folder a link in a music folder may lead to.
TEST_F(ScanSource, BreathesAboutEvery50msAndStopsWhenAborted)
{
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
    EXPECT_EQ(0, scanSource("/usr", &context));
    double ended = since();

    ASSERT_EQ(3u, at.size()) << "the scan of /usr ended before its third breath, or went on after the abort";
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
    EXPECT_EQ(0, scan("/usr"));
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
