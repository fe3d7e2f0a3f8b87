// window_view.cpp: the start button's two jobs, and the window as the run's view.
#include "window_view.h"

#include "filler_ui.h"
#include "german_reason.h"
#include "run_control.h"

#include <FL/Fl.H>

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
// draining, the folder being flushed) waits in the queue; at rest it would
// read "nochmal" and start a run nobody asked for. The queued events are
// handled with the button inactive, which takes no press, and only then
// does it take presses again.
void FillerUi::runInWindow(WindowFillView& view)
{
    closeRequested = false;
    runFill(view);
    bool hadFocus = Fl::focus() == startButton;
    startButton->deactivate();
    Fl::check();
    startButton->activate();
    if (hadFocus)
        startButton->take_focus();
    // The run is over and every copy whole: a window closed meanwhile goes,
    // and with the last window the program ends.
    if (closeRequested)
        window->hide();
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

// Until the fill writes them, the outputs show what the last run left.
void WindowFillView::showRunStart()
{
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

void WindowFillView::showPass(int32_t pass, const char* sourcePath)
{
    ui_->sourceOutput->value(sourcePath);
    ui_->progressBar->value((float)pass);
}

void WindowFillView::showCopying(int32_t pass, int32_t total, int freePct, const char* destPath)
{
    char status[128];
    snprintf(status, sizeof status, "wird kopiert, %d von %d, Restkapazität auf Zielmedium: %d%%",
             (int)pass, (int)total, freePct);
    ui_->statusOutput->value(status);
    ui_->targetOutput->value(destPath);
}

void WindowFillView::showDraining(DrainReason reason)
{
    ui_->statusOutput->value(reason == DrainReason::abortRequested ? "Abbruch durch Nutzer."
                                                                   : "Zielmedium voll.");
    ui_->targetOutput->value("Liste wird geleert!");
}

void WindowFillView::showRunEnd(const FillOutcome& outcome)
{
    char status[kPathBufferSize + 256];
    formatEndStatus(outcome, status, sizeof status);
    ui_->statusOutput->value(status);
    ui_->progressBar->hide();
    ui_->sourceOutput->hide();
    ui_->targetOutput->hide();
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
    }
    text[0] = '\0';
}
