// test_drive_scan.cpp: source lines on a drive (the root, backslashes), and the target-inside-source climb.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "scan_source.h"
#include "target_in_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The candidates' paths, sorted; the list is emptied.
static std::vector<std::string> takeCandidates()
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < g_candidateCount; ++i) {
        CandidateEntry* entry = candidateAt(i);
        EXPECT_TRUE(entry && entry->path) << "index " << i << " of " << g_candidateCount;
        if (entry && entry->path)
            paths.push_back(entry->path);
    }
    emptyCandidates();
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Sub-folders three deep: with _stati64's identities (inode 0, one device
// per drive) the walk would take each of them for an ancestor and stop.
static void makeMusicDrive()
{
    writeFile("T:/lied.mp3", "1");
    writeFile("T:/Musik/b.mp3", "2");
    writeFile("T:/Musik/Pop/Neu/c.mp3", "3");
    writeFile("T:/Musik/.punkt.mp3", "4");
    writeFile("T:/.versteckt/d.mp3", "5");
    makeDirs("T:/Leer");
}

TEST_F(DriveT, SourceLinesOnADriveListWhatTheyName)
{
    makeMusicDrive();
    const std::vector<std::string> wholeDrive = {"T:/Musik/Pop/Neu/c.mp3", "T:/Musik/b.mp3",
                                                 "T:/lied.mp3"};
    const std::vector<std::string> musik = {"T:/Musik/Pop/Neu/c.mp3", "T:/Musik/b.mp3"};
    struct Case {
        const char* typed;       // what a chooser or the user gave
        const char* line;        // the source line after normalizePath
        const std::vector<std::string>* files;
    } cases[] = {
        {"T:/", "T:/", &wholeDrive},
        {"T:\\", "T:/", &wholeDrive},
        {"T:", "T:/", &wholeDrive},
        {"T:\\Musik\\", "T:/Musik", &musik},
        {"T:/Musik", "T:/Musik", &musik},
    };
    for (const Case& c : cases) {
        char line[kPathBufferSize];
        strcpy(line, c.typed);
        normalizePath(line);
        EXPECT_STREQ(c.line, line) << "normalizePath(\"" << c.typed << "\")";
        EXPECT_EQ(0, scanSource(line)) << c.typed;
        EXPECT_EQ(*c.files, takeCandidates()) << "scanSource(\"" << line << "\")";
    }
}

TEST_F(DriveT, ScanOfAFileOrNothingFails)
{
    makeMusicDrive();
    for (const char* line : {"T:/lied.mp3", "T:/fehlt", "Q:"}) {
        EXPECT_EQ(-1, scanSource(line)) << line;
        EXPECT_EQ(0, g_candidateCount) << line;
        emptyCandidates();
    }
}

TEST_F(DriveT, TargetInsideASourceIsFoundByIdentity)
{
    makeMusicDrive();
    makeDirs("T:/Andere");
    struct Case {
        const char* target;
        const char* tree;
        int inside;
    } cases[] = {
        {"T:/Musik/Pop", "T:", 1},
        {"T:/Musik", "T:/Musik", 1},
        {"T:/musik/POP/Neu", "T:/Musik", 1},
        {"T:", "T:", 1},
        {"T:/Andere", "T:/Musik", 0},
        {"T:", "T:/Musik", 0},
        {"T:/Musik", "C:", 0},
    };
    for (const Case& c : cases) {
        Held target(c.target);
        FileId tree;
        platformFileId(c.tree, &tree);
        EXPECT_EQ(c.inside, isInsideTree(target.folder, &tree))
            << "isInsideTree(\"" << c.target << "\", \"" << c.tree << "\")";
    }
}
