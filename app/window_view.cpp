// window_view.cpp: the main window as the run's view.
#include "window_view.h"

#include "end_status.h"
#include "filler_ui.h"
#include "monotonic_clock.h"
#include "shown_path.h"
#include "tooltip_text.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <string>

const char* WindowFillView::targetText()
{
    target_ = takenTarget(ui_->targetInput->value());
    return target_.c_str();
}

bool WindowFillView::numberingOn()
{
    return ui_->numberCheck->value() != 0;
}

const char* WindowFillView::minimumText()
{
    return ui_->minFreeInput->value();
}

int WindowFillView::sourceLineCount()
{
    return ui_->sourceBrowser->size();
}

const char* WindowFillView::sourceLine(int line)
{
    return ui_->sourceBrowser->text(line);
}

// Nothing of the last run stays. The target and the minimum are read once,
// at the start: their fields and "..." must not look as if they could
// change the run.
void WindowFillView::showRunStart()
{
    passedOver_.clear();
    ui_->passedOverText.clear();
    ui_->statusOutput->copy_tooltip(nullptr);
    ui_->targetInput->deactivate();
    ui_->chooseTargetButton->deactivate();
    ui_->minFreeInput->deactivate();
    ui_->progressBar->value(0);
    ui_->sourceOutput->value("");
    ui_->targetOutput->value("");
    ui_->progressBar->show();
    ui_->sourceOutput->show();
    ui_->targetOutput->show();
    ui_->startButton->label("Abbruch");
}

void WindowFillView::showScanning(int32_t found)
{
    char status[128];
    formatScanStatus(found, status, sizeof status);
    ui_->statusOutput->value(status);
}

void WindowFillView::showProgressRange(int32_t total)
{
    ui_->progressBar->minimum(0);
    ui_->progressBar->maximum((float)total);
}

static double monotonicSeconds()
{
    return (double)monotonicMicros() / 1e6;
}

// Decides once per pass whether its values go into the widgets: nobody
// reads two thousand lines a second, but the window still breathes each pass.
void WindowFillView::showPass(int32_t pass, const char* sourcePath)
{
    pass_ = pass;
    copyPath(source_, sourcePath);
    passShown_ = false;
    double now = monotonicSeconds();
    passDue_ = interval_ <= 0 || now - lastShown_ >= interval_;
    if (!passDue_)
        return;
    lastShown_ = now;
    setPassWidgets();
}

void WindowFillView::showCopying(int32_t pass, int32_t total, int freePct, const char* destPath)
{
    pass_ = pass;
    total_ = total;
    freePct_ = freePct;
    copyPath(dest_, destPath);
    showState(PassState::copying);
}

void WindowFillView::showDraining(DrainReason reason)
{
    showState(reason == DrainReason::abortRequested ? PassState::drainingAbort
                                                    : PassState::drainingFull);
}

void WindowFillView::showPassedOver(const char* path, PassOverReason reason, int err)
{
    passedOver_.add(shownPath(path).c_str(), reason, err);
}

// The medium may take long to answer (a stick that stopped writing, a
// share that dropped): the press is shown at once.
void WindowFillView::showAbortWaitsForMedium()
{
    if (state_ != PassState::abortWaiting)
        showState(PassState::abortWaiting);
}

// A new state is shown at once, with the pass it came with.
void WindowFillView::showState(PassState state)
{
    bool changed = state != state_;
    state_ = state;
    stateShown_ = false;
    if (!passDue_ && !changed)
        return;
    if (!passShown_)
        setPassWidgets();
    setStateWidgets();
}

void WindowFillView::setPassWidgets()
{
    ui_->sourceOutput->value(shownPath(source_).c_str());
    ui_->progressBar->value((float)pass_);
    passShown_ = true;
}

void WindowFillView::setStateWidgets()
{
    stateShown_ = true;
    if (state_ == PassState::abortWaiting) {
        ui_->statusOutput->value("Abbruch – das Zielmedium schreibt noch …");
        return;
    }
    if (state_ == PassState::drainingFull || state_ == PassState::drainingAbort) {
        ui_->statusOutput->value(state_ == PassState::drainingAbort ? "Abbruch durch Nutzer."
                                                                    : "Zielmedium voll.");
        ui_->targetOutput->value("Liste wird geleert!");
        return;
    }
    char status[128];
    snprintf(status, sizeof status, "wird kopiert, %d von %d, Restkapazität auf Zielmedium: %d%%",
             (int)pass_, (int)total_, freePct_);
    ui_->statusOutput->value(status);
    ui_->targetOutput->value(shownPath(dest_).c_str());
}

// Whether text shows whole in the output field; a field not shown is
// taken to fit, since nobody could point at it for a tooltip.
static bool textFits(Fl_Output* field, const char* text)
{
    if (!field->window() || !field->window()->shown())
        return true;
    fl_font(field->textfont(), field->textsize());
    // The field draws its text a few pixels in from the inside of its box.
    int room = field->w() - Fl::box_dw(field->box()) - 6;
    return fl_width(text) <= room;
}

std::string inTooltipLines(const std::string& text)
{
    fl_font(Fl_Tooltip::font(), Fl_Tooltip::size());
    return tooltipText(text, Fl_Tooltip::wrap_width() - 1,
                       [](const char* piece, int length) { return fl_width(piece, length); });
}

void WindowFillView::showRunEnd(const FillOutcome& outcome)
{
    // The outputs keep the last pass exactly, even one that was not yet shown.
    if (!passShown_)
        setPassWidgets();
    if (!stateShown_ && state_ != PassState::none)
        setStateWidgets();
    char status[kPathBufferSize + 256];
    formatEndStatus(outcome, status, sizeof status);
    ui_->statusOutput->value(status);
    ui_->passedOverText = passedOver_.tooltip("", true);
    std::string tip = passedOver_.tooltip(status, textFits(ui_->statusOutput, status));
    ui_->statusOutput->copy_tooltip(tip.empty() ? nullptr : inTooltipLines(tip).c_str());
    ui_->progressBar->hide();
    ui_->sourceOutput->hide();
    ui_->targetOutput->hide();
    ui_->targetInput->activate();
    ui_->chooseTargetButton->activate();
    ui_->minFreeInput->activate();
    ui_->startButton->label("nochmal");
}

void WindowFillView::breathe()
{
    Fl::check();
}
