// folder_chooser.h: FLTK's directory chooser, made once and fitted to its German labels.
#pragma once

// As fl_dir_chooser: shows FLTK's chooser titled message in start, waits
// until it is closed and returns the chosen folder (text of the chooser's,
// valid until the next call), or null on cancel; relative as there. Its own
// instance, so that the buttons can be made as wide as "Abbrechen" needs.
char* chooseFolder(const char* message, const char* start, int relative);
