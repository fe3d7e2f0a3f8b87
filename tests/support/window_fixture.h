// window_fixture.h: the window as startUp() leaves it, built afresh for a test, and a run watched check by check.
#pragma once

#include "filler_ui.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whether a fixture's tests reach what opens the display (the browser, a
// shown window): without an X server FLTK ends the process there.
enum class XServer { needed, notNeeded };

// Every test starts from startUp() as main does; the window is deleted at
// the end, and the engine's state put back, so that LeakSanitizer has
// nothing of ours to report.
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

// Keeps a view of every Fl::check(); action, when set, then acts at that
// check as a user would, and may change the window.
struct CheckRecorder {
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
    void TearDown() override;
    TempDir source, target;
    CheckRecorder rec;
};
