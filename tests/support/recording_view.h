// recording_view.h: a FillView without a window, for the engine's own tests
// (also under Wine): fixed or scripted inputs, every call written down.
#pragma once

#include "fill_view.h"

#include <functional>
#include <string>
#include <vector>

class RecordingView : public FillView {
public:
    // The inputs; a test may change them between passes, as a user would.
    std::string target;
    bool numbering = true;
    std::string minimum = "0";
    std::vector<std::string> sources;

    // Every output call, in order, as one line each: "pass 3 /a/b.mp3",
    // "copying 3/9 free 41% -> /t/0003-b.mp3", "draining full",
    // "draining abort", "breathe", "range 9", "run start", "scanning 0"
    // (with the files found so far), "passed over cannotOpen 13 /a/c.mp3"
    // (the reason, the errno, the path), "run end".
    std::vector<std::string> calls;
    FillOutcome lastOutcome = {};
    // Runs at every breathe() after it was written down: what a user does
    // while the window is serviced. The argument counts the breaths from 0.
    std::function<void(int breath)> onBreathe;
    // Runs at every showPass() after it was written down, with the pass.
    std::function<void(int32_t pass)> onPass;

    const char* targetText() override { return target.c_str(); }
    bool numberingOn() override { return numbering; }
    const char* minimumText() override { return minimum.c_str(); }
    int sourceLineCount() override { return (int)sources.size(); }
    const char* sourceLine(int line) override;

    void showRunStart() override { calls.push_back("run start"); }
    void showScanning(int32_t found) override { calls.push_back("scanning " + std::to_string(found)); }
    void showProgressRange(int32_t total) override;
    void showPass(int32_t pass, const char* sourcePath) override;
    void showCopying(int32_t pass, int32_t total, int freePct, const char* destPath) override;
    void showDraining(DrainReason reason) override;
    void showPassedOver(const char* path, PassOverReason reason, int err) override;
    void showRunEnd(const FillOutcome& outcome) override;
    void breathe() override;

    // "Abbruch" pressed at that breath, as the start button does: the abort
    // flag is set (every other breath does nothing).
    void abortAtBreath(int breath);
    // A watchdog: "Abbruch" at the first breath once seconds have passed
    // since this call, so that a walk or a fill that went where it must not
    // (a pseudo file system, round a link bomb) ends within seconds instead
    // of at a timeout; watchdogFired says whether it had to.
    void abortAfterSeconds(double seconds);
    bool watchdogFired = false;

    // The calls that begin with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

private:
    int breaths_ = 0;
};
