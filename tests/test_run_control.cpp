// test_run_control.cpp: whole runs through the start button, with presses and edits made from FLTK's check callbacks.
#include "big_tree.h"
#include "candidate_list.h"
#include "end_signals.h"
#include "end_status.h"
#include "fill_model.h"
#include "fill_target.h"
#include "path_buffer.h"
#include "filler_ui.h"
#include "platform.h"
#include "run_control.h"
#include "scan_source.h"
#include "small_mount.h"
#include "source_target.h"
#include "test_files.h"
#include "window_fixture.h"
#include "window_view.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Last: its X11 macros would spoil the headers above.
#include <FL/x.H>

namespace {

// Pressing the start button the way FLTK does when it is clicked.
void pressStart()
{
    g_ui->startButton->do_callback();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// One event of the mouse's first button over a button of the shown window
// (ButtonPress, ButtonRelease, or MotionNotify with the button held), sent
// through the X server as a real one would be and waited for: once this
// returns it waits in the program's event queue, to be handled at the next
// service call.
void queueButtonEvent(const Fl_Widget* button, int type)
{
    Window xid = fl_xid(g_ui->window);
    ASSERT_NE(0u, xid) << "the window must be shown";
    const int x = button->x() + button->w() / 2, y = button->y() + button->h() / 2;
    XEvent event = {};
    event.xbutton.type = type;
    event.xbutton.display = fl_display;
    event.xbutton.window = xid;
    event.xbutton.root = RootWindow(fl_display, fl_screen);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = g_ui->window->x() + x;
    event.xbutton.y_root = g_ui->window->y() + y;
    event.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    long mask = type == ButtonPress ? ButtonPressMask : type == ButtonRelease ? ButtonReleaseMask : Button1MotionMask;
    XSendEvent(fl_display, xid, False, mask, &event);
    XSync(fl_display, False);
}

// A whole click: the button down and up again.
void queueClickOn(const Fl_Widget* button)
{
    queueButtonEvent(button, ButtonPress);
    queueButtonEvent(button, ButtonRelease);
}

void queueClickOnStart()
{
    queueClickOn(g_ui->startButton);
}

// A press of key on the shown window through the X server, as a real key's
// two events; they wait in the event queue for the next service call. The
// key goes to the widget that has the focus, in window (the main one unless told).
void queueKey(KeySym key, Fl_Window* window = nullptr)
{
    Window xid = fl_xid(window ? window : g_ui->window);
    ASSERT_NE(0u, xid) << "the window must be shown";
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event = {};
        event.xkey.type = type;
        event.xkey.display = fl_display;
        event.xkey.window = xid;
        event.xkey.root = RootWindow(fl_display, fl_screen);
        event.xkey.time = CurrentTime;
        event.xkey.keycode = XKeysymToKeycode(fl_display, key);
        event.xkey.same_screen = True;
        XSendEvent(fl_display, xid, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(fl_display, False);
}

// What the window manager sends when the window's close box is clicked.
void queueCloseBox()
{
    Window xid = fl_xid(g_ui->window);
    ASSERT_NE(0u, xid) << "the window must be shown";
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.display = fl_display;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(fl_display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(fl_display, xid, False, NoEventMask, &event);
    XSync(fl_display, False);
}

// Lets the main loop handle what comes for about seconds, timeouts included.
void handleEventsFor(double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
        Fl::wait(0.01);
}

// The run's checks that showed the scan beginning: one per run started.
size_t runsStarted(const std::vector<WindowView>& seen)
{
    size_t runs = 0;
    for (size_t c = 0; c < seen.size(); ++c)
        runs += seen[c].status == "Liste wird vorbereitet." && (c == 0 || seen[c - 1].status != seen[c].status);
    return runs;
}

// rec.seen[c] is what service call c of a run saw: call 0 is the one before
// the scan, call k + 1 belongs to pass k of the fill.
class RunTest : public WatchedWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WatchedWindow::SetUp());
        // Shown, so that the run's service calls really draw, with all that
        // drawing does in the libraries below.
        g_ui->window->show();
    }

    // count files a.mp3, b.mp3 ... spread over two directories, and the source line.
    void makeSources(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(source / (i % 2 ? "Pop/" : "") + std::string(1, (char)('a' + i)) + ".mp3",
                      std::string((size_t)(i + 1) * 100, (char)('A' + i)));
        g_ui->sourceBrowser->add(source.path().c_str());
    }

    // The numbered copies of the passes that copied, by what they showed.
    void expectCopiesOf(const TempDir& dir, size_t firstCall, size_t calls)
    {
        std::vector<std::string> names;
        for (size_t c = firstCall; c < firstCall + calls; ++c) {
            const WindowView& v = rec.seen[c];
            std::string name = numbered((int)(c - firstCall), baseName(v.source));
            names.push_back(name);
            EXPECT_EQ(dir / name, v.target) << "call " << c;
            EXPECT_EQ(readFile(v.source), readFile(dir / name)) << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, listDir(dir.path()));
    }

    void expectAtRest(const char* status)
    {
        EXPECT_STREQ(status, g_ui->statusOutput->value());
        EXPECT_STREQ("nochmal", g_ui->startButton->label());
        EXPECT_FALSE(g_ui->progressBar->visible());
        EXPECT_FALSE(g_ui->sourceOutput->visible());
        EXPECT_FALSE(g_ui->targetOutput->visible());
    }
};

TEST_F(RunTest, StartButtonRunsAWholeRunInRunMode)
{
    makeSources(5);
    pressStart();

    ASSERT_EQ(6u, rec.seen.size()) << "one call before the scan, one per pass";
    EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
    EXPECT_EQ(0, rec.seen[0].count) << "the scan comes after the first service call";
    for (size_t c = 0; c < rec.seen.size(); ++c) {
        const WindowView& v = rec.seen[c];
        EXPECT_EQ("Abbruch", v.label) << "call " << c;
        EXPECT_TRUE(v.progressShown && v.sourceShown && v.targetShown) << "call " << c;
        if (c > 0) {
            EXPECT_TRUE(startsWith(v.status, "wird kopiert, " + std::to_string(c - 1) + " von 5, "))
                << v.status;
        }
    }
    expectCopiesOf(target, 1, 5);
    expectAtRest("Fertig! 5 Dateien kopiert (1,5 kB), alle Dateien bearbeitet.");
    EXPECT_EQ(5.0f, g_ui->progressBar->maximum());
    EXPECT_EQ(0, g_candidateCount);
    EXPECT_EQ(0, g_abortRequested);
}

TEST_F(RunTest, AbortAtAPassCopiesThatPassAndDrainsTheRest)
{
    makeSources(6);
    rec.action = [](size_t call) {
        if (call == 3) // pass 2
            pressStart();
    };
    pressStart();

    ASSERT_EQ(7u, rec.seen.size());
    for (size_t c = 1; c <= 3; ++c)
        EXPECT_TRUE(startsWith(rec.seen[c].status, "wird kopiert, ")) << "call " << c;
    for (size_t c = 4; c <= 6; ++c) {
        EXPECT_EQ("Abbruch durch Nutzer.", rec.seen[c].status) << "call " << c;
        EXPECT_EQ("Liste wird geleert!", rec.seen[c].target) << "call " << c;
        EXPECT_EQ("Abbruch", rec.seen[c].label) << "an abort does not end the run at once";
    }
    expectCopiesOf(target, 1, 3);
    expectAtRest(fertigStatus(FillEnd::aborted, target.path()).c_str());
    EXPECT_EQ(1, g_abortRequested) << "the flag stays set after an aborted run";
    EXPECT_EQ(0, g_candidateCount);

    // "nochmal" clears the flag and copies everything again, from 0000.
    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    rec.seen.clear();
    rec.action = nullptr;
    pressStart();
    ASSERT_EQ(7u, rec.seen.size());
    EXPECT_EQ(0, rec.seen[0].abortFlag);
    // It starts clean: nothing of the aborted run shows before its first pass.
    EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
    EXPECT_EQ(0.0f, rec.seen[0].progress) << "the bar of the last run";
    EXPECT_EQ("", rec.seen[0].source) << "the last run's last source";
    EXPECT_EQ("", rec.seen[0].target) << "the last run's \"Liste wird geleert!\"";
    expectCopiesOf(second, 1, 6);
    expectAtRest("Fertig! 6 Dateien kopiert (2,1 kB), alle Dateien bearbeitet.");
    EXPECT_EQ(0, g_abortRequested);
}

// "Abbruch" or Escape at the service call before the scan, or at a breath
// of the scan (a source with a link to a big folder outside, a tree that
// takes half a second to scan, standing in for a link to "/"), stops the scan at
// once: the next service call shows the abort, the run ends as an aborted
// one with nothing listed and nothing copied, and Escape then closes the
// window. A scan stops breathing once an abort is asked for, so a scan that
// went on would show nothing of it: what shows is the time it takes, held
// against that of the whole scan on this machine.
TEST_F(RunTest, AnAbortBeforeOrDuringTheScanEndsTheRunWithoutAPass)
{
    struct Case {
        const char* name;
        bool duringTheScan;  // else at the call before it
        bool escape;         // else the start button
    } cases[] = {
        {"Abbruch before the scan", false, false},
        {"Escape before the scan", false, true},
        {"Abbruch during the scan", true, false},
        {"Escape during the scan", true, true},
    };
    writeFile(source / "eigen.mp3", "x");
    writeFile(source / "Pop/lied.mp3", "y");
    TempDir outside;
    ASSERT_GE(makeSlowToScanTree(outside / "Sammlung", 0.5), 0.5);
    ASSERT_EQ(0, symlink((outside / "Sammlung").c_str(), (source / "Computer").c_str()));
    g_ui->sourceBrowser->add(source.path().c_str());
    auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto scanStart = std::chrono::steady_clock::now();
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    const double wholeScan = since(scanStart);
    emptyCandidates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.seen.clear();
        g_ui->window->show();
        size_t pressedAt = 0;
        bool pressed = false;
        std::chrono::steady_clock::time_point pressTime;
        rec.action = [&](size_t call) {
            if (pressed || (c.duringTheScan && call == 0))
                return;
            pressed = true;
            pressedAt = call;
            pressTime = std::chrono::steady_clock::now();
            if (c.escape)
                g_ui->window->do_callback();
            else
                pressStart();
        };
        pressStart();
        const double pressToRest = since(pressTime);

        ASSERT_TRUE(pressed);
        if (c.duringTheScan) {
            ASSERT_NE(0u, pressedAt) << "the scan ended before it breathed once: too small a folder";
            EXPECT_LT(pressToRest, wholeScan / 2)
                << "from the press to rest took " << pressToRest << " s, the whole scan " << wholeScan
                << " s: the scan went on after the press";
        }
        // Each breath of the scan shows the files it has found so far.
        EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
        for (size_t call = 0; call <= pressedAt; ++call) {
            if (call > 0) {
                char counted[128];
                formatScanStatus(rec.seen[call].count, counted, sizeof counted);
                EXPECT_EQ(counted, rec.seen[call].status) << "call " << call << ": the count found so far";
            }
            EXPECT_EQ("Abbruch", rec.seen[call].label) << "call " << call;
        }
        if (c.duringTheScan) {
            EXPECT_GT(rec.seen[pressedAt].count, 0) << "the folder outside holds files";
        }
        ASSERT_EQ(pressedAt + 2, rec.seen.size()) << "after the press only the call of the abort";
        const WindowView& last = rec.seen.back();
        EXPECT_EQ("Abbruch durch Nutzer.", last.status);
        EXPECT_EQ("Liste wird geleert!", last.target);
        EXPECT_EQ("Abbruch", last.label) << "the abort is shown before the ending";
        EXPECT_EQ(0, last.count) << "what the scan listed is gone without a pass";
        EXPECT_TRUE(listDir(target.path()).empty());
        expectAtRest("Fertig! Keine Datei kopiert, abgebrochen.");
        EXPECT_EQ(0, g_candidateCount);
        EXPECT_EQ(!c.escape, g_ui->window->shown() != 0) << "Escape closes the window once the run is over";
    }
}

