// test_copy_injected.cpp: faults a real disk seldom shows on demand (a write,
// flush, close or read that fails, a create or rename refused), made by the
// preloaded fault shim, and what the copy and the fill make of each.
#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "gauge_clock.h"
#include "group_interval.h"
#include "held_fill.h"
#include "random_pick.h"
#include "recording_view.h"
#include "run_control.h"
#include "small_mount.h"
#include "test_files.h"
#include "window_fixture.h"
#include "window_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Faults made so far by the shim; null when it was not preloaded.
int (*shimHits())()
{
    return reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "kalvorinFaultShimHits"));
}

#define REQUIRE_SHIM() \
    ASSERT_NE(nullptr, shimHits()) << "the fault shim is not preloaded: run this program through ctest"

struct Fault {
    const char* call;
    int err;
    long long after;     // bytes of the file that still pass
    std::string path;    // part of the path that the fault hits
};

// A row of the fill tests' tables.
struct NamedFault {
    const char* name;
    Fault fault;
};

// One fault, active for the life of the object. skip: calls that would
// fail and still pass first; detach: a mount point pulled (lazily
// unmounted) with the fault.
class Injected {
public:
    explicit Injected(const Fault& fault, int skip = 0, const std::string& detach = "")
    {
        setenv("KALVORIN_FAULT_PATH", fault.path.c_str(), 1);
        setenv("KALVORIN_FAULT_ERRNO", std::to_string(fault.err).c_str(), 1);
        setenv("KALVORIN_FAULT_AFTER", std::to_string(fault.after).c_str(), 1);
        setenv("KALVORIN_FAULT_SKIP", std::to_string(skip).c_str(), 1);
        setenv("KALVORIN_FAULT_DETACH", detach.c_str(), 1);
        if (auto reset = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "kalvorinFaultShimReset")))
            reset();
        setenv("KALVORIN_FAULT_CALL", fault.call, 1);
    }
    ~Injected()
    {
        unsetenv("KALVORIN_FAULT_CALL");
        unsetenv("KALVORIN_FAULT_DETACH");
    }
    Injected(const Injected&) = delete;
    Injected& operator=(const Injected&) = delete;
};

const size_t kSourceSize = 200000;  // four chunks: a fault after 100000 is mid-file

// count sources 0.mp3, 1.mp3 ... of size bytes in tmp/src, and an empty tmp/dst.
void makeFillTree(const TempDir& tmp, unsigned count, size_t size = kSourceSize)
{
    for (unsigned i = 0; i < count; ++i)
        writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(size, i));
    makeDirs(tmp / "dst");
}

// A numbered run from tmp/src to tmp/dst with the fault made throughout.
RunRecord runWithFault(const TempDir& tmp, const Fault& fault, int skip = 0)
{
    Injected injected(fault, skip);
    return runThroughWindow({{tmp / "src"}, tmp / "dst", true, "0"});
}

// The shim holds every call named (fsync-dir, fsync, syncfs, rename or
// wait) on a path containing path while the object lives: the call waits
// while dir/held exists. A call held for a second without release means
// nobody was there to release it: the hold is given up for good, so that
// a test fails at once rather than after the shim's 10 s at every call.
class HeldCall {
public:
    HeldCall(const char* call, const std::string& path, const std::string& dir)
        : dir_(dir), held_(dir + "/held")
    {
        makeDirs(dir);
        setenv("KALVORIN_HOLD_DIR", dir.c_str(), 1);
        setenv("KALVORIN_HOLD_PATH", path.c_str(), 1);
        setenv("KALVORIN_HOLD_CALL", call, 1);
        watchdog_ = std::thread([this] {
            int heldFor = 0;
            while (!stop_) {
                usleep(10000);
                heldFor = waiting() ? heldFor + 1 : 0;
                if (heldFor == 100) {
                    removeTree(dir_);
                    return;
                }
            }
        });
    }
    ~HeldCall()
    {
        stop_ = true;
        watchdog_.join();
        unsetenv("KALVORIN_HOLD_CALL");
        unsetenv("KALVORIN_HOLD_DIR");
        unsetenv("KALVORIN_HOLD_PATH");
    }
    HeldCall(const HeldCall&) = delete;
    HeldCall& operator=(const HeldCall&) = delete;
    bool waiting() const { return pathExists(held_); }
    void release() const { unlink(held_.c_str()); }

private:
    std::string dir_, held_;
    std::atomic<bool> stop_{false};
    std::thread watchdog_;
};

} // namespace

// Tests that run the fill through a window of their own.
using InjectedFault = StartedWindow;

