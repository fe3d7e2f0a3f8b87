// source_target.h: the remembered start directories of the two choosers, and the chooser itself.
#pragma once

#include "path_buffer.h"

extern char g_lastSourceDir[kPathBufferSize];
extern char g_lastTargetDir[kPathBufferSize];

// Both choosers start at "/".
void initRememberedDirs();

// The directory chooser the handlers call: chooseFolder, unless a test
// puts its own in place. Returns the chosen path, or null on cancel.
typedef char* (*DirChooser)(const char* message, const char* start, int relative);
extern DirChooser g_dirChooser;
