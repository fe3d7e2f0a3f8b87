// test_source_target.cpp: "...", "zufügen" and "entfernen" with a scripted directory chooser.
#include "filler_ui.h"
#include "shown_path.h"
#include "source_target.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ChooserCall {
    std::string message;
    std::string start;
    int relative;
};

// Stands in for fl_dir_chooser: records what it is given and answers from a
// script (nullopt is a cancel). Like the real one it hands out a buffer of
// its own that the next call overwrites.
struct FakeChooser {
    std::vector<ChooserCall> calls;
    std::deque<std::optional<std::string>> answers;
    std::string returned;
};
FakeChooser g_fake;

char* fakeDirChooser(const char* message, const char* start, int relative)
{
    g_fake.calls.push_back({message ? message : "(null)", start ? start : "(null)", relative});
    if (g_fake.answers.empty()) {
        ADD_FAILURE() << "the chooser was opened once more than the test expected";
        return nullptr;
    }
    std::optional<std::string> answer = g_fake.answers.front();
    g_fake.answers.pop_front();
    if (!answer)
        return nullptr;
    g_fake.returned = *answer;
    return &g_fake.returned[0];
}

const std::optional<std::string> kCancel = std::nullopt;
const char* const kSourceTitle = "Quellverzeichnis auswählen";
const char* const kTargetTitle = "Zielverzeichnis auswählen";

class SourceTarget : public StartedWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartedWindow::SetUp());
        g_fake = FakeChooser();
        g_dirChooser = fakeDirChooser;
    }

    // Presses a button with the chooser scripted to give answer; afterwards
    // the chooser's buffer is scribbled over, as its next call would.
    void press(Fl_Button* button, std::optional<std::string> answer)
    {
        g_fake.answers.push_back(answer);
        button->do_callback();
        std::fill(g_fake.returned.begin(), g_fake.returned.end(), 'X');
    }
    void addSource(std::optional<std::string> answer) { press(ui->addSourceButton, answer); }
    void chooseTarget(std::optional<std::string> answer) { press(ui->chooseTargetButton, answer); }
    void removeSource() { ui->removeSourceButton->do_callback(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (int i = 1; i <= ui->sourceBrowser->size(); ++i) {
            const char* text = ui->sourceBrowser->text(i);
            result.push_back(text ? text : "(null)");
        }
        return result;
    }
    // The start directory the source chooser is given next, seen by opening it.
    std::string nextSourceStart()
    {
        size_t before = g_fake.calls.size();
        addSource(kCancel);
        if (g_fake.calls.size() != before + 1)
            return "(chooser not opened)";
        return g_fake.calls.back().start;
    }
};

typedef std::vector<std::string> Lines;

TEST_F(SourceTarget, AddListsTheNormalisedPathAndStartsNextInItsParent)
{
    struct Case {
        const char* name;
        std::string chosen;
        std::string line;
        std::string nextStart;
    } cases[] = {
        {"trailing slash", "D:/Musik/Pop/", "D:/Musik/Pop", "D:/Musik"},
        {"no trailing slash", "D:/Musik/Pop", "D:/Musik/Pop", "D:/Musik"},
        // On Linux a backslash is part of a name; only Windows turns it into '/'.
        {"backslashes, letters of a name", "D:\\Musik\\Pop\\", "D:\\Musik\\Pop\\", "D:\\Musik\\Pop\\"},
        {"drive root", "D:/", "D:", "D:"},
        {"drive root with backslash", "D:\\", "D:\\", "D:\\"},
        {"a folder AC\\DC", "/Musik/AC\\DC/", "/Musik/AC\\DC", "/Musik"},
        {"folder on a drive root", "D:/Musik", "D:/Musik", "D:"},
        {"root", "/", "/", "/"},
        // The root, not an empty start, which FLTK's chooser takes as its working folder.
        {"folder below root", "/Musik/", "/Musik", "/"},
        {"only one trailing slash goes", "/media/usb//", "/media/usb/", "/media/usb"},
        {"no slash at all", "Musik", "Musik", "Musik"},
        {"umlauts pass as bytes", "D:/Hörbücher/Ärzte/", "D:/Hörbücher/Ärzte", "D:/Hörbücher"},
        {"259 bytes, the most that fits", "/m/" + std::string(255, 'a') + "/",
         "/m/" + std::string(255, 'a'), "/m"},
    };
    for (const Case& c : cases) {
        ui->sourceBrowser->clear();
        initRememberedDirs();
        g_fake.calls.clear();

        addSource(c.chosen);
        ASSERT_EQ(1u, g_fake.calls.size()) << c.name;
        EXPECT_EQ(kSourceTitle, g_fake.calls[0].message) << c.name;
        EXPECT_EQ("/", g_fake.calls[0].start) << c.name << ": the first chooser starts at /";
        EXPECT_EQ(0, g_fake.calls[0].relative) << c.name;
        EXPECT_EQ(Lines{c.line}, lines()) << c.name << ": chosen \"" << c.chosen << "\"";
        EXPECT_EQ(nullptr, ui->sourceBrowser->data(1)) << c.name;
        EXPECT_EQ(c.nextStart, g_lastSourceDir) << c.name;
        EXPECT_EQ(c.nextStart, nextSourceStart()) << c.name;
    }
}

