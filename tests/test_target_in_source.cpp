// test_target_in_source.cpp: a target that lies inside a source tree, where
// every existing file may be an original of the user's.
#include "fill_model.h"
#include "group_interval.h"
#include "platform.h"
#include "small_mount.h"
#include "target_in_source.h"
#include "test_files.h"
#include "window_fixture.h"
#include "window_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

// Tests that run the fill through a window of their own.
using TargetInsideSource = StartedWindow;

namespace {

// isInsideTree for the folder dir names, held for the climb, and the tree's
// identity now; 0 where dir can't be held.
int isInside(const std::string& dir, const std::string& tree)
{
    PlatformFolder folder;
    if (platformOpenFolder(dir.c_str(), &folder) != 0)
        return 0;
    FileId treeId;
    platformFileId(tree.c_str(), &treeId);
    int inside = isInsideTree(folder, &treeId);
    platformCloseFolder(folder);
    return inside;
}

} // namespace

TEST(IsInsideTree, ByIdentityOfTheDirectories)
{
    TempDir tmp;
    const std::string tree = tmp / "Musik";
    makeDirs(tree + "/Pop/Neu");
    makeDirs(tmp / "Musik2");
    makeDirs(tmp / "Andere");
    ASSERT_EQ(0, symlink((tree + "/Pop").c_str(), (tmp / "zumPop").c_str()));
    ASSERT_EQ(0, symlink((tmp / "Andere").c_str(), (tree + "/zuAndere").c_str()));
    // Long enough that climbing by appending "/.." would not fit a path buffer.
    std::string deep = tree + "/Pop";
    while (deep.size() < 250)
        deep += "/d";
    makeDirs(deep);
    std::string deepViaLink = tmp / "zumPop";
    while (deepViaLink.size() < 250)
        deepViaLink += "/e";
    makeDirs(deepViaLink);

    struct Case {
        const char* name;
        std::string dir, tree;
        int inside;
    } cases[] = {
        {"same directory", tree, tree, 1},
        {"same directory, other spelling", tree + "/./", tree, 1},
        {"same directory, through ..", tree + "/Pop/..", tree, 1},
        {"child", tree + "/Pop", tree, 1},
        {"grandchild", tree + "/Pop/Neu", tree, 1},
        {"deep below, long path", deep, tree, 1},
        {"deep below a link into the tree", deepViaLink, tree, 1},
        {"sibling", tmp / "Andere", tree, 0},
        {"sibling whose name begins alike", tmp / "Musik2", tree, 0},
        {"parent", tmp.path(), tree, 0},
        {"root", "/", tree, 0},
        {"everything lies inside the root", tree, "/", 1},
        {"link from outside into the tree", tmp / "zumPop", tree, 1},
        {"link from the tree to outside", tree + "/zuAndere", tree, 0},
        {"tree given through a link", tree + "/Pop/Neu", tmp / "zumPop", 1},
        {"target missing", tree + "/fehlt", tree, 0},
        {"tree missing", tree + "/Pop", tmp / "fehlt", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, isInside(c.dir, c.tree))
            << c.name << ": isInside(\"" << c.dir << "\", \"" << c.tree << "\")";

    // A relative target is climbed from the working directory.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir((tree + "/Pop/Neu").c_str()));
    EXPECT_EQ(1, isInside(".", tree));
    EXPECT_EQ(1, isInside("../..", tree));
    EXPECT_EQ(0, isInside("../../..", tree));
    EXPECT_EQ(0, isInside(".", tmp / "Andere"));
    EXPECT_EQ(0, chdir(cwd));
    free(cwd);
}

// A file system mounted inside the tree is climbed out of through its
// mount point like any other directory.
TEST(IsInsideTree, AcrossAMountPoint)
{
    TempDir tmp;
    makeDirs(tmp / "Musik/stick");
    TmpfsMount stick(tmp / "Musik/stick", 256);
    SKIP_UNLESS_MOUNTED(stick.failure());
    makeDirs(tmp / "Musik/stick/Neu");
    EXPECT_EQ(1, isInside(tmp / "Musik/stick/Neu", tmp / "Musik"));
    EXPECT_EQ(0, isInside(tmp / "Musik", tmp / "Musik/stick"));
}

// With numbering off, a copy into a folder of the tree would take the name
// of an original there: that candidate is passed over, the original kept.
// A copy of the fill not yet under its name (its group waits for one flush)
// takes its name as well: a second lied.mp3 of the same group is passed
// over as a name the run gave already, not put in place of the first.
// Every other file is copied.
TEST_F(TargetInsideSource, NumberingOffReplacesNoOriginal)
{
    TempDir tmp;
    const std::string tree = tmp / "Musik";
    const std::vector<std::pair<std::string, std::string>> originals = {
        {"lied.mp3", "original oben"},    {"Pop/lied.mp3", "original Pop"},
        {"Pop/neu.mp3", "neu"},           {"Alt/lied.mp3", "original Alt"},
        {"Alt/alt.mp3", "alt"},
    };
    for (const auto& file : originals)
        writeFile(tree + "/" + file.first, file.second);
    makeDirs(tree + "/Leer");
    ASSERT_EQ(0, symlink((tree + "/Pop").c_str(), (tmp / "zumPop").c_str()));
    // One group for the whole fill: no copy gets its name before the end.
    GroupInterval oneGroup(60000);

    struct Case {
        const char* name;
        std::string target;
        std::string status;                 // "@": the bytes of the copies made
        std::vector<std::string> copies;    // new names in the target
        std::vector<std::string> clashing;  // sources of lied.mp3: all but a copied one passed over
    } cases[] = {
        // The scan leaves out the target and all below it: here the whole tree.
        {"the tree itself", tree, "Fertig! Keine Datei kopiert, alle Dateien bearbeitet.", {}, {}},
        // Pop is left out; Alt/ and the top lied.mp3 would replace Pop/lied.mp3.
        {"a folder of the tree", tree + "/Pop",
         "Fertig! 1 Datei kopiert (3 Byte), alle Dateien bearbeitet, 2 übersprungen.", {"alt.mp3"},
         {"lied.mp3", "Alt/lied.mp3"}},
        {"that folder through a link", tmp / "zumPop",
         "Fertig! 1 Datei kopiert (3 Byte), alle Dateien bearbeitet, 2 übersprungen.", {"alt.mp3"},
         {"lied.mp3", "Alt/lied.mp3"}},
        // Three lied.mp3 into an empty folder: the first one picked is copied
        // (the top one is a byte longer than the others).
        {"an empty folder of the tree", tree + "/Leer",
         "Fertig! 3 Dateien kopiert (@ Byte), alle Dateien bearbeitet, 2 übersprungen.",
         {"alt.mp3", "lied.mp3", "neu.mp3"}, {"lied.mp3", "Pop/lied.mp3", "Alt/lied.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before = listDir(c.target);
        RunRecord run = runThroughWindow({{tree}, c.target, false, "0"});
        for (const auto& file : originals)
            EXPECT_EQ(file.second, readFile(tree + "/" + file.first)) << file.first;
        std::vector<std::string> added;
        size_t bytes = 0;
        for (const std::string& name : listDir(c.target)) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                added.push_back(name);
                bytes += readFile(c.target + "/" + name).size();
            }
        }
        EXPECT_EQ(c.copies, added) << "the copies the fill must have made";
        std::string status = c.status;
        if (status.find('@') != std::string::npos)
            status.replace(status.find('@'), 1, std::to_string(bytes));
        EXPECT_EQ(status, run.status);
        // Each source of the clashing name is listed with its reason, but for
        // the one that was copied, in the fill's random order.
        const bool liedCopied = std::find(added.begin(), added.end(), "lied.mp3") != added.end();
        const std::string reason = liedCopied ? "Name in diesem Lauf schon vergeben" : "Name im Ziel schon belegt";
        std::vector<std::string> passedOver;
        for (const std::string& name : c.clashing)
            if (!liedCopied || readFile(tree + "/" + name) != readFile(c.target + "/lied.mp3"))
                passedOver.push_back(tree + "/" + name);
        if (passedOver.empty()) {
            EXPECT_EQ("", run.tooltip);
        } else {
            std::sort(passedOver.begin(), passedOver.end());
            bool listed = false;
            do {
                std::string expected = "Übersprungen:";
                for (const std::string& path : passedOver)
                    expected += "\n" + path + ": " + reason;
                listed = listed || inTooltipLines(expected) == run.tooltip;
            } while (std::next_permutation(passedOver.begin(), passedOver.end()));
            EXPECT_TRUE(listed) << run.tooltip;
        }
        for (const std::string& name : added) {
            auto first = std::find_if(run.passes.begin(), run.passes.end(),
                                      [&](const WindowView& pass) { return baseName(pass.source) == name; });
            ASSERT_NE(run.passes.end(), first) << name;
            EXPECT_EQ(readFile(first->source), readFile(c.target + "/" + name))
                << name << " must be the copy of the first file of that name";
            unlink((c.target + "/" + name).c_str());
        }
        EXPECT_TRUE(dotNames(c.target).empty());
    }
}

// Everything outside the target is copied; the target's own files are not
// listed, so none of them is copied into it again.
TEST_F(TargetInsideSource, NumberingOnCopiesEverythingOutsideTheTarget)
{
    TempDir tmp;
    const std::string tree = tmp / "Musik";
    writeFile(tree + "/lied.mp3", "original oben");
    writeFile(tree + "/Pop/lied.mp3", "original Pop");
    writeFile(tree + "/Pop/neu.mp3", "neu");

    RunRecord run = runThroughWindow({{tree}, tree + "/Pop", true, "0"});

    EXPECT_EQ("Fertig! 1 Datei kopiert (13 Byte), alle Dateien bearbeitet.", run.status);
    EXPECT_EQ((std::vector<std::string>{"0000-", "lied.mp3", "neu.mp3"}),
              [&] {
                  std::vector<std::string> names;
                  for (const std::string& name : listDir(tree + "/Pop"))
                      names.push_back(name.size() > 5 && name[4] == '-' ? name.substr(0, 5) : name);
                  std::sort(names.begin(), names.end());
                  return names;
              }());
    ASSERT_EQ(1u, run.passes.size());
    EXPECT_EQ(tree + "/lied.mp3", run.passes[0].source);
    EXPECT_EQ("original oben", readFile(tree + "/Pop/0000-lied.mp3"));
    EXPECT_EQ("original oben", readFile(tree + "/lied.mp3"));
    EXPECT_EQ("original Pop", readFile(tree + "/Pop/lied.mp3"));
}

// "nochmal" into a target inside its source: every run lists the originals
// alone, never the copies that the runs before left in the target.
TEST_F(TargetInsideSource, NochmalTwiceMakesNoCopiesOfCopies)
{
    TempDir tmp;
    const std::string tree = tmp / "S";
    writeFile(tree + "/mine.mp3", "meins");
    writeFile(tree + "/Pop/pop.mp3", "pop");
    makeDirs(tree + "/stick");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RunRecord record = runThroughWindow({{tree}, tree + "/stick", true, "0"});
        EXPECT_TRUE(record.atRest);
        ASSERT_EQ(2u, record.passes.size()) << "only the two originals are candidates";
        for (const WindowView& pass : record.passes)
            EXPECT_EQ(std::string::npos, pass.source.find("/stick/")) << pass.source;
    }
    std::vector<std::string> names = listDir(tree + "/stick");
    EXPECT_GE(names.size(), 2u);
    EXPECT_LE(names.size(), 4u) << "two numbers and two names give four copies at most";
    for (const std::string& name : names) {
        ASSERT_GT(name.size(), 5u) << name;
        EXPECT_TRUE(name.substr(5) == "mine.mp3" || name.substr(5) == "pop.mp3")
            << name << " is a copy of a copy";
        EXPECT_EQ(name.substr(5) == "mine.mp3" ? "meins" : "pop", readFile(tree + "/stick/" + name));
    }
    EXPECT_EQ("meins", readFile(tree + "/mine.mp3"));
    EXPECT_EQ("pop", readFile(tree + "/Pop/pop.mp3"));
}