// Whatever fails, the old file of that name stays and no temporary file is
// left, and the fill goes on or ends as the fault says: a fault of the
// medium ends it with its reason, a full medium drains the rest, a fault of
// that one file passes it over. One file, numbering off, into a target that
// holds an old file of its name.
TEST_F(InjectedFault, AFaultKeepsTheOldFileAndTheFillEndsAsTheFaultSays)
{
    REQUIRE_SHIM();
    TempDir tmp;
    const std::string source = tmp / "src/lied.mp3";
    const std::string dest = tmp / "dst/lied.mp3";
    const std::string temp = tmp / "dst/.kalvorin-";
    writeFile(source, patternContent(kSourceSize, 1));
    // The window's ending and the status field's tooltip: a full medium
    // copies nothing and lists nothing; a file passed over is listed with
    // its reason (by its destination where the name was refused); an error
    // has no list.
    struct Ending {
        std::string status, tooltip;
    };
    const Ending full{"Fertig! Keine Datei kopiert, Zielmedium voll.", ""};
    auto passedOver = [&](const std::string& path, const std::string& reason) {
        return Ending{"Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 1 übersprungen.",
                      inTooltipLines("Übersprungen:\n" + path + ": " + reason)};
    };
    auto writeError = [&](const std::string& path, const char* reason) {
        return Ending{"Fehler beim Schreiben ins Ziel: " + path + " (" + reason + ")" + kWriteHint, ""};
    };
    struct Case {
        const char* name;
        Fault fault;
        Ending ending;
    } cases[] = {
        {"write fails at once", {"write", EIO, 0, temp}, writeError(dest, "Ein-/Ausgabefehler")},
        {"write fails mid-file", {"write", EIO, 100000, temp}, writeError(dest, "Ein-/Ausgabefehler")},
        {"write finds the medium full", {"write", ENOSPC, 100000, temp}, full},
        {"write exceeds the quota", {"write", EDQUOT, 100000, temp}, full},
        {"file too large for the file system", {"write", EFBIG, 100000, temp},
         passedOver(source, "zu groß für das Zielmedium")},
        {"flush finds the medium full", {"syncfs", ENOSPC, 0, tmp / "dst"}, full},
        {"flush to the medium fails", {"syncfs", EIO, 0, tmp / "dst"}, writeError(tmp / "dst", "Ein-/Ausgabefehler")},
        {"error only at close", {"close", EIO, 0, temp}, writeError(dest, "Ein-/Ausgabefehler")},
        {"close finds the medium full", {"close", ENOSPC, 0, temp}, full},
        {"read error mid-source", {"read", EIO, 100000, source},
         passedOver(source, "Lesefehler (Ein-/Ausgabefehler)")},
        {"read that would block", {"read", EAGAIN, 100000, source},
         passedOver(source, "Lesefehler (Ressource vorübergehend nicht verfügbar)")},
        {"create finds the medium full", {"open", ENOSPC, 0, temp}, full},
        {"create exceeds the quota", {"open", EDQUOT, 0, temp}, full},
        // Found when the run takes the target, before the scan: named so.
        {"create not permitted", {"open", EACCES, 0, temp},
         {"Fehler: Im Ziel lässt sich keine Datei anlegen: " + tmp / "dst" + " (Keine Berechtigung)" + kPermissionHint, ""}},
        {"name refused: EINVAL", {"rename", EINVAL, 0, dest},
         passedOver(dest, "Name vom Zielmedium abgelehnt (Ungültiges Argument)")},
        {"name refused: EPERM", {"rename", EPERM, 0, dest},
         passedOver(dest, "Name vom Zielmedium abgelehnt (Operation nicht erlaubt)")},
        {"name refused: ENOENT", {"rename", ENOENT, 0, dest},
         passedOver(dest, "Name vom Zielmedium abgelehnt (Datei oder Ordner nicht gefunden)")},
        {"directory can't grow", {"rename", ENOSPC, 0, dest}, full},
        {"rename on a read-only medium", {"rename", EROFS, 0, dest},
         writeError(dest, "Zielmedium ist schreibgeschützt")},
        {"rename fails on the medium", {"rename", EIO, 0, dest}, writeError(dest, "Ein-/Ausgabefehler")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dest, "old");
        int hitsBefore = shimHits()();
        RunRecord run;
        {
            Injected fault(c.fault);
            run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});
        }
        EXPECT_LT(hitsBefore, shimHits()()) << "the fault was never made";
        EXPECT_EQ(c.ending.status, run.status);
        EXPECT_EQ(c.ending.tooltip, run.tooltip);
        EXPECT_TRUE(run.atRest);
        EXPECT_EQ("old", readFile(dest));
        EXPECT_EQ((std::vector<std::string>{"lied.mp3"}), listDir(tmp / "dst"));
    }
    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});
    EXPECT_EQ("Fertig! 1 Datei kopiert (200,0 kB), alle Dateien bearbeitet.", run.status)
        << "without a fault the copy goes through";
    EXPECT_EQ(patternContent(kSourceSize, 1), readFile(dest));
}

// A fault of the medium itself ends the fill with its reason; the entry and
// all after it stay on the list, nothing is left on the target. Copies are
// committed one by one here, so the commit's faults show in pass 0 too.
TEST_F(InjectedFault, WriteErrorEndsTheFill)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 3);
    GroupInterval eachCopy(0);
    const std::string temp = tmp / "dst/.kalvorin-";
    struct Case {
        const char* name;
        Fault fault;
        bool namesTheFolder;  // a flush of the volume, not of one file
        const char* reason;
    } cases[] = {
        {"write error", {"write", EIO, 100000, temp}, false, "Ein-/Ausgabefehler"},
        {"error only at close", {"close", EIO, 0, temp}, false, "Ein-/Ausgabefehler"},
        {"flush of the volume fails", {"syncfs", EIO, 0, tmp / "dst"}, true, "Ein-/Ausgabefehler"},
        {"rename on a read-only medium", {"rename", EROFS, 0, tmp / "dst/"}, false,
         "Zielmedium ist schreibgeschützt"},
    };
    for (const Case& c : cases) {
        RunRecord run = runWithFault(tmp, c.fault);
        ASSERT_FALSE(run.passes.empty()) << c.name;
        std::string path = c.namesTheFolder ? tmp / "dst" : run.passes[0].target;
        EXPECT_EQ("Fehler beim Schreiben ins Ziel: " + path + " (" + c.reason + ")" + kWriteHint, run.status) << c.name;
        EXPECT_EQ(1u, run.passes.size()) << c.name;
        EXPECT_EQ(3, run.candidatesLeft) << c.name;
        EXPECT_TRUE(run.atRest) << c.name;
        EXPECT_TRUE(listDir(tmp / "dst").empty()) << c.name;
    }
}

// A full medium found by a write, the close or the rename drains the rest
// at once; the pass that found it is not counted as passed over.
TEST_F(InjectedFault, FullMediumDrainsTheRest)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 4);
    GroupInterval eachCopy(0);
    const std::string temp = tmp / "dst/.kalvorin-";
    const NamedFault cases[] = {
        {"write finds no room", {"write", ENOSPC, 100000, temp}},
        {"in-kernel copy finds no room", {"copy_file_range", ENOSPC, 100000, temp}},
        {"close finds the quota used up", {"close", EDQUOT, 0, temp}},
        {"directory can't grow", {"rename", ENOSPC, 0, tmp / "dst/"}},
        {"flush of the volume finds no room", {"syncfs", ENOSPC, 0, tmp / "dst"}},
    };
    for (const NamedFault& c : cases) {
        RunRecord run = runWithFault(tmp, c.fault);
        EXPECT_EQ("Fertig! Keine Datei kopiert, Zielmedium voll.", run.status) << c.name;
        ASSERT_EQ(4u, run.passes.size()) << c.name;
        EXPECT_TRUE(isCopyingStatus(run.passes[0].status)) << c.name;
        for (size_t i = 1; i < run.passes.size(); ++i) {
            EXPECT_EQ("Zielmedium voll.", run.passes[i].status) << c.name << ", pass " << i;
            EXPECT_EQ("Liste wird geleert!", run.passes[i].target) << c.name << ", pass " << i;
        }
        EXPECT_EQ(0, run.candidatesLeft) << c.name;
        EXPECT_TRUE(listDir(tmp / "dst").empty()) << c.name;
    }
}

