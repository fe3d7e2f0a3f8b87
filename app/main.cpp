// main.cpp: start-up of mp3 Kalvorin; the event loop runs until the window closes.
#include "end_signals.h"
#include "filler_ui.h"

#include <FL/Fl.H>

int main()
{
    FillerUi* ui = startUp();
    catchEndSignals(ui);
    ui->window->show();
    return Fl::run();
}
