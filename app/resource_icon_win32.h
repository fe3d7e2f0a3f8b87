// resource_icon_win32.h: the program's icon resource as FLTK's window icon (Windows only).
#pragma once

// Makes the icon embedded in the .exe the icon of every window shown from
// now on that brings none of its own, the choosers too; in its sizes for the
// title bar and for the task bar and Alt+Tab.
void useResourceIcon();
