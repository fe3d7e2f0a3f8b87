// main.cpp: start-up of mp3 Kalvorin; the event loop runs until the window closes.
#include "end_signals.h"
#include "filler_ui.h"
#include "window_system.h"

#include <FL/Fl.H>

int main()
{
    FillerUi* ui = startUp();
    catchEndSignals(ui);
    useResourceIcon(ui->window);
    showWindow(ui);
    return Fl::run();
}
