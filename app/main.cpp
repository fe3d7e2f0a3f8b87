// main.cpp: start-up of mp3 Kalvorin; the event loop runs until the window closes.
#include "end_signals.h"
#include "filler_ui.h"

#include <FL/Fl.H>

#ifdef _WIN32
#include "resource_icon_win32.h"
#endif

int main()
{
    FillerUi* ui = startUp();
    catchEndSignals(ui);
#ifdef _WIN32
    useResourceIcon(ui->window);
#endif
    showWindow(ui);
    return Fl::run();
}
