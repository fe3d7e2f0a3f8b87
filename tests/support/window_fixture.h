// window_fixture.h: the window as startUp() leaves it, built afresh for a test, and a run watched check by check.
#pragma once

#include "end_hints.h"
#include "fill_view.h"
#include "filler_ui.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Whether a fixture's tests reach what opens the display (the browser, a
// shown window): without an X server FLTK ends the process there.
enum class XServer { needed, notNeeded };

// Every test starts from startUp() as main does; the window is deleted at
// the end, and the engine's state put back, so that LeakSanitizer has
// nothing of ours to report. Where an X server is needed the display is
// opened in SetUp: FLTK ends the process without one, and that must happen
// before a test mounts what only it would unmount. Every pass's values go
// into the widgets (passShowSeconds 0), since the tests read them at
// every check; the paced window's own tests set the pace back.
class StartedWindow : public ::testing::Test {
protected:
    explicit StartedWindow(XServer xServer = XServer::needed) : xServer_(xServer) {}
    void SetUp() override;
    void TearDown() override;
    FillerUi* ui = nullptr;

private:
    XServer xServer_;
};

// What the window showed at one Fl::check(), with the engine's state then.
struct WindowView {
    std::string label, status, source, target;
    float progress, minimum, maximum;
    bool progressShown, sourceShown, targetShown;
    int abortFlag;
    int32_t count;
    bool listEmpty;
    int volumePct; // the volume of measureDir measured at that moment, -1 without one
};

// Keeps a view of every Fl::check() of a run while it lives (not the one
// after a run that drops queued presses, with the start button inactive);
// action, when set, then acts at that check as a user would, and may change
// the window.
struct CheckRecorder {
    CheckRecorder();
    ~CheckRecorder();
    CheckRecorder(const CheckRecorder&) = delete;
    CheckRecorder& operator=(const CheckRecorder&) = delete;
    std::vector<WindowView> seen;
    std::string measureDir;
    std::function<void(size_t check)> action;
};

// A started window with fresh source and target trees, the target in its
// field, the minimum at 0 (no test may depend on how full the build
// machine's disk is) and every Fl::check() recorded in rec.
class WatchedWindow : public StartedWindow {
protected:
    using StartedWindow::StartedWindow;
    void SetUp() override;
    TempDir source, target;
    CheckRecorder rec;
};

// The fields of the window for one run.
struct FillSetup {
    FillSetup(std::vector<std::string> sources_, std::string target_, bool numbering_,
              std::string minimum_)
        : sources(std::move(sources_)), target(std::move(target_)), numbering(numbering_),
          minimum(std::move(minimum_)) {}
    std::vector<std::string> sources;
    std::string target;
    bool numbering;
    std::string minimum;
    // Called at every pass's Fl::check() after it was recorded.
    std::function<void(const WindowView&)> onPass;
};

// What a run left, and what its passes showed.
struct RunRecord {
    std::string status;              // the status field once the run is over
    std::string target;              // targetOutput then
    std::string tooltip;             // the status field's tooltip then, "" for none
    std::vector<WindowView> passes;  // every check of the run after the scan, volumePct of the target
    int candidatesLeft;              // g_candidateCount after the run
    std::vector<std::string> leftPaths;  // the entries still on the list
    bool atRest;                     // outputs hidden, label "nochmal"
};

// Fills g_ui's fields from setup, presses the start button and reports
// what the run left. Needs a started window.
RunRecord runThroughWindow(const FillSetup& setup);

// The fill alone, as run control calls it (after scanning every source),
// so that what the last pass showed can be seen before run control ends
// the run: status and targetOutput are those the fill left, or the error
// it ended with.
RunRecord fillThroughWindow(const FillSetup& setup);

// The fill through g_ui's window, its target held as run control holds it; when the
// fill ends early its error is put into the status, as the window's ending
// would show it, and the rest is left as the last pass left it.
FillOutcome fillInWindow();
// True for a fill that ended before every candidate was handled.
bool endedEarly(const FillOutcome& outcome);

// The ending of a run that handled every candidate (end: finished,
// drainedFull or aborted), as the window words it, for the copies that
// stand in dir (its plain files whose names do not begin with '.') and
// passedOver files passed over.
std::string fertigStatus(FillEnd end, const std::string& dir, int32_t passedOver = 0);

// True when the status of a pass is that of a copying pass.
bool isCopyingStatus(const std::string& status);

// Slashes pad an existing directory to any length: "dir////" is still dir.
std::string padded(const std::string& dir, size_t length);

// A target field no fill can use, and the status the run ends with.
struct UnusableTarget {
    const char* name;
    std::string text;
    const char* status;
};
// Every kind of such field; the long ones name the existing directory dir.
std::vector<UnusableTarget> unusableTargets(const std::string& dir);