// A file the target can't take (too large, unreadable in the middle) is
// passed over; the others are copied whole, and the numbers of the copies
// are those of their passes, with a gap where the file was passed over.
TEST_F(InjectedFault, OneFileThatFailsIsPassedOverAndTheFillGoesOn)
{
    REQUIRE_SHIM();
    TempDir tmp;
    writeFile(tmp / "src/klein1.mp3", patternContent(3000, 1));
    writeFile(tmp / "src/gross.mp3", patternContent(kSourceSize, 2));
    writeFile(tmp / "src/klein2.mp3", patternContent(3000, 3));
    makeDirs(tmp / "dst");
    struct Case {
        const char* name;
        Fault fault;
        const char* reason;  // as the status field's tooltip gives it
    } cases[] = {
        {"too large for the file system", {"write", EFBIG, 100000, tmp / "dst/.kalvorin-"},
         "zu groß für das Zielmedium"},
        {"read error in the middle", {"read", EIO, 100000, tmp / "src/gross.mp3"},
         "Lesefehler (Ein-/Ausgabefehler)"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : listDir(tmp / "dst"))
            removeTree(tmp / ("dst/" + name));
        RunRecord run = runWithFault(tmp, c.fault);
        EXPECT_EQ("Fertig! 2 Dateien kopiert (6,0 kB), alle Dateien bearbeitet, 1 übersprungen.", run.status)
            << c.name;
        EXPECT_EQ(inTooltipLines("Übersprungen:\n" + tmp / "src/gross.mp3" + ": " + c.reason), run.tooltip)
            << c.name;
        ASSERT_EQ(3u, run.passes.size()) << c.name;
        std::set<std::string> expected;
        for (const WindowView& pass : run.passes) {
            EXPECT_TRUE(isCopyingStatus(pass.status)) << c.name;
            if (baseName(pass.source) != "gross.mp3")
                expected.insert(baseName(pass.target));
        }
        std::vector<std::string> copies = listDir(tmp / "dst");
        EXPECT_EQ(expected, std::set<std::string>(copies.begin(), copies.end())) << c.name;
        for (const WindowView& pass : run.passes) {
            if (baseName(pass.source) != "gross.mp3") {
                EXPECT_EQ(readFile(pass.source), readFile(pass.target)) << c.name;
            }
        }
    }
    EXPECT_EQ(patternContent(kSourceSize, 2), readFile(tmp / "src/gross.mp3"));
}

namespace {

// The shim's account of renames and directory flushes.
std::string shimTrace()
{
    auto trace = reinterpret_cast<const char* (*)()>(dlsym(RTLD_DEFAULT, "kalvorinFaultShimTrace"));
    return trace ? trace() : "";
}

// The lines of text after the first from, in order.
std::vector<std::string> linesAfter(const std::string& text, size_t from)
{
    std::vector<std::string> lines;
    size_t start = from;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace

// The order that makes a copy safe, seen from outside: every rename of a
// copy comes after a flush of the volume that came after its file was
// written and closed, and the folder is flushed after the last rename.
// However the fill ends (all done, the medium full, an abort, a source
// gone), every finished copy is under its name and no temporary file is
// left. One group holds all copies here, so the commit is what is seen.
TEST_F(InjectedFault, EveryNameReachesTheMediumAfterItsData)
{
    REQUIRE_SHIM();
    TempDir tmp;
    GroupInterval oneGroup(60000);
    GroupBound roomForAll(64 << 20);
    struct Case {
        const char* name;
        Fault fault;
        int abortAtPass;   // -1: never
        int sourceGoneAt;  // the source folder removed at this pass; -1: never
        size_t copies;
        const char* status;  // null: an error
    } cases[] = {
        {"every file copied", {"none", 0, 0, ""}, -1, -1, 5,
         "Fertig! 5 Dateien kopiert (1,0 MB), alle Dateien bearbeitet."},
        // The third copy's name finds the folder unable to grow; the others
        // of the group, whole on the medium, still get theirs, and only
        // they are counted.
        {"the medium runs full", {"rename", ENOSPC, 0, tmp / "dst/0002-"}, -1, -1, 4,
         "Fertig! 4 Dateien kopiert (800,0 kB), Zielmedium voll."},
        // The file of the pass that took the press is two chunks long: it is
        // given up after its first, and leaves nothing.
        {"aborted", {"none", 0, 0, ""}, 1, -1, 1, "Fertig! 1 Datei kopiert (200,0 kB), abgebrochen."},
        {"a source gone", {"none", 0, 0, ""}, -1, 3, 3, nullptr},
    };
    for (const Case& c : cases) {
        removeTree(tmp / "src");
        removeTree(tmp / "dst");
        makeFillTree(tmp, 5);
        size_t before = shimTrace().size();
        FillSetup setup({tmp / "src"}, tmp / "dst", true, "0");
        int passes = 0;
        setup.onPass = [&](const WindowView&) {
            if (passes == c.abortAtPass)
                g_ui->startButton->do_callback();
            if (passes == c.sourceGoneAt)
                removeTree(tmp / "src");
            ++passes;
        };
        RunRecord run;
        {
            Injected fault(c.fault);
            run = runThroughWindow(setup);
        }
        if (!c.status) {
            EXPECT_EQ(0u, run.status.rfind("Fehler: Quelle nicht erreichbar: ", 0)) << c.name << ": " << run.status;
        } else {
            EXPECT_EQ(c.status, run.status) << c.name;
        }
        EXPECT_EQ(c.copies, listDir(tmp / "dst").size()) << c.name;
        EXPECT_TRUE(dotNames(tmp / "dst").empty()) << c.name << ": a temporary file was left";

        std::vector<std::string> events = linesAfter(shimTrace(), before);
        size_t lastRename = events.size(), renames = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i].rfind("rename ", 0) != 0)
                continue;
            lastRename = i;
            ++renames;
            std::string from = events[i].substr(7, events[i].find(" -> ") - 7);
            size_t written = events.size(), flushed = events.size();
            for (size_t j = 0; j < i; ++j) {
                if (events[j] == "close-written " + from)
                    written = j;
                if (events[j] == "syncfs " + tmp / "dst")
                    flushed = j;
            }
            ASSERT_LT(written, i) << c.name << ": " << from << " was never written and closed";
            EXPECT_TRUE(flushed != events.size() && flushed > written)
                << c.name << ": " << events[i] << " came before a flush of its data:\n"
                << shimTrace().substr(before);
            // The copy's data reach the medium with the volume's flush, not
            // one flush a file.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(events[j], "fsync " + from) << c.name;
        }
        ASSERT_EQ(c.copies, renames) << c.name << ": every finished copy is renamed into place once";
        bool flushedAfter = false;
        for (size_t i = lastRename + 1; i < events.size(); ++i)
            flushedAfter |= events[i] == "fsync-dir " + tmp / "dst";
        EXPECT_TRUE(flushedAfter) << c.name << ": no flush of the folder after the last rename:\n"
                                  << shimTrace().substr(before);
    }
}

