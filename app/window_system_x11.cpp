// window_system_x11.cpp: what the window does X11's own way on Linux: paths, stamps, the icon.
#include "window_system.h"

#include <FL/Fl.H>
// Last: its X11 macros would spoil the headers above.
#include <FL/x.H>

const bool kWindowsPaths = false;
const char* const kFileSystemsLabel = "Dateisysteme";

uint32_t eventStampMillis()
{
    return (uint32_t)fl_event_time;
}

void useResourceIcon(Fl_Window*)
{
}
