// test_drive_spellings.cpp: paths typed in "\\?\" form, and drive roots
// while the drive's current directory is elsewhere, through identity, the
// climb, the scan and whole runs.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"
#include "target_in_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> takeCandidates()
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < g_candidateCount; ++i)
        paths.push_back(candidateAt(i)->path);
    emptyCandidates();
    std::sort(paths.begin(), paths.end());
    return paths;
}

FileId idOf(const char* path)
{
    FileId id;
    platformFileId(path, &id);
    return id;
}

// Whether the folder target, held, lies inside the tree named by tree.
int insideTree(const char* target, const char* tree)
{
    Held held(target);
    FileId treeId = idOf(tree);
    return held.held ? isInsideTree(held.folder, &treeId) : -1;
}

} // namespace

// The layer takes every spelling of one folder for that folder, and
// climbs through ".." from each.
TEST_F(DriveT, LongFormsNameTheFoldersTheirPlainFormsName)
{
    makeDirs("T:/Musik/Pop");
    makeDirs("T:/Andere");
    const char* musik[] = {"\\\\?\\T:\\Musik", "//?/T:/Musik", "\\\\?\\T:\\Musik\\",
                           "\\\\?\\T:\\Musik\\Pop\\..", "\\\\?\\UNC\\kalvorin\\stick\\Musik"};
    FileId plain = idOf("T:/Musik");
    ASSERT_TRUE(plain.known);
    for (const char* spelling : musik) {
        FileId id = idOf(spelling);
        EXPECT_TRUE(platformSameFile(&plain, &id)) << spelling;
    }
    struct Case {
        const char* target;
        const char* tree;
        int inside;
    } cases[] = {
        {"\\\\?\\T:\\Musik\\Pop", "T:/Musik", 1},
        {"//?/T:/Musik/Pop", "T:/Musik", 1},
        {"T:/Musik/Pop", "\\\\?\\T:\\Musik", 1},
        {"\\\\?\\T:\\Andere", "T:/Musik", 0},
        {"//?/T:/Andere", "T:/Musik", 0},
        {"T:/Andere", "//?/T:/Musik", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, insideTree(c.target, c.tree))
            << "isInsideTree(\"" << c.target << "\", \"" << c.tree << "\")";
}

// A target typed in long form outside every source: the old file there is
// replaced and a left-over temporary file goes, as for the plain spelling.
TEST_F(DriveT, ATargetTypedInLongFormIsTheFolderItNames)
{
    const char* spellings[] = {"\\\\?\\T:\\Ziel", "//?/T:/Ziel", "\\\\?\\T:\\Ziel\\",
                               "\\\\?\\UNC\\kalvorin\\stick\\Ziel"};
    writeFile("T:/Musik/lied.mp3", "neu");
    for (const char* spelling : spellings) {
        writeFile("T:/Ziel/lied.mp3", "alt");
        writeFile("T:/Ziel/.kalvorin-Ab3dE9xZ", "halb");
        RecordingView view;
        view.target = spelling;
        view.numbering = false;
        view.sources = {"T:/Musik"};
        runFill(view);
        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end) << spelling;
        EXPECT_EQ(0, view.lastOutcome.passedOver) << spelling;
        EXPECT_EQ("neu", readFile("T:/Ziel/lied.mp3")) << spelling << ": the old file must be replaced";
        EXPECT_EQ(std::vector<std::string>{"lied.mp3"}, listDir("T:/Ziel"))
            << spelling << ": the left-over must go";
        removeTree("T:/Ziel");
    }
}

// A source line in long form with the target inside it: the scan leaves
// the target out, and the original there is kept.
TEST_F(DriveT, ASourceTypedInLongFormHoldsTheTargetInsideIt)
{
    writeFile("T:/Musik/lied.mp3", "neu");
    writeFile("T:/Musik/Ziel/lied.mp3", "meins");
    for (const char* spelling : {"\\\\?\\T:\\Musik", "//?/T:/Musik/"}) {
        RecordingView view;
        view.target = "T:/Musik/Ziel";
        view.numbering = false;
        view.sources = {spelling};
        runFill(view);
        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end) << spelling;
        EXPECT_EQ((std::vector<std::string>{"range 1"}), view.callsStartingWith("range "))
            << spelling << ": the target must be left out of the scan";
        EXPECT_EQ(1, view.lastOutcome.passedOver) << spelling << ": the original is in the way";
        EXPECT_EQ("meins", readFile("T:/Musik/Ziel/lied.mp3")) << spelling;
    }
}