// A click on the start button gives it the keyboard focus, and it has the
// focus again once the run is over and the button takes presses again (it
// rests inactive for a moment at the end): Space then starts the next run
// without reaching for the mouse.
TEST_F(RunTest, TheStartButtonHasTheFocusAtRest)
{
    makeSources(2);
    auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i)
            Fl::wait(0.02);
    };
    queueClickOnStart();
    waitUntil([this] { return runsStarted(rec.seen) > 0; });
    ASSERT_EQ(1u, runsStarted(rec.seen)) << "the click started no run";
    waitUntil([] { return g_ui->startButton->active() != 0; });
    ASSERT_TRUE(g_ui->startButton->active()) << "the button never took presses again";
    expectAtRest("Fertig! 2 Dateien kopiert (300 Byte), alle Dateien bearbeitet.");
    ASSERT_EQ(static_cast<Fl_Widget*>(g_ui->startButton), Fl::focus())
        << "the start button must have the focus at rest";

    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    queueKey(XK_space);
    waitUntil([this] { return runsStarted(rec.seen) > 1; });
    EXPECT_EQ(2u, runsStarted(rec.seen)) << "Space at rest must start the next run";
    EXPECT_EQ(2u, listDir(second.path()).size());
}

TEST_F(RunTest, LabelAbbruchMeansRunningWhereverItIsStored)
{
    makeSources(2);
    struct Case {
        const char* label;
        bool runs;
    } cases[] = {
        {"Abbruch", false}, {"nochmal", true}, {"los gehts!", true},
        {"abbruch", true},  {"Abbruch ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("label \"") + c.label + "\"");
        removeTree(target.path());
        makeDirs(target.path());
        rec.seen.clear();
        g_abortRequested = 0;
        g_ui->statusOutput->value("ruht");
        std::string copy = c.label; // not the program's own string constant
        g_ui->startButton->label(copy.c_str());
        pressStart();
        if (c.runs) {
            EXPECT_EQ(3u, rec.seen.size());
            EXPECT_EQ(2u, listDir(target.path()).size());
            expectAtRest("Fertig! 2 Dateien kopiert (300 Byte), alle Dateien bearbeitet.");
        } else {
            EXPECT_TRUE(rec.seen.empty()) << "no run may start inside a run";
            EXPECT_EQ(1, g_abortRequested);
            EXPECT_STREQ("ruht", g_ui->statusOutput->value());
            EXPECT_TRUE(listDir(target.path()).empty());
            EXPECT_FALSE(g_ui->progressBar->visible());
        }
        g_ui->startButton->label("los gehts!");
    }
}