namespace {

// How far the shim's trace lets written bytes wait for the medium of the
// folder dir: each write into a file there adds its bytes, each wait for
// bytes of one takes them off, a flush of the volume takes all.
struct Waiting {
    long long most = 0;  // the most that waited at any moment
    int flushes = 0;
    int waits = 0;
};

Waiting waitingFor(const std::vector<std::string>& events, const std::string& dir)
{
    Waiting seen;
    long long now = 0;
    for (const std::string& event : events) {
        size_t space = event.find(' '), last = event.rfind(' ');
        std::string what = event.substr(0, space);
        std::string path = event.substr(space + 1, last - space - 1);
        if (what == "syncfs" && event.substr(space + 1) == dir) {
            now = 0;
            ++seen.flushes;
        } else if ((what == "write" || what == "wait") && path.rfind(dir + "/", 0) == 0) {
            long long bytes = atoll(event.c_str() + last + 1);
            now += what == "write" ? bytes : -bytes;
            seen.waits += what == "wait";
        }
        if (now > seen.most)
            seen.most = now;
    }
    return seen;
}

} // namespace

// Data waiting for the medium is held to the group's bound, whatever the
// files: small ones commit their group when it holds the bound, big ones are
// written behind range by range, and where write-behind is not offered
// (exfat-fuse) a big one commits the group in the middle of its copy, the
// flush covering it. The time rule is kept out of the way.
TEST_F(InjectedFault, WhatWaitsForTheMediumStaysWithinTheGroupsBound)
{
    REQUIRE_SHIM();
    const int64_t kib = 1024;
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        int64_t bound;
        bool fuse;         // write-behind not offered
        int leastFlushes;  // what the bound alone makes of the bytes
        bool behind;       // written behind
    } cases[] = {
        {"forty small files", std::vector<size_t>(40, 50000), 256 * kib, false, 7, false},
        {"one big file", {3 << 20}, 512 * kib, false, 1, true},
        {"big and small files", {1536 * 1024, 1536 * 1024, 50000, 50000, 50000, 50000, 50000, 50000},
         512 * kib, false, 1, true},
        {"a big file where write-behind is not offered", {3 << 20}, 512 * kib, true, 6, false},
    };
    GroupInterval noTimeRule(60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(c.sizes[i], (unsigned)i));
        makeDirs(tmp / "dst");
        GroupBound bound(c.bound);
        size_t before = shimTrace().size();
        RunRecord run;
        {
            Injected fuse({c.fuse ? "fuse" : "none", 0, 0, tmp / "dst"});
            run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});
        }
        ASSERT_EQ(0u, run.status.find("Fertig! ")) << run.status;
        ASSERT_NE(std::string::npos, run.status.find("alle Dateien bearbeitet.")) << run.status;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            std::string name = std::to_string(i) + ".mp3";
            EXPECT_EQ(readFile(tmp / ("src/" + name)), readFile(tmp / ("dst/" + name))) << name;
        }

        Waiting seen = waitingFor(linesAfter(shimTrace(), before), tmp / "dst");
        EXPECT_LE(seen.most, c.bound) << "more waited for the medium than the bound lets";
        EXPECT_GE(seen.flushes, c.leastFlushes) << "the groups were not held to their bound";
        EXPECT_EQ(c.behind, seen.waits > 0) << "write-behind is for big files, where it is offered";
    }
}

// On a medium as slow as a stick (2 MB/s) the first flush teaches the
// bound: the first group holds the first bound, the next ones no more than
// what the medium writes in a moment (the least bound, at that speed).
TEST_F(InjectedFault, OnASlowStickTheGroupsShrinkToWhatTheMediumWrites)
{
    REQUIRE_SHIM();
    TempDir tmp;
    for (int i = 0; i < 24; ++i)
        writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(128 * 1024, (unsigned)i));
    ThrottledStick stick(tmp / "stick", 64, 2000000);
    SKIP_UNLESS_MOUNTED(stick.failure());
    GroupInterval noTimeRule(60000);
    size_t before = shimTrace().size();
    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", false, "0"});

    ASSERT_EQ("Fertig! 24 Dateien kopiert (3,1 MB), alle Dateien bearbeitet.", run.status);
    EXPECT_EQ(25u, listDir(tmp / "stick").size()) << "24 copies and ext4's lost+found";
    // What waited at each flush of the volume.
    std::vector<long long> atFlush;
    long long waiting = 0;
    for (const std::string& event : linesAfter(shimTrace(), before)) {
        size_t last = event.rfind(' ');
        if (event == "syncfs " + tmp / "stick") {
            atFlush.push_back(waiting);
            waiting = 0;
        } else if (event.rfind("write " + tmp / "stick/", 0) == 0) {
            waiting += atoll(event.c_str() + last + 1);
        } else if (event.rfind("wait " + tmp / "stick/", 0) == 0) {
            waiting -= atoll(event.c_str() + last + 1);
        }
    }
    ASSERT_GE(atFlush.size(), 3u);
    EXPECT_EQ(kFirstBoundBytes, atFlush[0]) << "a medium not yet measured";
    EXPECT_LE(atFlush[1], kLeastBoundBytes) << "the first flush showed a slow medium";
}