TEST_F(SourceTarget, AddKeepsOrderAndDuplicatesAndEachStartDirectory)
{
    addSource("D:/Musik/Pop/");
    addSource("D:/Musik/Pop");
    addSource("E:/Hörspiele/");
    EXPECT_EQ((Lines{"D:/Musik/Pop", "D:/Musik/Pop", "E:/Hörspiele"}), lines())
        << "the same directory twice must give two lines, in the order added";
    ASSERT_EQ(3u, g_fake.calls.size());
    EXPECT_EQ("/", g_fake.calls[0].start);
    EXPECT_EQ("D:/Musik", g_fake.calls[1].start);
    EXPECT_EQ("D:/Musik", g_fake.calls[2].start);
    EXPECT_STREQ("E:", g_lastSourceDir);

    // The target chooser has its own start, untouched by the adds.
    chooseTarget("F:/");
    EXPECT_EQ(kTargetTitle, g_fake.calls.back().message);
    EXPECT_EQ("/", g_fake.calls.back().start);
    EXPECT_STREQ("E:", g_lastSourceDir) << "choosing a target must not move the source start";
}

TEST_F(SourceTarget, CancelledAddChangesNothing)
{
    addSource("D:/Musik/Pop/");
    ui->targetInput->value("E:/");
    addSource(kCancel);
    EXPECT_EQ(Lines{"D:/Musik/Pop"}, lines());
    EXPECT_STREQ("D:/Musik", g_lastSourceDir);
    EXPECT_STREQ("E:/", ui->targetInput->value());
    EXPECT_STREQ("", ui->statusOutput->value());
    EXPECT_EQ("D:/Musik", nextSourceStart());
}

// A path that does not fit the 260-byte buffer is refused whole: no line,
// and the start directory is neither cut nor emptied.
TEST_F(SourceTarget, AddRefusesAPathLongerThan259Bytes)
{
    addSource("D:/Musik/Pop/");
    struct Case {
        const char* name;
        std::string chosen;
    } cases[] = {
        {"260 bytes", "/m/" + std::string(257, 'a')},
        {"260 bytes of which the trailing slash would go", "/m/" + std::string(256, 'a') + "/"},
        {"far too long", "/m/" + std::string(4000, 'a')},
    };
    for (const Case& c : cases) {
        addSource(c.chosen);
        EXPECT_EQ(Lines{"D:/Musik/Pop"}, lines()) << c.name << ": must add nothing";
        EXPECT_STREQ("D:/Musik", g_lastSourceDir) << c.name;
        EXPECT_EQ("D:/Musik", nextSourceStart()) << c.name;
    }
}

TEST_F(SourceTarget, TargetTakesTheChoiceUnchangedAndCancelKeepsTheField)
{
    struct Case {
        const char* name;
        const char* before;
        std::optional<std::string> chosen;
        std::string after;
    } cases[] = {
        {"drive root kept as returned", "", "E:/", "E:/"},
        {"replaces typed text", "/alt/ziel", "/media/usb/Musik/", "/media/usb/Musik/"},
        {"backslashes kept", "", "E:\\Musik\\", "E:\\Musik\\"},
        {"umlauts kept", "", "E:/Hörbücher/", "E:/Hörbücher/"},
        {"longer than a path buffer, kept whole", "", "/z/" + std::string(400, 'z'),
         "/z/" + std::string(400, 'z')},
        {"cancel keeps a typed path", "E:/Musik", kCancel, "E:/Musik"},
        {"cancel keeps a half-typed one", "/media/us", kCancel, "/media/us"},
        {"cancel on an empty field", "", kCancel, ""},
    };
    // One after another: the start stays "/" whatever was chosen before.
    for (const Case& c : cases) {
        ui->targetInput->value(c.before);
        g_fake.calls.clear();
        chooseTarget(c.chosen);
        ASSERT_EQ(1u, g_fake.calls.size()) << c.name;
        EXPECT_EQ(kTargetTitle, g_fake.calls[0].message) << c.name;
        EXPECT_EQ("/", g_fake.calls[0].start) << c.name;
        EXPECT_EQ(0, g_fake.calls[0].relative) << c.name;
        EXPECT_EQ(c.after, ui->targetInput->value()) << c.name;
        EXPECT_STREQ("/", g_lastTargetDir) << c.name;
    }
    EXPECT_STREQ("/", g_lastSourceDir) << "choosing a target must not move the source start";
    EXPECT_EQ(0, ui->sourceBrowser->size());
}