TEST_F(RunTest, EmptySourceListEndsAtOnce)
{
    pressStart();
    ASSERT_EQ(1u, rec.seen.size()) << "only the call before the scan";
    EXPECT_EQ("Liste wird vorbereitet.", rec.seen[0].status);
    expectAtRest("Fertig! Keine Datei kopiert, alle Dateien bearbeitet.");
    EXPECT_EQ(0.0f, g_ui->progressBar->maximum());
}

TEST_F(RunTest, TargetThatCannotBeUsedEndsTheRunWithItsError)
{
    makeSources(2);
    for (const UnusableTarget& c : unusableTargets(target.path())) {
        SCOPED_TRACE(c.name);
        rec.seen.clear();
        g_ui->targetInput->value(c.text.c_str());
        pressStart();
        EXPECT_EQ(1u, rec.seen.size()) << "no pass may run";
        EXPECT_TRUE(listDir(target.path()).empty());
        expectAtRest(c.status);
    }
}

// The minimum is read once, when the run begins, as a whole percent: any
// other text ends the run before the scan, naming the field. The field
// rests during the run, and a text set into it all the same changes nothing.
TEST_F(RunTest, TheMinimumIsReadOnceAsAWholePercent)
{
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {
        {"0", true},     {"  0  ", true},  {"0%", true},     {" 0 % ", true},  {"000", true},
        {"", false},     {"   ", false},   {"abc", false},   {"-5", false},    {"-0", false},
        {"+5", false},   {"1e2", false},   {"10,5", false},  {"10.5", false},  {"150", false},
        {"101", false},  {"0%%", false},   {"% 0", false},   {"1 0", false},   {"0x0", false},
        {"99999999999999999999", false},
    };
    makeSources(2);
    const std::string refused = "Fehler: „min freier Platz %“ muss eine ganze Zahl von 0 bis 100 sein.";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("minimum \"") + c.text + "\"");
        removeTree(target.path());
        makeDirs(target.path());
        rec.seen.clear();
        g_ui->minFreeInput->value(c.text);
        size_t activeSeen = 0;
        rec.action = [&](size_t call) {
            activeSeen += g_ui->minFreeInput->active();
            if (call == 1)
                g_ui->minFreeInput->value("101");
        };
        pressStart();
        EXPECT_EQ(0u, activeSeen) << "the minimum field looked usable during the run";
        EXPECT_TRUE(g_ui->minFreeInput->active()) << "at rest the minimum can be typed again";
        if (c.taken) {
            EXPECT_EQ(3u, rec.seen.size()) << "one call before the scan, one per pass";
            expectAtRest("Fertig! 2 Dateien kopiert (300 Byte), alle Dateien bearbeitet.");
        } else {
            EXPECT_EQ(1u, rec.seen.size()) << "no pass may run";
            EXPECT_EQ(0, rec.seen[0].count) << "nothing may be scanned";
            EXPECT_TRUE(listDir(target.path()).empty());
            expectAtRest(refused.c_str());
        }
    }
}

