// big_tree.cpp: a tree as slow to scan as a big collection, whatever the machine holds.
#include "big_tree.h"

#include "candidate_list.h"
#include "scan_source.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// A file costs the scan a fraction of a microsecond, far less than making it;
// a link costs a path walk: ours wind through a chain of links whose targets
// are thousands of "." steps, so one costs as much as a thousand files.
enum { kLinksPerFolder = 100, kChainLinks = 8, kDotSteps = 2000, kMaxLinks = 200000 };

static bool makeLink(const std::string& target, const std::string& path)
{
    if (symlink(target.c_str(), path.c_str()) == 0)
        return true;
    ADD_FAILURE() << "symlink " << path << " -> " << target.substr(0, 40) << "...: " << strerror(errno);
    return false;
}

// The chain lies in a dot-folder, which the scan never lists: only the
// links of the tree lead through it, to the one empty file at its end.
static bool makeChain(const std::string& dir)
{
    std::string chain = dir + "/.kette";
    writeFile(chain + "/lied.mp3", "");
    std::string steps;
    for (int i = 0; i < kDotSteps; ++i)
        steps += "./";
    std::string previous = "lied.mp3";
    for (int i = 0; i < kChainLinks; ++i) {
        std::string name = "glied" + std::to_string(i);
        if (!makeLink(steps + previous, chain + "/" + name))
            return false;
        previous = name;
    }
    return true;
}

// Folder number folder of the tree, with its links to the chain's end.
static bool makeFolderOfLinks(const std::string& dir, int folder)
{
    char name[32];
    snprintf(name, sizeof name, "/Ordner%04d", folder);
    std::string path = dir + name;
    makeDirs(path);
    const std::string target = "../.kette/glied" + std::to_string(kChainLinks - 1);
    for (int i = 0; i < kLinksPerFolder; ++i) {
        snprintf(name, sizeof name, "/lied%03d.mp3", i);
        if (!makeLink(target, path + name))
            return false;
    }
    return true;
}

static double wholeScanSeconds(const std::string& dir)
{
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, scanSource(dir.c_str()));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    emptyCandidates();
    return seconds;
}

double makeSlowToScanTree(const std::string& dir, double minSeconds)
{
    makeDirs(dir);
    if (!makeChain(dir))
        return 0;
    int folders = 0;
    double seconds = 0;
    for (int wanted = 1; seconds < minSeconds && folders * kLinksPerFolder < kMaxLinks; wanted *= 2) {
        for (; folders < wanted; ++folders) {
            if (!makeFolderOfLinks(dir, folders))
                return 0;
        }
        seconds = wholeScanSeconds(dir);
    }
    return seconds;
}
