// window_view.cpp: the start button's two jobs, and the window as the run's view.
#include "window_view.h"

#include "end_signals.h"
#include "filler_ui.h"
#include "german_numbers.h"
#include "german_reason.h"
#include "monotonic_clock.h"
#include "run_control.h"
#include "shown_path.h"
#include "status_details.h"
#include "tooltip_text.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

// The label is the run state: "Abbruch" means a run is in progress.
static bool runInProgress(const Fl_Widget* startButton)
{
    return strcmp(startButton->label(), "Abbruch") == 0;
}

// Many people double-click buttons: the second half of a double click on
// "los gehts!" or "nochmal" is no abort.
void FillerUi::onStartAbort(Fl_Widget* button, void*)
{
    if (runInProgress(button)) {
        if (!pressedWithin(startPress, currentPress(), kDoubleClickMs))
            g_abortRequested = 1;
        return;
    }
    if (putOffWhileChoosing(button))
        return;
    startPress = currentPress();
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
    sessionEndWaitsForRun(true);
    runFill(view);
    sessionEndWaitsForRun(false);
    startHadFocus = Fl::focus() == startButton;
    if (Fl::pushed() == startButton) {
        Fl::pushed(nullptr);
        startButton->value(0);
    }
    startButton->deactivate();
    Fl::check();
    Fl::add_timeout(kStartRestSeconds, cbStartRestOver, this);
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

// The window goes at once, also during a run: the run's end may have to
// wait for a medium that has stopped answering, and the program ends once
// the run is over.
void FillerUi::onCloseWindow()
{
    if (runInProgress(startButton))
        g_abortRequested = 1;
    hideStatusDetails();
    window->hide();
}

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

// Nothing of the last run stays: the bar starts at 0 and the outputs are
// empty until the first pass writes them; the tooltip of its ending goes. The copies go where the run began,
// and the minimum is read once then, so the target field, "..." and the
// minimum field can change nothing until it ends: they must not look as if
// they could.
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

// "Fertig! 412 Dateien kopiert (1,9 GB), Zielmedium voll, 3 übersprungen."
static void formatFertig(const FillOutcome& outcome, char* text, size_t size)
{
    char copies[96] = "Keine Datei kopiert";
    if (outcome.copied > 0) {
        char count[32], bytes[32];
        formatCount(outcome.copied, count, sizeof count);
        formatSize(outcome.copiedBytes, bytes, sizeof bytes);
        snprintf(copies, sizeof copies, "%s %s kopiert (%s)", count,
                 outcome.copied == 1 ? "Datei" : "Dateien", bytes);
    }
    // Files that found no room left mean a full medium, even where the
    // minimum (0) never stopped the fill.
    bool full = outcome.end == FillEnd::drainedFull
        || (outcome.end == FillEnd::finished && outcome.leftForRoom > 0);
    const char* why = outcome.end == FillEnd::aborted ? "abgebrochen"
        : full                                        ? "Zielmedium voll"
                                                      : "alle Dateien bearbeitet";
    char passedOver[64] = "";
    if (outcome.passedOver > 0) {
        char count[32];
        formatCount(outcome.passedOver, count, sizeof count);
        snprintf(passedOver, sizeof passedOver, ", %s übersprungen", count);
    }
    snprintf(text, size, "Fertig! %s, %s%s.", copies, why, passedOver);
}

// What the user can do where nothing could be created in the target.
static const char* createHint(int err)
{
    if (err == EROFS)
        return "Schreibschutz aufheben oder ein anderes Ziel wählen.";
    if (err == EACCES || err == EPERM)
        return "Ein Ziel wählen, in dem geschrieben werden darf.";
    return "Ein anderes Ziel wählen.";
}

// Each error says what went wrong and, where the user can do something, what.
void formatEndStatus(const FillOutcome& outcome, char* text, size_t size)
{
    const char* reason = germanReason(outcome.err);
    std::string shown = shownPath(outcome.path);
    const char* path = shown.c_str();
    switch (outcome.end) {
    case FillEnd::finished:
    case FillEnd::drainedFull:
    case FillEnd::aborted:
        formatFertig(outcome, text, size);
        return;
    case FillEnd::badMinimum:
        snprintf(text, size, "Fehler: „min freier Platz %%“ muss eine ganze Zahl von 0 bis 100 sein.");
        return;
    case FillEnd::noTarget:
        snprintf(text, size, "Fehler: Kein Ziel angegeben. Einen Ordner bei „Ziel“ eintragen oder mit „...“ wählen.");
        return;
    case FillEnd::targetTooLong:
        snprintf(text, size, "Fehler: Pfad des Ziels zu lang. Einen Ordner mit kürzerem Pfad wählen.");
        return;
    case FillEnd::sourceGone:
        // A line that leads to another folder now has no call's reason.
        if (outcome.err == 0)
            snprintf(text, size, "Fehler: Quelle nicht erreichbar: %s. Quelle wieder anschließen oder aus der Liste entfernen.",
                     path);
        else
            snprintf(text, size, "Fehler: Quelle nicht erreichbar: %s (%s). Quelle wieder anschließen oder aus der Liste entfernen.",
                     path, reason);
        return;
    case FillEnd::cannotCreate:
        snprintf(text, size, "Fehler: Im Ziel lässt sich keine Datei anlegen: %s (%s). %s", path, reason,
                 createHint(outcome.err));
        return;
    case FillEnd::writeFailed:
        snprintf(text, size, "Fehler beim Schreiben ins Ziel: %s (%s). Zielmedium prüfen und „nochmal“ drücken.",
                 path, reason);
        return;
    case FillEnd::targetGone:
        snprintf(text, size, "Fehler: Zielmedium nicht mehr da: %s. Zielmedium wieder einstecken und „nochmal“ drücken.",
                 path);
        return;
    case FillEnd::targetUnreachable:
        snprintf(text, size, "Fehler: Ziel nicht erreichbar: %s (%s). Ziel prüfen oder ein anderes wählen.", path,
                 reason);
        return;
    case FillEnd::targetBusy:
        snprintf(text, size, "Fehler: In dieses Ziel kopiert gerade ein anderes Fenster: %s. Warten, bis es fertig ist, oder "
                 "ein anderes Ziel wählen.", path);
        return;
    case FillEnd::shortOfMemory:
        snprintf(text, size, "Fehler: Zu wenig Speicher für die Liste: %s. Andere Programme schließen und „nochmal“ drücken.",
                 path);
        return;
    case FillEnd::shortOfFiles:
        snprintf(text, size, "Fehler: Zu viele offene Dateien: %s. Andere Programme schließen und „nochmal“ drücken.", path);
        return;
    }
    text[0] = '\0';
}

void formatScanStatus(int32_t found, char* text, size_t size)
{
    if (found <= 0) {
        snprintf(text, size, "Liste wird vorbereitet.");
        return;
    }
    char count[32];
    formatCount(found, count, sizeof count);
    snprintf(text, size, "Liste wird vorbereitet. %s %s gefunden.", count,
             found == 1 ? "Datei" : "Dateien");
}