TEST_F(SourceTarget, RemoveTakesOnlyTheCurrentLine)
{
    struct Case {
        const char* name;
        std::vector<int> select; // in this order, the last one becomes current
        Lines after;
    } cases[] = {
        {"no line current", {}, {"D:/Musik/A", "D:/Musik/B", "D:/Musik/C", "D:/Musik/D"}},
        {"one line current", {2}, {"D:/Musik/A", "D:/Musik/C", "D:/Musik/D"}},
        {"three selected", {1, 2, 3}, {"D:/Musik/A", "D:/Musik/B", "D:/Musik/D"}},
        {"three selected, first made current", {3, 2, 1},
         {"D:/Musik/B", "D:/Musik/C", "D:/Musik/D"}},
        {"last line", {4}, {"D:/Musik/A", "D:/Musik/B", "D:/Musik/C"}},
    };
    for (const Case& c : cases) {
        ui->sourceBrowser->clear();
        initRememberedDirs();
        for (const char* dir : {"D:/Musik/A/", "D:/Musik/B/", "D:/Musik/C/", "D:/Musik/D/"})
            addSource(dir);
        for (int line : c.select)
            ui->sourceBrowser->select(line);
        g_fake.calls.clear();

        removeSource();
        EXPECT_EQ(c.after, lines()) << c.name;
        EXPECT_EQ(0, ui->sourceBrowser->value()) << c.name << ": no line is current after";
        removeSource();
        EXPECT_EQ(c.after, lines()) << c.name << ": a second press must remove nothing";
        EXPECT_STREQ("D:/Musik", g_lastSourceDir) << c.name << ": removing moved the start";
        EXPECT_TRUE(g_fake.calls.empty()) << c.name << ": \"entfernen\" opened a chooser";
    }
}

TEST_F(SourceTarget, RemoveOnAnEmptyListDoesNothing)
{
    removeSource();
    EXPECT_EQ(0, ui->sourceBrowser->size());
    EXPECT_STREQ("/", g_lastSourceDir);
    EXPECT_TRUE(g_fake.calls.empty());
}

// On Windows the window shows Windows' spelling and takes a target as
// Explorer and the command line give it; the rules, tried here on Linux.
TEST(WindowsSpelling, PathsShowWithBackslashesAndTargetsAreTakenAsWindowsTakesThem)
{
    struct Shown {
        const char* path;
        const char* shown;
    } shown[] = {
        {"T:/Musik/Pop/lied.mp3", "T:\\Musik\\Pop\\lied.mp3"},
        {"T:", "T:\\"},
        {"\\\\server/share/Musik", "\\\\server\\share\\Musik"},
        {"", ""},
    };
    for (const Shown& c : shown) {
        EXPECT_EQ(c.shown, shownPath(c.path, true)) << c.path;
        EXPECT_EQ(c.path, shownPath(c.path, false)) << c.path << ": Linux shows the path as it is";
    }
    struct Start {
        const char* added;
        const char* start;
    } starts[] = {
        {"T:/Musik", "T:\\"},
        {"T:/Musik/Pop", "T:\\Musik"},
        {"T:", "T:\\"},
        {"/Musik", "\\"},
    };
    for (const Start& c : starts)
        EXPECT_EQ(c.start, startOfNextChoice(c.added, true)) << c.added;
    struct Taken {
        const char* typed;
        const char* taken;
    } taken[] = {
        {"\"T:\\Ziel\"", "T:\\Ziel"},
        {"T:\\Ziel ", "T:\\Ziel"},
        {"\"T:\\Ziel\"  ", "T:\\Ziel"},
        {"\"T:\\Ziel \"", "T:\\Ziel"},
        {"T:\\Mein Ziel", "T:\\Mein Ziel"},
        {"\"", "\""},
        {"   ", ""},
    };
    for (const Taken& c : taken) {
        EXPECT_EQ(c.taken, takenTarget(c.typed, true)) << c.typed;
        EXPECT_EQ(c.typed, takenTarget(c.typed, false)) << c.typed << ": Linux takes the text as it is";
    }
}

} // namespace