// Where the medium keeps the fill waiting (a slow stick, a share that
// dropped; here the shim holds each such call until the window has been
// serviced three times meanwhile) the window goes on answering, and the
// run ends whole once the medium has answered: while a group's flush waits,
// and while write-behind waits for a range of a big file.
TEST_F(InjectedFault, TheWindowIsServicedWhileTheMediumKeepsTheFillWaiting)
{
    REQUIRE_SHIM();
    struct Case {
        const char* name;
        const char* call;
        unsigned files;
        size_t size;
    } cases[] = {
        {"a flush of the volume", "syncfs", 3, 200000},
        {"write-behind's wait", "wait", 2, 1 << 20},
    };
    BreathAtEveryChance everyChance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        makeFillTree(tmp, c.files, c.size);
        HeldCall held(c.call, tmp / "dst", tmp / "hold");
        CheckRecorder rec;
        int checksWhileHeld = 0;
        rec.action = [&](size_t) {
            if (held.waiting() && ++checksWhileHeld % 3 == 0)
                held.release();
        };
        RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", true, "0"});

        EXPECT_GE(checksWhileHeld, 3) << "the window was left alone while the medium was waited for";
        EXPECT_EQ(0, checksWhileHeld % 3) << "a call went on without its release";
        EXPECT_EQ(0u, run.status.find("Fertig! " + std::to_string(c.files) + " Dateien kopiert"))
            << run.status;
        EXPECT_NE(std::string::npos, run.status.find("alle Dateien bearbeitet.")) << run.status;
        std::vector<std::string> names = listDir(tmp / "dst");
        ASSERT_EQ(c.files, names.size()) << "the copies and no temporary file";
        for (const std::string& name : names)  // "0002-1.mp3": pass 2 copied 1.mp3
            EXPECT_EQ(patternContent(c.size, (unsigned)atoi(name.c_str() + 5)), readFile(tmp / ("dst/" + name)))
                << name;
    }
}

// While the medium keeps the fill waiting, a press of "Abbruch" shows at
// once that the run ends when the medium answers, and the close box hides
// the window at once. Once the medium has answered, the run ends as an
// abort: no temporary file left, every copy under its name whole.
TEST_F(InjectedFault, AnAbortWhileTheMediumKeepsTheFillWaitingIsShownAtOnce)
{
    REQUIRE_SHIM();
    struct Case {
        const char* name;
        const char* call;
        unsigned files;
        size_t size;
        bool closeBox;
    } cases[] = {
        {"Abbruch during a flush of the volume", "syncfs", 3, 200000, false},
        {"the close box during a flush of the volume", "syncfs", 3, 200000, true},
        {"Abbruch during write-behind's wait", "wait", 2, 1 << 20, false},
        {"the close box during write-behind's wait", "wait", 2, 1 << 20, true},
    };
    BreathAtEveryChance everyChance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        makeFillTree(tmp, c.files, c.size);
        ui->window->show();
        HeldCall held(c.call, tmp / "dst", tmp / "hold");
        CheckRecorder rec;
        int checksWhileHeld = 0;
        std::string statusWhileHeld;
        bool shownWhileHeld = true;
        rec.action = [&](size_t) {
            if (!held.waiting())
                return;
            ++checksWhileHeld;
            if (checksWhileHeld == 1)
                c.closeBox ? ui->window->do_callback() : ui->startButton->do_callback();
            if (checksWhileHeld == 3) {
                statusWhileHeld = ui->statusOutput->value();
                shownWhileHeld = ui->window->shown() != 0;
            }
            if (checksWhileHeld % 3 == 0)
                held.release();
        };
        RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", true, "0"});

        ASSERT_GE(checksWhileHeld, 3) << "the window was left alone while the medium was waited for";
        if (c.closeBox) {
            EXPECT_FALSE(shownWhileHeld) << "the closed window stayed while the medium was waited for";
        } else {
            EXPECT_TRUE(shownWhileHeld);
            EXPECT_EQ("Abbruch – das Zielmedium schreibt noch …", statusWhileHeld);
        }
        EXPECT_EQ(!c.closeBox, ui->window->shown() != 0) << "a closed window goes, one that was not stays";
        EXPECT_EQ(0u, run.status.find("Fertig! ")) << run.status;
        EXPECT_NE(std::string::npos, run.status.find(", abgebrochen.")) << run.status;
        std::vector<std::string> names = listDir(tmp / "dst");
        EXPECT_LT(names.size(), c.files) << "the abort came too late to be seen";
        for (const std::string& name : names)  // "0002-1.mp3": pass 2 copied 1.mp3
            EXPECT_EQ(patternContent(c.size, (unsigned)atoi(name.c_str() + 5)), readFile(tmp / ("dst/" + name)))
                << name;
    }
}

// Once the room left is less than one allocation unit, the rest of the
// list drains without a source file opened: forty files of one page each
// onto a tmpfs of sixteen pages open sixteen files, not forty.
TEST_F(InjectedFault, AFullMediumDrainsWithoutOpeningTheRest)
{
    REQUIRE_SHIM();
    TempDir tmp;
    for (int i = 0; i < 40; ++i)
        writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(4096, (unsigned)i));
    TmpfsMount target(tmp / "stick", 64);
    SKIP_UNLESS_MOUNTED(target.failure());
    size_t before = shimTrace().size();
    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "stick", true, "0"});

    EXPECT_EQ("Fertig! 16 Dateien kopiert (65,5 kB), Zielmedium voll.", run.status);
    EXPECT_EQ(0, run.candidatesLeft);
    size_t copies = listDir(tmp / "stick").size();
    EXPECT_EQ(16u, copies) << "sixteen pages hold sixteen copies";
    size_t opened = 0;
    for (const std::string& event : linesAfter(shimTrace(), before))
        opened += event.rfind("open-read " + tmp / "src/", 0) == 0;
    EXPECT_EQ(copies, opened) << "a candidate was opened after the medium was full";
    EXPECT_EQ("Zielmedium voll.", run.passes.back().status);
}

