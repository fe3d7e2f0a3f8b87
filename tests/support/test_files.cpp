// test_files.cpp: temporary trees for tests, built and removed with plain POSIX calls.
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

TempDir::TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kalvorin-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << strerror(errno);
    path_ = buf.data();
}

TempDir::~TempDir()
{
    removeTree(path_);
}

std::string TempDir::operator/(const std::string& relative) const
{
    return path_ + "/" + relative;
}

void makeDirs(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                ADD_FAILURE() << "mkdir " << part << ": " << strerror(errno);
        }
    }
}

void writeFile(const std::string& path, const std::string& content)
{
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeDirs(path.substr(0, slash));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return std::string();
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> listDir(const std::string& dir)
{
    return sorted(listDirUnsorted(dir));
}

std::vector<std::string> listDirUnsorted(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        ADD_FAILURE() << "opendir " << dir << ": " << strerror(errno);
        return names;
    }
    while (struct dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::string patternContent(size_t size, unsigned seed)
{
    std::string content(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& c : content) {
        state = state * 1103515245u + 12345u;
        c = (char)(state >> 16);
    }
    return content;
}

bool pathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void fillUp(const std::string& path, int blocks)
{
    FILE* filler = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, filler) << path;
    std::string block(4096, 'v');
    long size = 0;
    while (fwrite(block.data(), 1, block.size(), filler) == block.size() && fflush(filler) == 0)
        size += (long)block.size();
    fclose(filler);
    ASSERT_EQ(0, truncate(path.c_str(), size - 4096L * blocks)) << path;
}

void pointLink(const std::string& link, const std::string& to)
{
    std::string fresh = link + ".neu";
    unlink(fresh.c_str());
    if (symlink(to.c_str(), fresh.c_str()) == 0)
        rename(fresh.c_str(), link.c_str());
}

void removeTree(const std::string& path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            while (struct dirent* e = readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    removeTree(path + "/" + e->d_name);
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::vector<std::string> dotNames(const std::string& dir)
{
    std::vector<std::string> dots;
    for (const std::string& name : listDir(dir))
        if (name[0] == '.')
            dots.push_back(name);
    return dots;
}

int volumePercent(const std::string& dir)
{
    struct statvfs vfs;
    if (statvfs(dir.c_str(), &vfs) != 0 || vfs.f_blocks == 0)
        return -1;
    return (int)((uint64_t)vfs.f_bavail * 100 / vfs.f_blocks);
}

static char s_watchdogMessage[256];

static void watchdogFired(int)
{
    ssize_t ignored = write(2, s_watchdogMessage, strlen(s_watchdogMessage));
    (void)ignored;
    _exit(1);
}

Watchdog::Watchdog(unsigned seconds, const char* what)
{
    snprintf(s_watchdogMessage, sizeof s_watchdogMessage,
             "\nFAILED: the watchdog ended the test after %u s: %s\n", seconds, what);
    signal(SIGALRM, watchdogFired);
    alarm(seconds);
}

Watchdog::~Watchdog()
{
    alarm(0);
    signal(SIGALRM, SIG_DFL);
}
