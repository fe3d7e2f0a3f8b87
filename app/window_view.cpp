// window_view.cpp: the start button's two jobs, and the window as the run's view.
#include "window_view.h"

#include "filler_ui.h"
#include "german_reason.h"
#include "monotonic_clock.h"
#include "run_control.h"

#include <FL/Fl.H>

#include <csignal>
#include <cstdio>
#include <cstring>

// The label is the run state: "Abbruch" means a run is in progress.
static bool runInProgress(const Fl_Widget* startButton)
{
    return strcmp(startButton->label(), "Abbruch") == 0;
}

void FillerUi::onStartAbort(Fl_Widget* button, void*)
{
    if (runInProgress(button)) {
        g_abortRequested = 1;
        return;
    }
    WindowFillView view(this);
    runInWindow(view);
}

// A second press of "Abbruch" that came while the run was ending (the list
// draining, the folder being flushed) waits in the queue, or is still held
// down; at rest it would read "nochmal" and start a run nobody asked for.
// So the press held across the end is let go without its callback, the
// queued events are handled with the button inactive, which takes no
// press, and the button stays so for kStartRestSeconds and until no mouse
// button is down: a press that began before then starts nothing.
void FillerUi::runInWindow(WindowFillView& view)
{
    Fl::remove_timeout(cbStartRestOver, this);
    startButton->activate();
    closeRequested = false;
    runFill(view);
    startHadFocus = Fl::focus() == startButton;
    if (Fl::pushed() == startButton) {
        Fl::pushed(nullptr);
        startButton->value(0);
    }
    startButton->deactivate();
    Fl::check();
    Fl::add_timeout(kStartRestSeconds, cbStartRestOver, this);
    // The run is over and every copy whole: a window closed meanwhile goes,
    // and with the last window the program ends.
    if (closeRequested)
        window->hide();
}

void FillerUi::cbStartRestOver(void* data)
{
    FillerUi* ui = static_cast<FillerUi*>(data);
    if (Fl::event_buttons() != 0) {
        Fl::repeat_timeout(0.05, cbStartRestOver, data);
        return;
    }
    ui->startButton->activate();
    if (ui->startHadFocus)
        ui->startButton->take_focus();
}

// During a run a signal that ends the session is a close of the window;
// at rest it ends the program as it always did.
void FillerUi::onEndSignal(int sig)
{
    if (runInProgress(startButton)) {
        onCloseWindow();
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void FillerUi::onCloseWindow()
{
    if (runInProgress(startButton)) {
        g_abortRequested = 1;
        closeRequested = true;
        return;
    }
    window->hide();
}

const char* WindowFillView::targetText()
{
    return ui_->targetInput->value();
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

// Until the fill writes them, the outputs show what the last run left. The
// copies go where the run began, so the target field and "..." can change
// nothing until it ends: they must not look as if they could.
void WindowFillView::showRunStart()
{
    ui_->targetInput->deactivate();
    ui_->chooseTargetButton->deactivate();
    ui_->progressBar->show();
    ui_->sourceOutput->show();
    ui_->targetOutput->show();
    ui_->startButton->label("Abbruch");
}

void WindowFillView::showScanning()
{
    ui_->statusOutput->value("Liste wird vorbereitet.");
}

void WindowFillView::showProgressRange(int32_t total)
{
    ui_->progressBar->minimum(0);
    ui_->progressBar->maximum((float)total);
}

double g_passShowSeconds = kPassShowSeconds;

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
    ui_->sourceOutput->value(source_);
    ui_->progressBar->value((float)pass_);
    passShown_ = true;
}

void WindowFillView::setStateWidgets()
{
    stateShown_ = true;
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
    ui_->targetOutput->value(dest_);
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
    ui_->progressBar->hide();
    ui_->sourceOutput->hide();
    ui_->targetOutput->hide();
    ui_->targetInput->activate();
    ui_->chooseTargetButton->activate();
    ui_->startButton->label("nochmal");
}

void WindowFillView::breathe()
{
    Fl::check();
}

void formatEndStatus(const FillOutcome& outcome, char* text, size_t size)
{
    const char* reason = germanReason(outcome.err);
    switch (outcome.end) {
    case FillEnd::finished:
    case FillEnd::drainedFull:
    case FillEnd::aborted:
        if (outcome.passedOver == 0)
            snprintf(text, size, "Fertig!");
        else
            snprintf(text, size, "Fertig! Übersprungen: %d", (int)outcome.passedOver);
        return;
    case FillEnd::noTarget:
        snprintf(text, size, "Fehler: Kein Zielverzeichnis.");
        return;
    case FillEnd::targetTooLong:
        snprintf(text, size, "Fehler: Zielpfad zu lang.");
        return;
    case FillEnd::sourceGone:
        snprintf(text, size, "Fehler: Quelle nicht erreichbar: %s (%s)", outcome.path, reason);
        return;
    case FillEnd::cannotCreate:
        snprintf(text, size, "Fehler: Zieldatei nicht anlegbar: %s (%s)", outcome.path, reason);
        return;
    case FillEnd::writeFailed:
        snprintf(text, size, "Fehler beim Schreiben: %s (%s)", outcome.path, reason);
        return;
    case FillEnd::targetGone:
        snprintf(text, size, "Fehler: Zielmedium nicht mehr da: %s", outcome.path);
        return;
    case FillEnd::targetUnreachable:
        snprintf(text, size, "Fehler: Zielmedium nicht erreichbar: %s (%s)", outcome.path, reason);
        return;
    }
    text[0] = '\0';
}