// The readings of the volume of dir in the shim's trace after from.
int readingsOf(const std::string& dir, size_t from)
{
    int readings = 0;
    for (const std::string& event : linesAfter(shimTrace(), from))
        readings += event == "fstatvfs " + dir;
    return readings;
}

// Between two readings the room known is the last one less what the copies
// since may have taken, never more than is there: with no other writer it
// lets through exactly the copies a fresh reading at every pass would, with
// a few readings instead of one a pass. 200 small files and a dozen big ones
// onto 4 MiB, in one group (no commit reads the volume meanwhile), with the
// gauge's clock standing still, then with every reading due at once.
TEST_F(InjectedFault, TheRoomKnownLetsThroughWhatAFreshReadingWould)
{
    REQUIRE_SHIM();
    TempDir tmp;
    for (int i = 0; i < 212; ++i) {
        size_t size = i % 18 == 0 ? 400 * 1024 : 4096 + (size_t)(i * 2797) % (12 * 1024);
        writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(size, (unsigned)i + 1));
    }
    TmpfsMount target(tmp / "stick", 4096);
    SKIP_UNLESS_MOUNTED(target.failure());
    GroupInterval oneGroup(600000);
    GroupBound roomForAll(64 << 20);
    for (const char* minimum : {"0", "40"}) {
        SCOPED_TRACE(std::string("minimum ") + minimum);
        std::vector<std::string> copies[2];
        int readings[2] = {0, 0};
        size_t passes = 0;
        for (int fresh = 0; fresh < 2; ++fresh) {
            for (const std::string& name : listDir(tmp / "stick"))
                removeTree(tmp / ("stick/" + name));
            GaugeClock clock(fresh ? kGaugeMaxAgeMs : 0);
            size_t before = shimTrace().size();
            seedPick(5);
            RunRecord run = fillThroughWindow({{tmp / "src"}, tmp / "stick", true, minimum});
            readings[fresh] = readingsOf(tmp / "stick", before);
            copies[fresh] = listDir(tmp / "stick");
            passes = run.passes.size();
        }
        EXPECT_EQ(copies[1], copies[0]) << "the room known let another copy through than a fresh reading";
        EXPECT_LT(0u, copies[0].size());
        EXPECT_LT(copies[0].size(), passes) << "the fixture must fill the medium";
        EXPECT_LE((size_t)readings[1], passes + 3) << "fresh: one reading a pass and the commits'";
        EXPECT_GE((size_t)readings[1], copies[1].size()) << "fresh: one reading a pass";
        EXPECT_LT(readings[0] * 4, readings[1]) << "the room known must save most readings";
    }
}

// Another writer on the medium is seen within a tenth of a second: the shim
// makes the volume read full from the middle of the fill on, while the
// medium itself still has room; the gauge's clock moves 10 ms a pass and no
// commit reads the volume meanwhile. The fill copies by what it knows for at
// most ten more passes, then drains.
TEST_F(InjectedFault, AnotherWriterIsSeenWithinATenthOfASecond)
{
    REQUIRE_SHIM();
    TempDir tmp;
    for (int i = 0; i < 200; ++i)
        writeFile(tmp / ("src/" + std::to_string(i) + ".mp3"), patternContent(4096, (unsigned)i + 1));
    TmpfsMount target(tmp / "stick", 16384);
    SKIP_UNLESS_MOUNTED(target.failure());
    GroupInterval oneGroup(600000);
    GroupBound roomForAll(64 << 20);
    GaugeClock clock;
    const int flipAt = 55;
    int copyingPasses = 0, afterFlip = 0;
    std::unique_ptr<Injected> otherWriter;
    FillSetup setup{{tmp / "src"}, tmp / "stick", true, "0"};
    setup.onPass = [&](const WindowView& pass) {
        if (!isCopyingStatus(pass.status))
            return;
        clock.advance(10);
        afterFlip += copyingPasses >= flipAt;
        if (++copyingPasses == flipAt)
            otherWriter.reset(new Injected({"shrink", 0, 1LL << 40, tmp / "stick"}));
    };

    RunRecord run = runThroughWindow(setup);
    otherWriter.reset();

    EXPECT_LE(afterFlip, 10) << "copies went on for more than 100 ms after the volume read full";
    EXPECT_EQ((size_t)(flipAt + afterFlip), listDir(tmp / "stick").size());
    EXPECT_LT(50, volumePercent(tmp / "stick")) << "the medium itself must still have room";
    EXPECT_EQ("Zielmedium voll.", run.passes.back().status);
    EXPECT_NE(std::string::npos, run.status.find(", Zielmedium voll.")) << run.status;
}

// A copy the kernel gives up on half-way is carried on by read and write
// from where it stopped: whole, and not a byte twice.
TEST_F(InjectedFault, AnInKernelCopyThatFailsIsFinishedByReadAndWrite)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 1);
    int hitsBefore = shimHits()();
    RunRecord run = runWithFault(tmp, {"copy_file_range", EIO, 100000, tmp / "dst/.kalvorin-"});
    EXPECT_LT(hitsBefore, shimHits()()) << "the kernel's copy was never refused";
    EXPECT_EQ("Fertig! 1 Datei kopiert (200,0 kB), alle Dateien bearbeitet.", run.status);
    EXPECT_EQ(patternContent(kSourceSize, 0), readFile(tmp / "dst/0000-0.mp3"));
    EXPECT_EQ((std::vector<std::string>{"0000-0.mp3"}), listDir(tmp / "dst"));
}

