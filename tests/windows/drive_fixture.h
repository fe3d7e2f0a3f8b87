// drive_fixture.h: drive T: (a small tmpfs mapped by scripts/test-windows.sh) and file helpers on Win32.
#pragma once

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Free and total clusters of the volume at root (such as "T:\\"), straight
// from GetDiskFreeSpaceA. False when it can't be measured.
bool diskClusters(const char* root, uint64_t* freeClusters, uint64_t* totalClusters,
                  uint64_t* bytesPerCluster = nullptr);
// floor(free * 100 / total) of root, or -1 when it can't be measured.
int diskPercent(const char* root);

// The helpers below take UTF-8 paths and make the W calls with them, so that
// any name can be made and read back whatever the ANSI code page.
std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& text);
// An absolute path "T:/..." in the "\\?\T:\..." form, in which Windows takes
// every name as it is; the helpers below use it.
std::wstring longPath(const std::string& utf8);
// Writes content to path in binary, creating missing parent directories.
void writeFile(const std::string& path, const std::string& content);
// The whole content of path; fails the current test if it can't be read.
std::string readFile(const std::string& path);
void makeDirs(const std::string& path);
// The names in dir (no "." and ".."), sorted; dot-names included.
std::vector<std::string> listDir(const std::string& dir);
// The same in UTF-16, as the file system holds them.
std::vector<std::wstring> listDirWide(const std::wstring& dir);
void removeTree(const std::string& path);
bool pathExists(const std::string& path);
// The file attributes of path, or INVALID_FILE_ATTRIBUTES.
uint32_t attributesOf(const std::string& path);
// True when path has the hidden attribute.
bool isHidden(const std::string& path);
// A file of size bytes that fills clusters on the medium (or fails the test).
void writeFiller(const std::string& path, uint64_t size);

// Holds path open without FILE_SHARE_DELETE, as a virus scanner or an
// indexer may, and lets go of it after ms milliseconds from a second thread.
class HeldFile {
public:
    HeldFile(const std::string& path, int ms);
    ~HeldFile();

private:
    void* handle_;
    std::thread release_;
};

// Puts the current directory back when a test is done with it.
class CurrentDirectory {
public:
    CurrentDirectory();
    ~CurrentDirectory();
    // Makes dir the current directory (and its drive the current drive).
    bool enter(const char* dir);

private:
    wchar_t saved_[260];
};

// A folder held through the layer for the life of the object (open() fails
// the test when it can't be held).
class Held {
public:
    Held() = default;
    explicit Held(const char* path) { open(path); }
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    void open(const char* path);
    PlatformFolder folder = {0};
    bool held = false;
};

// Every test on T: starts on an empty drive and leaves one: the script maps
// a fresh tmpfs, and each test removes what it made.
class DriveT : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
