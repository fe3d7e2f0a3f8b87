// shown_path.h: paths as the window shows them and takes them: Windows' own spelling on Windows.
#pragma once

#include "window_system.h"

#include <string>


// path as the window shows it: on Windows each '/' becomes '\', and a drive
// alone ("T:", which Windows reads as the drive's current folder) its root
// "T:\".
std::string shownPath(const char* path, bool windows = kWindowsPaths);

// The target field's text as the run takes it: on Windows without trailing
// spaces (Windows drops them from every name) and without the double
// quotes around it that Explorer's "Als Pfad kopieren" adds.
std::string takenTarget(const char* text, bool windows = kWindowsPaths);

// The folder the next source chooser starts in after line (normalised,
// with '/') was added, as shown: its parent, the root where that is the
// root ("/", and "T:\" on Windows), the line itself where it has no '/'.
std::string startOfNextChoice(const char* line, bool windows = kWindowsPaths);
