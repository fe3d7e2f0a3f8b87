// window_icon.h: how the window names itself to the desktop, and its icon.
#pragma once

class Fl_Window;

// The class the window gives the desktop (WM_CLASS on X11); the desktop
// entry's StartupWMClass says the same, so task bars match the two.
extern const char* const kWindowClass;

// Gives window the class and the program's icon; before it is shown.
// Windows opened later (the choosers) take the class too.
void setWindowIdentity(Fl_Window* window);
