// window_handlers.cpp: what the main window's buttons, its close box and an end signal do.
#include "filler_ui.h"

#include "end_signals.h"
#include "normalize_path.h"
#include "run_control.h"
#include "shown_path.h"
#include "source_target.h"
#include "status_details.h"
#include "window_view.h"

#include <FL/Fl.H>

#include <csignal>
#include <cstring>

// Every button is a direct child of the window, whose user data is the
// FillerUi: the callbacks find their object without the global.
static FillerUi* uiOf(Fl_Widget* button)
{
    return static_cast<FillerUi*>(button->parent()->user_data());
}

void FillerUi::cbChooseTarget(Fl_Widget* button, void* data)
{
    uiOf(button)->onChooseTarget(button, data);
}

void FillerUi::cbAddSource(Fl_Widget* button, void* data)
{
    uiOf(button)->onAddSource(button, data);
}

void FillerUi::cbRemoveSource(Fl_Widget* button, void* data)
{
    uiOf(button)->onRemoveSource(button, data);
}

void FillerUi::cbStartAbort(Fl_Widget* button, void* data)
{
    uiOf(button)->onStartAbort(button, data);
}

// The window's own user data is the FillerUi.
void FillerUi::cbCloseWindow(Fl_Widget* window, void*)
{
    static_cast<FillerUi*>(window->user_data())->onCloseWindow();
}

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

// A press of "Abbruch" queued or held down while the run ended would read
// "nochmal" at rest and start a run nobody asked for: the button lets it go
// drawn up, and takes no press until the rest is over and no button is down.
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

bool FillerUi::putOffWhileChoosing(Fl_Widget* button)
{
    if (!choosing)
        return false;
    if (!pressPutOff)
        pressPutOff = button;
    return true;
}

// The focus comes back to the control it left, for the keyboard's next step.
const char* FillerUi::chooseDirectory(const char* title, const char* start)
{
    Fl_Widget* focus = Fl::focus();
    choosing = true;
    const char* chosen = g_dirChooser(title, start, 0);
    choosing = false;
    if (focus && focus->window() == window && window->shown())
        focus->take_focus();
    return chosen;
}

// A window closed meanwhile takes the press with it, and a button made
// inactive meanwhile takes none, as if it had been clicked now.
void FillerUi::pressPutOffButton()
{
    Fl_Widget* button = pressPutOff;
    pressPutOff = nullptr;
    if (button && window->shown() && button->active_r())
        button->do_callback();
}

// The chosen text goes into the field as the platform spells it (unchanged
// but for '\' on Windows); a cancel leaves what the user typed there.
void FillerUi::onChooseTarget(Fl_Widget* button, void*)
{
    if (putOffWhileChoosing(button))
        return;
    const char* chosen = chooseDirectory("Zielverzeichnis auswählen", g_lastTargetDir);
    if (chosen)
        targetInput->value(shownPath(chosen).c_str());
    pressPutOffButton();
}

// Lists the chosen directory, as the platform spells it, and starts the
// next choice in its parent. A path too long for the buffer is refused,
// never cut into another path.
static void addSourceLine(Fl_Browser* sourceBrowser, const char* chosen)
{
    char added[kPathBufferSize];
    if (!chosen || copyPath(added, chosen) != 0)
        return;
    normalizePath(added);
    if (copyPath(g_lastSourceDir, startOfNextChoice(added).c_str()) != 0)
        return;
    sourceBrowser->add(shownPath(added).c_str(), nullptr);
}

void FillerUi::onAddSource(Fl_Widget* button, void*)
{
    if (putOffWhileChoosing(button))
        return;
    addSourceLine(sourceBrowser, chooseDirectory("Quellverzeichnis auswählen", g_lastSourceDir));
    pressPutOffButton();
}

// Only the current line goes, however many are selected.
void FillerUi::onRemoveSource(Fl_Widget*, void*)
{
    int line = sourceBrowser->value();
    if (line != 0)
        sourceBrowser->remove(line);
}