// The ending counts the copies and their bytes and the files passed over;
// the status field's tooltip names each of those with its reason.
TEST_F(RunTest, FinalStatusCountsCopiesAndPassedOverFiles)
{
    makeSources(3); // a.mp3 (100 bytes), Pop/b.mp3 (200), c.mp3 (300)
    g_ui->numberCheck->value(0);
    struct Case {
        std::vector<std::string> inTheWay;
        const char* status;
    } cases[] = {
        {{}, "Fertig! 3 Dateien kopiert (600 Byte), alle Dateien bearbeitet."},
        {{"b.mp3"}, "Fertig! 2 Dateien kopiert (400 Byte), alle Dateien bearbeitet, 1 übersprungen."},
        {{"a.mp3", "c.mp3"},
         "Fertig! 1 Datei kopiert (200 Byte), alle Dateien bearbeitet, 2 übersprungen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        removeTree(target.path());
        for (const std::string& name : c.inTheWay)
            makeDirs(target / name);
        makeDirs(target.path());
        pressStart();
        expectAtRest(c.status);
        EXPECT_EQ(3u, listDir(target.path()).size()) << "copies and the directories in the way";
        std::string tip = g_ui->statusOutput->tooltip() ? g_ui->statusOutput->tooltip() : "";
        if (c.inTheWay.empty()) {
            EXPECT_EQ("", tip) << "nothing passed over, a status that fits: no tooltip";
            continue;
        }
        // One line a file, in the order they were passed over (the random one).
        std::vector<std::string> names = c.inTheWay;
        bool listed = false;
        do {
            std::string expected = "Übersprungen:";
            for (const std::string& name : names)
                expected += "\n" + target / name + ": Name vom Zielmedium abgelehnt (Ist ein Ordner)";
            listed = listed || inTooltipLines(expected) == tip;
        } while (std::next_permutation(names.begin(), names.end()));
        EXPECT_TRUE(listed) << tip;
    }
}

// The shown window titled "Status", or null.
Fl_Window* statusWindow()
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w != g_ui->window && w->label() && strcmp(w->label(), "Status") == 0 && w->shown())
            return w;
    return nullptr;
}

// The text the status window shows.
std::string statusWindowText(Fl_Window* window)
{
    for (int i = 0; i < window->children(); ++i)
        if (Fl_Text_Display* text = dynamic_cast<Fl_Text_Display*>(window->child(i))) {
            char* all = text->buffer()->text();
            std::string copy = all;
            free(all);
            return copy;
        }
    return "";
}

