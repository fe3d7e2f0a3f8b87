// filler_ui.h: the main window and its widgets.
#pragma once

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Progress.H>

#include "press_time.h"

#include <string>

class WindowFillView;

// Pointers to the window and its twelve children, in the order they are
// created; the window owns the widgets, this object only points at them.
class FillerUi {
public:
    Fl_Double_Window* window;
    Fl_Input* targetInput;
    Fl_Button* chooseTargetButton;
    Fl_Browser* sourceBrowser;
    Fl_Button* addSourceButton;
    Fl_Button* removeSourceButton;
    Fl_Button* startButton;
    Fl_Progress* progressBar;
    Fl_Output* sourceOutput;
    Fl_Output* targetOutput;
    Fl_Check_Button* numberCheck;
    Fl_Input* minFreeInput;
    Fl_Output* statusOutput;
    // A directory chooser's call has not returned yet, and the press that
    // came meanwhile and waits for it (see putOffWhileChoosing).
    bool choosing = false;
    Fl_Widget* pressPutOff = nullptr;
    // The start button had the focus when the last run ended.
    bool startHadFocus = false;
    // The files the last run passed over, with their reasons, as the status
    // field's tooltip and its window in full list them; "" for none.
    std::string passedOverText;
    // The press that started the run in progress (or the last one).
    PressTime startPress = {false, 0};

    // Builds the whole window; does not show it.
    FillerUi();

    void onChooseTarget(Fl_Widget* button, void* data);
    void onAddSource(Fl_Widget* button, void* data);
    void onRemoveSource(Fl_Widget* button, void* data);
    // Starts a run, or during a run asks it to stop.
    void onStartAbort(Fl_Widget* button, void* data);
    // What a press of the start button at rest does: the whole run through
    // view, then the presses that began before it ended, or within
    // kStartRestSeconds after, are dropped.
    void runInWindow(WindowFillView& view);
    // Escape or the window's close box: the window goes at once, as with
    // FLTK's own callback; during a run it asks for the abort too, and the
    // program ends once the run is over.
    void onCloseWindow();
    // SIGTERM, SIGHUP or SIGINT, read by the event loop: during a run as
    // onCloseWindow, at rest the program ends by the signal.
    void onEndSignal(int sig);

    // FLTK's chooser, once closed, handles the events queued behind the key
    // or click that closed it before its call returns (under Wine for up to
    // two seconds): a press among them would start a run without the folder
    // just chosen, or a second chooser whose answer both calls would take.
    // Such a press is put off: true when button's press waits, the first one
    // only; it is made once the chooser's answer is in the window.
    bool putOffWhileChoosing(Fl_Widget* button);
    // FLTK's chooser through g_dirChooser, with presses put off meanwhile.
    const char* chooseDirectory(const char* title, const char* start);
    // Makes the press put off during the last choice, if any.
    void pressPutOffButton();

    static void cbChooseTarget(Fl_Widget* button, void* data);
    static void cbAddSource(Fl_Widget* button, void* data);
    static void cbRemoveSource(Fl_Widget* button, void* data);
    static void cbStartAbort(Fl_Widget* button, void* data);
    static void cbCloseWindow(Fl_Widget* window, void* data);
    // The rest after a run is over: the start button takes presses again.
    static void cbStartRestOver(void* data);
};

// How long after a run the start button takes no press.
const double kStartRestSeconds = 0.5;
// How long after the press that started a run another press is its double
// click, and aborts nothing, in milliseconds.
const uint32_t kDoubleClickMs = 500;

// The one FillerUi, set once at start-up; null before.
extern FillerUi* g_ui;

// Steps of start-up before the window is shown: the locale, FLTK's dialogs
// in German, remembered directories, the window with its class and icon,
// g_ui and the widgets' resting state. Returns g_ui.
FillerUi* startUp();
// Shows ui's window with the focus in the target field.
void showWindow(FillerUi* ui);