// Copies whose names can't be put on the medium are not done: a folder
// that can't be flushed ends the run with an error, not with "Fertig!",
// whether the group's commit finds it failing or only the last flush after
// every rename does (the copies then stand under their names all the same).
TEST_F(InjectedFault, AFolderThatCannotBeFlushedEndsWithAWriteError)
{
    REQUIRE_SHIM();
    TempDir tmp;
    GroupInterval oneGroup(60000);
    GroupBound roomForAll(64 << 20);
    struct Case {
        const char* name;
        int flushesThatPass;
        size_t named;  // copies under their names afterwards
    } cases[] = {
        {"the group's flush fails", 0, 0},
        {"only the last flush of the folder fails", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeTree(tmp / "src");
        removeTree(tmp / "dst");
        makeFillTree(tmp, 3);
        int hitsBefore = shimHits()();
        RunRecord run = runWithFault(tmp, {"fsync-dir", EIO, 0, tmp / "dst"}, c.flushesThatPass);
        EXPECT_EQ(hitsBefore + 1, shimHits()()) << "the flush must fail exactly once";
        EXPECT_EQ("Fehler beim Schreiben ins Ziel: " + tmp / "dst" + " (Ein-/Ausgabefehler)" + kWriteHint, run.status);
        EXPECT_EQ(3u, run.passes.size());
        EXPECT_EQ(0, run.candidatesLeft) << "every candidate was handled before the flush";
        EXPECT_TRUE(run.atRest);
        EXPECT_EQ(c.named, listDir(tmp / "dst").size());
        EXPECT_TRUE(dotNames(tmp / "dst").empty()) << "a temporary file was left";
    }
}

// A file that keeps growing while it is copied (each read adds as much as
// it takes) is read up to the size it had when opened, and no further; it
// changed meanwhile, so it is passed over and nothing of it stays.
TEST_F(InjectedFault, AGrowingSourceIsReadUpToItsSizeWhenOpenedAndPassedOver)
{
    REQUIRE_SHIM();
    TempDir tmp;
    const std::string original = patternContent(kSourceSize, 5);
    writeFile(tmp / "src/log.mp3", original);
    makeDirs(tmp / "dst");
    int hitsBefore = shimHits()();
    // Growing stops at 8 MiB, so that a copy without a bound still ends.
    RunRecord run = runWithFault(tmp, {"grow", 0, 8 << 20, tmp / "src/log.mp3"});

    EXPECT_LT(hitsBefore, shimHits()()) << "the source never grew";
    EXPECT_EQ("Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 1 übersprungen.", run.status);
    EXPECT_TRUE(listDir(tmp / "dst").empty()) << "no part of it, under no name";
    EXPECT_EQ(inTooltipLines("Übersprungen:\n" + tmp / "src/log.mp3" + ": während des Kopierens verändert"),
              run.tooltip);
    // Each read grew it by what it took: a copy that read past the size at
    // the open would have grown it to the 8 MiB.
    EXPECT_EQ(2 * original.size(), readFile(tmp / "src/log.mp3").size());
}

// A file whose reads end before the size it had when opened (its size and
// times unchanged, as a share may tell them) gave a part only: it is passed
// over, and nothing of it stays.
TEST_F(InjectedFault, ASourceWhoseReadsEndBeforeItsSizeIsPassedOver)
{
    REQUIRE_SHIM();
    TempDir tmp;
    writeFile(tmp / "src/kurz.mp3", patternContent(kSourceSize, 6));
    makeDirs(tmp / "dst");
    int hitsBefore = shimHits()();
    RunRecord run = runWithFault(tmp, {"end", 0, 131072, tmp / "src/kurz.mp3"});

    EXPECT_LT(hitsBefore, shimHits()()) << "the read never ended early";
    EXPECT_EQ("Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 1 übersprungen.", run.status);
    EXPECT_TRUE(listDir(tmp / "dst").empty()) << "no part of it, under no name";
    EXPECT_EQ(inTooltipLines("Übersprungen:\n" + tmp / "src/kurz.mp3" + ": während des Kopierens verändert"),
              run.tooltip);
}

// The pass whose copy finds the medium full drains its own candidate: it
// says so at once, even when it is the last pass and no later check shows it.
TEST_F(InjectedFault, ThePassThatFindsTheMediumFullShowsItAtOnce)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 1);
    Injected fault({"write", ENOSPC, 100000, tmp / "dst/.kalvorin-"});
    RunRecord fill = fillThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});

    ASSERT_EQ(1u, fill.passes.size()) << "one check in the one pass, none extra";
    EXPECT_TRUE(isCopyingStatus(fill.passes[0].status));
    EXPECT_EQ("Zielmedium voll.", fill.status);
    EXPECT_EQ("Liste wird geleert!", fill.target);
    EXPECT_EQ(0, fill.candidatesLeft);
    EXPECT_TRUE(listDir(tmp / "dst").empty());
}

// One fill per folder. A run held in the middle of a copy (the shim
// stalls its read) holds the folder: a second run into it, from another
// process, ends at once naming it and removes nothing, not even the first
// one's temporary file. Once the first run is killed, its temporary file
// is a left-over that the next fill removes, and only it.
TEST_F(InjectedFault, AFolderAnotherFillHoldsIsLeftToItAndItsLeftOversGoOnceItDied)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 2);
    writeFile(tmp / "dst/.eigenes", "meins");
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        Injected stall({"stall", 0, 100000, tmp / "src/0.mp3"});
        emptyCandidates();
        appendCandidate((tmp / "src/0.mp3").c_str());
        RecordingView view;
        view.target = tmp / "dst";
        view.sources = {tmp / "src"};
        view.numbering = false;
        fillHeld(view);
        _exit(1);
    }
    // The copy is under way once its temporary file holds data: the empty
    // file the run makes and removes when it takes the folder is not it.
    std::vector<std::string> left;
    auto copyUnderWay = [&] {
        left = dotNames(tmp / "dst");
        struct stat st;
        for (const std::string& name : left)
            if (name.rfind(".kalvorin-", 0) == 0 && stat((tmp / "dst/" + name).c_str(), &st) == 0 && st.st_size > 0)
                return left.size() == 2;
        return false;
    };
    for (int wait = 0; wait < 10000 && !copyUnderWay(); ++wait)
        usleep(1000);
    RunRecord busy = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});
    std::vector<std::string> whileBusy = dotNames(tmp / "dst");
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(2u, left.size()) << "the copy never got under way";
    std::string leftOver = left[0] == ".eigenes" ? left[1] : left[0];
    EXPECT_EQ(0u, leftOver.rfind(".kalvorin-", 0)) << leftOver;
    EXPECT_EQ("Fehler: In dieses Ziel kopiert gerade ein anderes Fenster: " + tmp / "dst" + kBusyHint, busy.status);
    EXPECT_TRUE(busy.passes.empty()) << "the second run copied while the first held the folder";
    EXPECT_EQ(left, whileBusy) << "the second run touched the first one's files";

    RunRecord run = runThroughWindow({{tmp / "src"}, tmp / "dst", false, "0"});
    EXPECT_EQ("Fertig! 2 Dateien kopiert (400,0 kB), alle Dateien bearbeitet.", run.status);
    EXPECT_EQ((std::vector<std::string>{".eigenes", "0.mp3", "1.mp3"}), listDir(tmp / "dst"));
    EXPECT_EQ("meins", readFile(tmp / "dst/.eigenes"));
}

