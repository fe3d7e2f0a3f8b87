// window_icon.cpp: how the window names itself to the desktop, and its icon.
#include "window_icon.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

// kIconPixels, kIconSize: packaging/mp3-kalvorin-48.rgba as a C array, made
// by the build, so that no image decoder is needed to show the icon.
#include "window_icon_pixels.h"

// FLTK writes the class twice, the second time with its first letter
// upper-cased: a class that begins with one reads the same in both halves.
const char* const kWindowClass = "Mp3Kalvorin";

void setWindowIdentity(Fl_Window* window)
{
    window->xclass(kWindowClass);
    // The window keeps a copy of the image.
    Fl_RGB_Image icon(kIconPixels, kIconSize, kIconSize, 4);
    window->icon(&icon);
}
