// window_view.h: the main window as the run's view.
#pragma once

#include "fill_settings.h"
#include "fill_view.h"
#include "passed_over_list.h"

#include <cstddef>
#include <string>

class FillerUi;

// Reads the run's inputs from the widgets and shows its progress in them.
// The window is serviced every pass, but a pass's values reach the widgets
// only every passShowSeconds of the settings, at a change of state and at the run's end.
class WindowFillView : public FillView {
public:
    explicit WindowFillView(FillerUi* ui) : ui_(ui), interval_(g_fillSettings.passShowSeconds) {}

    const char* targetText() override;
    bool numberingOn() override;
    const char* minimumText() override;
    int sourceLineCount() override;
    const char* sourceLine(int line) override;

    void showRunStart() override;
    void showScanning(int32_t found) override;
    void showProgressRange(int32_t total) override;
    void showPass(int32_t pass, const char* sourcePath) override;
    void showCopying(int32_t pass, int32_t total, int freePct, const char* destPath) override;
    void showDraining(DrainReason reason) override;
    void showPassedOver(const char* path, PassOverReason reason, int err) override;
    void showAbortWaitsForMedium() override;
    void showRunEnd(const FillOutcome& outcome) override;
    void breathe() override;

private:
    enum class PassState { none, copying, drainingFull, drainingAbort, abortWaiting };
    void showState(PassState state);
    void setPassWidgets();   // source and progress from the latest pass
    void setStateWidgets();  // status and target output from state_

    FillerUi* ui_;
    double interval_;
    double lastShown_ = 0;
    bool passDue_ = true;     // the latest pass's values go into the widgets
    bool passShown_ = true;   // source and progress show the latest pass
    PassState state_ = PassState::none;
    bool stateShown_ = true;  // status and target output show state_
    // The latest pass, as the engine reported it.
    int32_t pass_ = 0, total_ = 0;
    int freePct_ = 0;
    std::string target_;  // the target field as the run takes it
    char source_[kPathBufferSize] = "";
    char dest_[kPathBufferSize] = "";
    PassedOverList passedOver_;
};

// text as the tooltip shows it whole, in lines FLTK need not wrap
// (tooltipText with the tooltip's font); needs the display.
std::string inTooltipLines(const std::string& text);