// A target that refuses new files, or whose volume can't be measured, is
// found when the run takes it, before the scan: the error names the folder
// and nothing is listed. A gauge that fails later ends the run the same
// way, once the finished copies got their names.
TEST_F(InjectedFault, ATargetThatRefusesFilesOrCanNotBeMeasuredEndsTheRunNamingIt)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 3);
    GroupInterval eachCopy(0);
    const std::string dst = tmp / "dst";
    struct Case {
        const char* name;
        Fault fault;
        int skip;
        const char* status;
        const char* reason;
        std::string hint;
        size_t copies;
        int left;  // candidates still listed: 0 when nothing was scanned
    } cases[] = {
        {"refuses new files", {"open", EACCES, 0, dst + "/.kalvorin-"}, 0, "Fehler: Im Ziel lässt sich keine Datei anlegen: ",
         "Keine Berechtigung", kPermissionHint, 0, 0},
        {"a file system that refuses them", {"open", EPERM, 0, dst + "/.kalvorin-"}, 0,
         "Fehler: Im Ziel lässt sich keine Datei anlegen: ", "Operation nicht erlaubt", kPermissionHint, 0, 0},
        {"can't be measured", {"fstatvfs", EIO, 0, dst}, 0, "Fehler: Ziel nicht erreichbar: ",
         "Ein-/Ausgabefehler", kUnreachableHint, 0, 0},
        // Taking the target and passes 0 and 1 measure; pass 2 can't.
        {"the gauge fails in pass 2", {"fstatvfs", EIO, 0, dst}, 3, "Fehler: Ziel nicht erreichbar: ",
         "Ein-/Ausgabefehler", kUnreachableHint, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : listDir(dst))
            removeTree(dst + "/" + name);
        RunRecord run = runWithFault(tmp, c.fault, c.skip);
        EXPECT_EQ(std::string(c.status) + dst + " (" + c.reason + ")" + c.hint, run.status);
        EXPECT_EQ(c.copies, run.passes.size()) << "passes before the gauge failed";
        EXPECT_EQ(c.copies, listDir(dst).size());
        EXPECT_EQ(c.left, run.candidatesLeft);
        EXPECT_TRUE(dotNames(dst).empty());
    }
}

// The stick pulled at the very call that writes a copy, makes its
// temporary file, renames it or flushes the group: the call fails, and the
// path no longer leads to the held folder. The run ends "Zielmedium nicht
// mehr da", not "Fertig!" with the copies counted as passed over, and
// nothing lands in the bare mount point. A rename refused as if for its
// name, just as the stick goes, is no name's fault either: no file is
// listed as passed over.
// The target's link, and where the shim turns it at the call it names.
static std::string g_turnedLink, g_turnedTo;

static void turnTheLink()
{
    pointLink(g_turnedLink, g_turnedTo);
}

// The target given as a link, turned to another folder at any open or
// rename made by its path once the fill began: every copy is made and named
// through the held folder, so the turn never comes and nothing lands there.
TEST_F(InjectedFault, NoCopyIsOpenedOrNamedByTheTargetsPath)
{
    REQUIRE_SHIM();
    auto before = reinterpret_cast<void (*)(const char*, const char*, void (*)())>(
        dlsym(RTLD_DEFAULT, "kalvorinFaultShimBefore"));
    ASSERT_NE(nullptr, before);
    for (const char* call : {"open", "rename"}) {
        SCOPED_TRACE(call);
        TempDir tmp;
        makeFillTree(tmp, 2);
        makeDirs(tmp / "A");
        makeDirs(tmp / "B");
        g_turnedLink = tmp / "ziel";
        g_turnedTo = tmp / "B";
        pointLink(g_turnedLink, tmp / "A");
        GroupInterval interval(0);
        RecordingView view;
        view.target = g_turnedLink;
        view.sources = {tmp / "src"};
        // Set at the first pass: taking the target opens its path, as it must.
        view.onPass = [&](int32_t pass) {
            if (pass == 0)
                before(call, g_turnedLink.c_str(), turnTheLink);
        };
        runFill(view);
        before("", "", nullptr);

        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end) << view.lastOutcome.path;
        EXPECT_TRUE(listDir(tmp / "B").empty()) << "a copy went by path into the folder the link was turned to";
        EXPECT_EQ(2u, listDir(tmp / "A").size()) << "every copy under its name in the held folder";
    }
}

TEST_F(InjectedFault, AStickPulledDuringACallEndsTheRunAsGone)
{
    REQUIRE_SHIM();
    TempDir tmp;
    makeFillTree(tmp, 3);
    const std::string stick = tmp / "stick";
    const std::string temp = stick + "/.kalvorin-";
    struct Case {
        const char* name;
        Fault fault;
        int skip;
        int groupMs;
    } cases[] = {
        {"during a write", {"write", EIO, 100000, temp}, 0, 250},
        // The first of ours is the try when the target is taken.
        {"during a create", {"open", ENOENT, 0, temp}, 1, 250},
        {"during a rename", {"rename", ENOENT, 0, stick + "/0000-"}, 0, 0},
        {"a rename refused as the stick goes", {"rename", EINVAL, 0, stick + "/0000-"}, 0, 0},
        {"during the flush of a group", {"syncfs", EIO, 0, stick}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpfsMount mount(stick, 2048);
        SKIP_UNLESS_MOUNTED(mount.failure());
        GroupInterval interval(c.groupMs);
        RunRecord run;
        {
            Injected fault(c.fault, c.skip, stick);
            run = runThroughWindow({{tmp / "src"}, stick, true, "0"});
        }
        EXPECT_EQ("Fehler: Zielmedium nicht mehr da: " + stick + kGoneHint, run.status);
        EXPECT_TRUE(listDir(stick).empty()) << "a copy landed in the bare mount point";
        EXPECT_EQ(std::string::npos, run.tooltip.find("Übersprungen")) << run.tooltip;
    }
}
