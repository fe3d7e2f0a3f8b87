// window_system.h: what the window does its platform's own way, each half in a file CMake picks.
#pragma once

#include <cstdint>

class Fl_Window;

// The window speaks its platform's spelling: on Windows every path it shows
// has '\' (the engine keeps '/'), and a typed target is taken as Explorer
// and the command line take it. The tests give the Windows rules on Linux too.
extern const bool kWindowsPaths;

// The chooser's name for the list of drives or file systems.
extern const char* const kFileSystemsLabel;

// The stamp of the event being handled, in milliseconds: X server time, or
// Windows' message time.
uint32_t eventStampMillis();

// On Windows the icon embedded in the .exe, in its sizes for the title bar
// and for the task bar and Alt+Tab, becomes the icon of window and of every
// window shown from now on that brings none (the choosers). Elsewhere the
// window keeps the icon setWindowIdentity gave it.
void useResourceIcon(Fl_Window* window);