// What the status says can be read in full without a tooltip: a click on
// the status field, or Enter or space while it has the focus, opens a
// window with the whole status and the files passed over with their
// reasons, the same list as the tooltip; Escape or Enter closes it and
// gives the focus back to the status field.
TEST_F(RunTest, TheStatusWindowShowsTheWholeStatusAndThePassedOverFiles)
{
    makeSources(3);
    g_ui->numberCheck->value(0);
    makeDirs(target / "b.mp3");
    pressStart();
    const std::string status = "Fertig! 2 Dateien kopiert (400 Byte), alle Dateien bearbeitet, 1 übersprungen.";
    expectAtRest(status.c_str());
    const std::string list = "Übersprungen:\n" + target / "b.mp3" + ": Name vom Zielmedium abgelehnt (Ist ein Ordner)";
    ASSERT_NE(nullptr, g_ui->statusOutput->tooltip()) << "the tooltip stays";
    EXPECT_EQ(inTooltipLines(list), g_ui->statusOutput->tooltip());
    struct Case {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"a click", [] { queueClickOn(g_ui->statusOutput); }},
        {"Enter", [] { g_ui->statusOutput->take_focus(); queueKey(XK_Return); }},
        {"space", [] { g_ui->statusOutput->take_focus(); queueKey(XK_space); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(nullptr, statusWindow());
        c.open();
        handleEventsFor(0.1);
        Fl_Window* window = statusWindow();
        ASSERT_NE(nullptr, window) << "no status window opened";
        EXPECT_EQ(status + "\n\n" + list, statusWindowText(window));
        queueKey(&c == &cases[0] ? XK_Return : XK_Escape, window);
        handleEventsFor(0.1);
        EXPECT_EQ(nullptr, statusWindow()) << "Escape (or Enter) did not close it";
        EXPECT_EQ(g_ui->statusOutput, Fl::focus()) << "the focus is back on the status field";
        EXPECT_TRUE(g_ui->window->shown()) << "Escape closed the main window too";
    }
}

// A status longer than its field shows whole as the field's tooltip; a
// later run whose ending fits, with nothing passed over, has none.
TEST_F(RunTest, AStatusTooLongForItsFieldIsItsTooltip)
{
    makeSources(2);
    std::string missing = target / std::string(200, 'x');
    g_ui->targetInput->value(missing.c_str());
    pressStart();
    std::string status = g_ui->statusOutput->value();
    ASSERT_EQ(0u, status.rfind("Fehler", 0)) << status;
    fl_font(g_ui->statusOutput->textfont(), g_ui->statusOutput->textsize());
    ASSERT_GT(fl_width(status.c_str()), g_ui->statusOutput->w()) << "the fixture's status must not fit";
    ASSERT_NE(nullptr, g_ui->statusOutput->tooltip());
    EXPECT_EQ(inTooltipLines(status), g_ui->statusOutput->tooltip());

    g_ui->targetInput->value(target.path().c_str());
    pressStart();
    expectAtRest("Fertig! 2 Dateien kopiert (300 Byte), alle Dateien bearbeitet.");
    EXPECT_EQ(nullptr, g_ui->statusOutput->tooltip());
}

// The seed a test gives every run, and the seeds the system's source gave.
uint64_t g_testSeed = 0;
std::vector<uint64_t> g_seedsGiven;

uint64_t testSeed()
{
    return g_testSeed;
}

uint64_t recordedSeed()
{
    g_seedsGiven.push_back(platformRandomSeed());
    return g_seedsGiven.back();
}

TEST_F(RunTest, EachRunPicksTheOrderOfItsOwnSeed)
{
    makeSources(6);
    // Drain only, the order shows without copying: the sources lie on the
    // target's volume, which is then less than 100 % free.
    g_ui->minFreeInput->value("100");
    // The scan order, from which the order a seed must give is worked out.
    ASSERT_EQ(0, scanSource(source.path().c_str()));
    std::vector<std::string> scanned = candidatePaths();
    emptyCandidates();
    auto runOrder = [this]() {
        rec.seen.clear();
        pressStart();
        std::vector<std::string> order;
        for (size_t c = 1; c < rec.seen.size(); ++c)
            order.push_back(rec.seen[c].source);
        return order;
    };

    // A seed given by a test: its order, again for the same seed.
    ASSERT_NE(predictPicks(scanned, 4711), predictPicks(scanned, 4712))
        << "the fixture needs two seeds whose orders differ";
    g_fillSettings.runSeed = testSeed;
    for (uint64_t seed : {4711u, 4711u, 4712u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        g_testSeed = seed;
        EXPECT_EQ(predictPicks(scanned, seed), runOrder());
    }

    // The program's own: every run a new seed, even one straight after another.
    g_fillSettings.runSeed = recordedSeed;
    g_seedsGiven.clear();
    std::vector<std::string> first = runOrder();
    std::vector<std::string> second = runOrder();
    ASSERT_EQ(2u, g_seedsGiven.size()) << "one seed a run";
    EXPECT_NE(g_seedsGiven[0], g_seedsGiven[1]) << "two runs in a row got the same seed";
    EXPECT_EQ(predictPicks(scanned, g_seedsGiven[0]), first);
    EXPECT_EQ(predictPicks(scanned, g_seedsGiven[1]), second);
}

TEST_F(RunTest, RunAfterAnEarlyEndStartsFromAnEmptyList)
{
    makeSources(4);
    // While pass 1 is being shown, the source folder itself goes: the fill
    // ends early with pass 1's entry and the two after it still listed.
    rec.action = [this](size_t call) {
        if (call == 2)
            removeTree(source.path());
    };
    pressStart();

    ASSERT_EQ(3u, rec.seen.size());
    EXPECT_TRUE(startsWith(g_ui->statusOutput->value(),
                           "Fehler: Quelle nicht erreichbar: " + source.path() + " ("))
        << g_ui->statusOutput->value();
    EXPECT_STREQ("nochmal", g_ui->startButton->label());
    EXPECT_FALSE(g_ui->progressBar->visible());
    EXPECT_EQ(3, g_candidateCount) << "what was not handled stays on the list";

    writeFile(source / "Neu/x.mp3", "x");
    writeFile(source / "Neu/y.mp3", "yy");
    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    rec.seen.clear();
    rec.action = nullptr;
    pressStart();
    ASSERT_EQ(3u, rec.seen.size());
    EXPECT_EQ(0, rec.seen[0].count) << "the next run must empty the list before it scans";
    EXPECT_TRUE(rec.seen[0].listEmpty);
    EXPECT_EQ(2.0f, g_ui->progressBar->maximum()) << "only this run's own candidates count";
    expectCopiesOf(second, 1, 2);
    expectAtRest("Fertig! 2 Dateien kopiert (3 Byte), alle Dateien bearbeitet.");
}

// The directory chooser of "...", counting how often it was opened.
int g_chooserOpened = 0;

char* countingChooser(const char*, const char*, int)
{
    ++g_chooserOpened;
    return nullptr;
}

// The copies go where the run began: the target field and "..." rest
// during a run, and look so; a click on "..." opens nothing; and a field
// changed all the same (a program may set it) moves neither the gauge nor
// the copies. It is set to a full stick with the minimum at 20: a gauge
// that read the field would drain from there on.
TEST_F(RunTest, TheTargetFieldRestsDuringARunAndTheGaugeMeasuresTheFillsFolder)
{
    makeSources(4);
    TmpfsMount stick(target / "stick", 1024);
    SKIP_UNLESS_MOUNTED(stick.failure());
    TempDir elsewhere;
    TmpfsMount full(elsewhere / "voll", 64);
    SKIP_UNLESS_MOUNTED(full.failure());
    fillUp(elsewhere / "voll/alles.bin");
    ASSERT_EQ(0, volumePercent(elsewhere / "voll")) << "the other stick must be full";
    g_ui->targetInput->value((target / "stick").c_str());
    g_ui->minFreeInput->value("20");
    g_dirChooser = countingChooser;
    g_chooserOpened = 0;
    std::string fullText = elsewhere / "voll";
    size_t activeSeen = 0;
    rec.action = [&](size_t call) {
        activeSeen += g_ui->targetInput->active() + g_ui->chooseTargetButton->active();
        if (call == 1) {
            g_ui->targetInput->value(fullText.c_str());
            queueClickOn(g_ui->chooseTargetButton);
        }
    };
    pressStart();

    ASSERT_EQ(5u, rec.seen.size());
    EXPECT_EQ(0u, activeSeen) << "the field or \"...\" looked usable during the run";
    EXPECT_EQ(0, g_chooserOpened) << "a click on \"...\" during the run opened the chooser";
    for (size_t c = 1; c < rec.seen.size(); ++c)
        EXPECT_TRUE(isCopyingStatus(rec.seen[c].status)) << "call " << c << ": " << rec.seen[c].status;
    EXPECT_EQ(4u, listDir(target / "stick").size()) << "copies go where the fill began";
    EXPECT_EQ(std::vector<std::string>{"alles.bin"}, listDir(elsewhere / "voll"));
    expectAtRest(fertigStatus(FillEnd::finished, target / "stick").c_str());
    EXPECT_TRUE(g_ui->targetInput->active() && g_ui->chooseTargetButton->active())
        << "at rest the target can be chosen again";
    queueClickOn(g_ui->chooseTargetButton);
    Fl::wait(0.02);
    EXPECT_EQ(1, g_chooserOpened) << "the same click at rest opens the chooser";
}

// The chooser of "zufügen", handing out one folder.
std::string g_chosenSource;

char* choosingChooser(const char*, const char*, int)
{
    static char chosen[kPathBufferSize];
    copyPath(chosen, g_chosenSource.c_str());
    return chosen;
}

// On Linux a backslash is a letter of a name: a folder "AC\DC" added with
// "zufügen" is that folder, and a target "Ziel\Stick" that one, not
// "AC/DC" or "Ziel/Stick".
TEST_F(RunTest, AFolderWithABackslashInItsNameWorksAsSourceAndTarget)
{
    writeFile(source / "AC\\DC/Highway.mp3", "highway");
    writeFile(source / "AC\\DC/Live/Thunder.mp3", "thunder");
    makeDirs(source / "AC/DC");
    makeDirs(target / "Ziel\\Stick");
    makeDirs(target / "Ziel/Stick");
    g_chosenSource = source / "AC\\DC/";
    g_dirChooser = choosingChooser;
    g_ui->addSourceButton->do_callback();
    ASSERT_EQ(1, g_ui->sourceBrowser->size());
    EXPECT_EQ(source / "AC\\DC", g_ui->sourceBrowser->text(1));
    g_ui->targetInput->value((target / "Ziel\\Stick").c_str());
    g_ui->numberCheck->value(0);
    pressStart();

    expectAtRest("Fertig! 2 Dateien kopiert (14 Byte), alle Dateien bearbeitet.");
    EXPECT_EQ((std::vector<std::string>{"Highway.mp3", "Thunder.mp3"}), listDir(target / "Ziel\\Stick"));
    EXPECT_EQ("thunder", readFile(target / "Ziel\\Stick/Thunder.mp3"));
    EXPECT_TRUE(listDir(target / "Ziel/Stick").empty());
}

// The window's close box during a run aborts the run: the pass that saw it
// copies its file whole, the rest drains out of sight, for the window goes
// at once (the run's end may wait for a medium that stopped answering);
// with no window left the program ends once the run is over.
TEST_F(RunTest, CloseBoxDuringARunAbortsItAndTheWindowGoesAfterwards)
{
    makeSources(6);
    std::vector<bool> shown;
    rec.action = [&shown](size_t call) {
        shown.push_back(g_ui->window->shown() != 0);
        if (call == 2) // pass 1; the close is handled within this very check
            queueCloseBox();
    };
    pressStart();

    ASSERT_EQ(7u, rec.seen.size());
    EXPECT_EQ(1, rec.seen[3].abortFlag) << "the close asks for the abort";
    EXPECT_TRUE(shown[2]);
    for (size_t c = 3; c <= 6; ++c) {
        EXPECT_EQ("Abbruch durch Nutzer.", rec.seen[c].status) << "call " << c;
        EXPECT_FALSE(shown[c]) << "call " << c << ": the closed window stayed";
    }
    expectCopiesOf(target, 1, 2);
    EXPECT_TRUE(dotNames(target.path()).empty()) << "no half copy may stay";
    EXPECT_EQ(fertigStatus(FillEnd::aborted, target.path()), g_ui->statusOutput->value());
    EXPECT_FALSE(g_ui->window->shown()) << "the window came back";
    EXPECT_EQ(nullptr, Fl::first_window()) << "no window left: Fl::run() returns, the program ends";
}

// SIGTERM (a logout), SIGHUP or SIGINT during a run is a close of the
// window: the pass that saw it copies its file whole, the rest drains, the
// finished copies get their names, and the window goes. The handler only writes to a pipe, which the loop reads at its
// next breath: here within the very check in which the signal came.
TEST_F(RunTest, AnEndSignalDuringARunAbortsItAsClosingTheWindowDoes)
{
    Watchdog watchdog(4, "the window hung after an end signal (a blocking read of the signal pipe?)");
    catchEndSignals(g_ui);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        removeTree(target.path());
        makeDirs(target.path());
        g_ui->sourceBrowser->clear();
        makeSources(6);
        g_ui->window->show();
        rec.seen.clear();
        rec.action = [sig](size_t call) {
            if (call == 2) // pass 1
                raise(sig);
        };
        pressStart();

        ASSERT_EQ(7u, rec.seen.size());
        EXPECT_EQ(0, rec.seen[2].abortFlag);
        EXPECT_EQ(1, rec.seen[3].abortFlag) << "the signal asks for the abort";
        for (size_t c = 3; c <= 6; ++c)
            EXPECT_EQ("Abbruch durch Nutzer.", rec.seen[c].status) << "call " << c;
        expectCopiesOf(target, 1, 2);
        EXPECT_TRUE(dotNames(target.path()).empty()) << "no temporary file may stay";
        EXPECT_EQ(fertigStatus(FillEnd::aborted, target.path()), g_ui->statusOutput->value());
        EXPECT_FALSE(g_ui->window->shown()) << "the window stayed";
    }
}

// At rest SIGTERM ends the program as it always did, at once: the handler
// gives the signal back to the system. A child runs the window at rest and
// is sent SIGTERM; were the handler kept, the signal would go round the
// pipe for ever, and the alarm would end the child a second later instead.
class EndSignalAtRest : public StartedWindow {};

TEST_F(EndSignalAtRest, SigtermEndsTheProgramWithinASecond)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child opens a display of its own
    EXPECT_EXIT(
        {
            ui->window->show();
            catchEndSignals(ui);
            Fl::add_timeout(0.1, [](void*) {
                alarm(1);
                kill(getpid(), SIGTERM);
            });
            Fl::run();
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// Pressing "Abbruch" twice: the second press comes while the run is ending
// and waits in the queue. It must not meet "nochmal" and start a second
// fill into the same target. Here it is queued at the ending itself, after
// the run's last service call, through the X server as a real click.
class PressQueuedAtTheEnd : public WindowFillView {
public:
    using WindowFillView::WindowFillView;
    void showRunEnd(const FillOutcome& outcome) override
    {
        queueClickOnStart();
        WindowFillView::showRunEnd(outcome);
    }
};

TEST_F(RunTest, APressQueuedWhileTheRunEndsStartsNoNewRun)
{
    makeSources(4);
    rec.action = [](size_t call) {
        if (call == 2) // the first "Abbruch", at pass 1
            pressStart();
    };
    PressQueuedAtTheEnd view(g_ui);
    g_ui->runInWindow(view); // what a press of "los gehts!" does
    // The main loop goes on handling whatever is queued.
    for (int i = 0; i < 5; ++i)
        Fl::wait(0.02);

    EXPECT_EQ(1u, runsStarted(rec.seen)) << "the queued press started another run";
    expectCopiesOf(target, 1, 2);
    expectAtRest(fertigStatus(FillEnd::aborted, target.path()).c_str());
    handleEventsFor(kStartRestSeconds + 0.2);
    EXPECT_TRUE(g_ui->startButton->active()) << "after its rest the button takes presses again";

    // The same click queued at rest does start a run: it was a press that
    // counts, and it was dropped only because it came while the run ended.
    TempDir second;
    g_ui->targetInput->value(second.path().c_str());
    queueClickOnStart();
    Fl::wait(0.02);
    EXPECT_EQ(2u, runsStarted(rec.seen)) << "a click at rest must start a run";
    EXPECT_EQ(4u, listDir(second.path()).size());
    expectAtRest("Fertig! 4 Dateien kopiert (1,0 kB), alle Dateien bearbeitet.");
}

// FLTK's chooser, once its window is closed, handles the events queued
// behind the key that closed it before its call returns (under Wine for up
// to two seconds). This one does the same with a real click on the button
// set here, queued through the X server and handled while its call is still
// open; then it answers, the next answer first.
struct ChooserWithAClickInside {
    std::vector<const Fl_Widget*> clicksInside;  // at its first call, in this order
    std::vector<std::string> answers;
    std::vector<size_t> linesWhenOpened;  // source lines there at each call
};
ChooserWithAClickInside g_chooser;

char* chooserWithAClickInside(const char*, const char*, int)
{
    g_chooser.linesWhenOpened.push_back((size_t)g_ui->sourceBrowser->size());
    if (g_chooser.answers.empty()) {
        ADD_FAILURE() << "the chooser was opened once more than the test expected";
        return nullptr;
    }
    static std::string answer;
    answer = g_chooser.answers.front();
    g_chooser.answers.erase(g_chooser.answers.begin());
    std::vector<const Fl_Widget*> clicks = std::exchange(g_chooser.clicksInside, {});
    for (const Fl_Widget* button : clicks)
        queueClickOn(button);
    if (!clicks.empty())
        Fl::check();
    return &answer[0];
}

// "los gehts!" pressed right after either chooser closed: the run waits for
// the choice and then uses it, the folder just added or the target just
// chosen, and copies every file.
TEST_F(RunTest, APressOfStartBeforeTheChooserReturnsRunsWithTheChoice)
{
    struct Case {
        const char* name;
        bool choosingTarget;  // "..." rather than "zufügen"
    } cases[] = {{"zufügen", false}, {"...", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A person comes back once the last row's run has let go of the button.
        handleEventsFor(kStartRestSeconds + 0.2);
        TempDir from, to;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            writeFile(from / name, name);
        g_ui->sourceBrowser->clear();
        if (c.choosingTarget)
            g_ui->sourceBrowser->add(from.path().c_str());
        g_ui->targetInput->value(c.choosingTarget ? "" : to.path().c_str());
        g_chooser = ChooserWithAClickInside();
        g_chooser.clicksInside = {g_ui->startButton};
        g_chooser.answers = {(c.choosingTarget ? to.path() : from.path()) + "/"};
        g_dirChooser = chooserWithAClickInside;
        rec.seen.clear();

        (c.choosingTarget ? g_ui->chooseTargetButton : g_ui->addSourceButton)->do_callback();

        EXPECT_EQ(1u, runsStarted(rec.seen)) << "the press inside the chooser must start one run";
        EXPECT_EQ(3u, listDir(to.path()).size())
            << "the run must copy every file of the source into the target";
        expectAtRest("Fertig! 3 Dateien kopiert (15 Byte), alle Dateien bearbeitet.");
    }
}

// "zufügen" pressed again right after its chooser closed opens the second
// chooser only after the first answer is in the list, so each answer is
// added once.
TEST_F(RunTest, ASecondChooserPressedBeforeTheFirstReturnsOpensAfterIt)
{
    g_chooser = ChooserWithAClickInside();
    g_chooser.clicksInside = {g_ui->addSourceButton};
    g_chooser.answers = {"/musik/pop/", "/musik/jazz/"};
    g_dirChooser = chooserWithAClickInside;

    g_ui->addSourceButton->do_callback();

    EXPECT_EQ((std::vector<size_t>{0, 1}), g_chooser.linesWhenOpened);
    ASSERT_EQ(2, g_ui->sourceBrowser->size());
    EXPECT_STREQ("/musik/pop", g_ui->sourceBrowser->text(1));
    EXPECT_STREQ("/musik/jazz", g_ui->sourceBrowser->text(2));
    EXPECT_EQ(0u, runsStarted(rec.seen)) << "no run was asked for";
}

// "los gehts!" and then "zufügen" clicked while the chooser closes: the
// first press is the one made, so the run starts with the folder just
// added, and no second chooser opens.
TEST_F(RunTest, OfTwoPressesBeforeTheChooserReturnsTheFirstIsMade)
{
    TempDir from;
    for (const char* name : {"a.mp3", "b.mp3"})
        writeFile(from / name, name);
    g_chooser = ChooserWithAClickInside();
    g_chooser.clicksInside = {g_ui->startButton, g_ui->addSourceButton};
    g_chooser.answers = {from.path() + "/"};
    g_dirChooser = chooserWithAClickInside;

    g_ui->addSourceButton->do_callback();

    EXPECT_EQ(1u, g_chooser.linesWhenOpened.size()) << "the later press opened a second chooser";
    EXPECT_EQ(1u, runsStarted(rec.seen)) << "the first press must start the run";
    EXPECT_EQ(2u, listDir(target.path()).size());
}

// A press that crosses the end of a run: the button goes down while the run
// ends (or in its last pass, or in the half second after it) and comes up
// after it. None of them starts a run; a click once the rest is over does.
class PressAtTheEnd : public WindowFillView {
public:
    using WindowFillView::WindowFillView;
    bool pressAtEnd = false;
    void showRunEnd(const FillOutcome& outcome) override
    {
        if (pressAtEnd)
            queueButtonEvent(g_ui->startButton, ButtonPress);
        WindowFillView::showRunEnd(outcome);
    }
};

TEST_F(RunTest, APressThatCrossesTheEndOfARunStartsNothing)
{
    makeSources(4);
    const double rest = kStartRestSeconds;
    struct Case {
        const char* name;
        bool downAtEnd;     // the button goes down while the run ends
        bool downInLastPass;
        double downAfter;   // else: seconds after the end (-1: not after)
        double movedAfter;  // a drag over the button (-1: none)
        double upAfter;     // the button comes up
        size_t runs;
    } cases[] = {
        {"down while the run ends, up at once after it", true, false, -1, -1, 0, 1},
        {"down while the run ends, up after the rest", true, false, -1, -1, rest + 0.2, 1},
        {"down in the last pass, up after the end", false, true, -1, -1, 0.1, 1},
        {"down in the last pass, up after the rest", false, true, -1, -1, rest + 0.2, 1},
        {"down within the rest, dragged, up after it", false, false, 0.1, rest + 0.1, rest + 0.2, 1},
        {"a click once the rest is over starts a run", false, false, rest + 0.2, -1, rest + 0.25, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir into;
        g_ui->targetInput->value(into.path().c_str());
        rec.seen.clear();
        rec.action = [&c](size_t call) {
            if (call == 4 && c.downInLastPass)
                queueButtonEvent(g_ui->startButton, ButtonPress);
        };
        PressAtTheEnd view(g_ui);
        view.pressAtEnd = c.downAtEnd;
        g_ui->runInWindow(view);
        rec.action = nullptr;
        struct Step {
            double at;
            int type;
        } steps[] = {{c.downAfter, ButtonPress}, {c.movedAfter, MotionNotify}, {c.upAfter, ButtonRelease}};
        double now = 0;
        for (const Step& step : steps) {
            if (step.at < 0)
                continue;
            handleEventsFor(step.at - now);
            now = step.at;
            queueButtonEvent(g_ui->startButton, step.type);
        }
        handleEventsFor(rest + 0.3);
        // A run started by the last click rests after its own end, which a
        // loaded machine may reach late: wait for that rest, within bounds.
        for (int i = 0; i < 100 && !g_ui->startButton->active(); ++i)
            handleEventsFor(0.05);
        EXPECT_EQ(c.runs, runsStarted(rec.seen));
        expectAtRest("Fertig! 4 Dateien kopiert (1,0 kB), alle Dateien bearbeitet.");
        EXPECT_TRUE(g_ui->startButton->active()) << "after its rest the button takes presses again";
        EXPECT_EQ(0, g_ui->startButton->value()) << "at rest the button is drawn up, not pressed in";
    }
}

} // namespace
