// resource_icon_win32.h: the program's icon resource as FLTK's window icon (Windows only).
#pragma once

class Fl_Window;

// Makes the icon embedded in the .exe, in its sizes for the title bar and
// for the task bar and Alt+Tab, the icon of window and of every window shown
// from now on that brings none of its own (the choosers).
void useResourceIcon(Fl_Window* window);
