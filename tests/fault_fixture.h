// fault_fixture.h: a fill run through the real window, watched pass by pass,
// and the small file-level checks the fault tests share.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the window showed at one Fl::check() of a run, with the gauge read
// at that moment (the fill has measured, and not yet copied).
struct SeenPass {
    std::string status;
    std::string source;
    std::string target;
    int freePct;
};

struct FillSetup {
    FillSetup(std::vector<std::string> sources_, std::string target_, bool numbering_,
              std::string minimum_)
        : sources(std::move(sources_)), target(std::move(target_)), numbering(numbering_),
          minimum(std::move(minimum_)) {}
    std::vector<std::string> sources;
    std::string target;
    bool numbering;
    std::string minimum;
    // Called at every Fl::check() of the run after it was recorded.
    std::function<void(const SeenPass&)> onPass;
};

struct FillOutcome {
    std::string status;              // the status field once the run is over
    std::string target;              // targetOutput then
    std::vector<SeenPass> passes;    // every check of the run after the scan
    int candidatesLeft;              // g_candidateCount after the run
    std::vector<std::string> leftPaths;  // the entries still on the list
    bool atRest;                     // outputs hidden, label "nochmal"
};

// Starts the window now: without an X server FLTK ends the process, which
// must happen before a test mounts what only it would unmount.
void openWindow();

// Starts the window once per process (needs DISPLAY), fills its fields from
// setup, presses the start button and reports what the run left.
FillOutcome runThroughWindow(const FillSetup& setup);

// The fill alone, as run control calls it (after scanning every source),
// so that what the last pass showed can be seen before run control ends
// the run: status and targetOutput are those the fill left.
FillOutcome fillThroughWindow(const FillSetup& setup);

// True when the status of a pass is that of a copying pass.
bool isCopyingStatus(const std::string& status);

// Names in dir that begin with '.': temporary files left behind.
std::vector<std::string> dotNames(const std::string& dir);
