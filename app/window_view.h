// window_view.h: the main window as the run's view, and the run's texts in German.
#pragma once

#include "fill_view.h"

#include <cstddef>

class FillerUi;

// Reads the run's inputs from the widgets and shows its progress in them.
class WindowFillView : public FillView {
public:
    explicit WindowFillView(FillerUi* ui) : ui_(ui) {}

    const char* targetText() override;
    bool numberingOn() override;
    const char* minimumText() override;
    int sourceLineCount() override;
    const char* sourceLine(int line) override;

    void showRunStart() override;
    void showScanning() override;
    void showProgressRange(int32_t total) override;
    void showPass(int32_t pass, const char* sourcePath) override;
    void showCopying(int32_t pass, int32_t total, int freePct, const char* destPath) override;
    void showDraining(DrainReason reason) override;
    void showRunEnd(const FillOutcome& outcome) override;
    void breathe() override;

private:
    FillerUi* ui_;
};

// The status text a run ends with: "Fertig!", or what stopped it.
void formatEndStatus(const FillOutcome& outcome, char* text, size_t size);