// A program started from the stick has its current directory there. A
// drive root in every spelling is still the root: never T:\Musik.
class DriveRoot : public DriveT {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DriveT::SetUp());
        writeFile("T:/lied.mp3", "1");
        writeFile("T:/Musik/b.mp3", "2");
        writeFile("T:/Andere/c.mp3", "3");
        cwd.emplace();
        ASSERT_TRUE(cwd->enter("T:\\Musik"));
    }
    void TearDown() override
    {
        cwd.reset();  // a folder that is the current directory can't be removed
        emptyCandidates();
        DriveT::TearDown();
    }
    std::optional<CurrentDirectory> cwd;
};

const char* const kRootSpellings[] = {"T:", "T:\\", "T:/", "\\\\?\\T:\\", "t:"};

TEST_F(DriveRoot, IsTheRootForIdentityAndTheClimb)
{
    FileId root = idOf("T:/Andere/..");
    FileId musik = idOf("T:/Musik");
    ASSERT_TRUE(root.known && musik.known);
    ASSERT_FALSE(platformSameFile(&root, &musik));
    for (const char* spelling : kRootSpellings) {
        FileId id = idOf(spelling);
        EXPECT_TRUE(platformSameFile(&root, &id)) << spelling;
        EXPECT_EQ(0, insideTree(spelling, "T:/Musik")) << spelling;
        EXPECT_EQ(1, insideTree("T:/Andere", spelling)) << spelling;
    }
}

TEST_F(DriveRoot, AsASourceLineListsTheWholeDrive)
{
    for (const char* spelling : kRootSpellings) {
        char line[kPathBufferSize];
        ASSERT_EQ(0, copyNormalized(line, spelling));
        const std::string root = line;
        EXPECT_EQ(std::string(1, spelling[0] == 't' ? 't' : 'T') + ":/", root) << spelling;
        EXPECT_EQ(0, scanSource(line)) << spelling;
        EXPECT_EQ((std::vector<std::string>{root + "Andere/c.mp3", root + "Musik/b.mp3", root + "lied.mp3"}),
                  takeCandidates())
            << spelling << ", normalised " << line;
        EXPECT_EQ(0, scanSource(spelling)) << spelling << " as the layer gets it";
        EXPECT_EQ(3u, takeCandidates().size()) << spelling << " as the layer gets it";
    }
}

TEST_F(DriveRoot, AsTheTargetTakesTheCopies)
{
    removeTree("C:/kalvorin-wurzel");
    writeFile("C:/kalvorin-wurzel/neu.mp3", "neu");
    for (const char* spelling : kRootSpellings) {
        RecordingView view;
        view.target = spelling;
        view.numbering = false;
        view.sources = {"C:/kalvorin-wurzel"};
        runFill(view);
        EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end) << spelling;
        EXPECT_TRUE(pathExists("T:/neu.mp3")) << spelling << ": the copy belongs in the root";
        EXPECT_EQ((std::vector<std::string>{"b.mp3"}), listDir("T:/Musik")) << spelling;
        removeTree("T:/neu.mp3");
    }
    removeTree("C:/kalvorin-wurzel");
}

// A source line in long form whose folder goes during the fill ends the
// fill, naming the line in its plain form, as the plain spelling does: its
// files are not passed over one by one.
TEST_F(DriveT, ASourceTypedInLongFormThatGoesEndsTheFill)
{
    for (int i = 0; i < 4; ++i)
        writeFile("T:/Musik/lied" + std::to_string(i) + ".mp3", "x");
    makeDirs("T:/Ziel");
    RecordingView view;
    view.target = "T:/Ziel";
    view.sources = {"\\\\?\\T:\\Musik"};
    view.onBreathe = [&view](int) {
        if (view.callsStartingWith("copying ").size() == 2 && pathExists("T:/Musik"))
            removeTree("T:/Musik");
    };
    runFill(view);
    EXPECT_EQ((int)FillEnd::sourceGone, (int)view.lastOutcome.end);
    EXPECT_EQ("T:/Musik", std::string(view.lastOutcome.path));
    EXPECT_EQ(ENOENT, view.lastOutcome.err);
    EXPECT_EQ(1u, listDir("T:/Ziel").size());
}
