// test_files.h: temporary directory trees and whole-file helpers for tests.
#pragma once

#include <string>
#include <vector>

// A fresh directory under $TMPDIR (or /tmp), removed with all it holds when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

private:
    std::string path_;
};

// Writes content to path, creating missing parent directories.
void writeFile(const std::string& path, const std::string& content);
// The whole content of path; fails the current test if it can't be read.
std::string readFile(const std::string& path);
// mkdir -p
void makeDirs(const std::string& path);
// The names in dir (no "." and ".."), sorted; dot-names included.
std::vector<std::string> listDir(const std::string& dir);
// The same names in the order readdir gives them: the platform's own order.
std::vector<std::string> listDirUnsorted(const std::string& dir);
// v in ascending order.
std::vector<std::string> sorted(std::vector<std::string> v);
// Content of size bytes that differs from file to file (by seed), with
// bytes a text-mode copy would spoil.
std::string patternContent(size_t size, unsigned seed);
// rm -rf; also clears write protection left by a test.
void removeTree(const std::string& path);
bool pathExists(const std::string& path);
// The link made to lead to to in one step (a new link renamed over the
// old), as a process that turns it would.
void pointLink(const std::string& link, const std::string& to);
// Names in dir that begin with '.': temporary files left behind.
std::vector<std::string> dotNames(const std::string& dir);
// Writes path until its volume is full, then gives blocks of 4 KiB back.
void fillUp(const std::string& path, int blocks = 0);
// Whole percent of free blocks on the volume that holds dir, read with
// statvfs on our own (not with the program's gauge under test); -1 when it
// can't be read.
int volumePercent(const std::string& dir);

// Ends the whole test process with a message once seconds have passed while
// it lives: a call that blocks (an open of a FIFO, a read of a medium that
// stopped answering) fails its test within seconds, not at ctest's timeout.
class Watchdog {
public:
    Watchdog(unsigned seconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};
