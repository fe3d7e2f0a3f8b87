// held_fill.h: the engine's fill and copy as the program makes them, for
// tests that call them without a whole run: the target folder held first.
#pragma once

#include "copy_one_file.h"
#include "fill_view.h"

#include <cstddef>

// The view's target held as run control holds it, its source lines held as
// they are now (a run holds them as its scan finds them), then the fill;
// a target that can't be held ends it as a run would.
FillOutcome fillHeld(FillView& view);

// One whole copy as the fill makes it: sourcePath into a temporary file in
// targetDir (held for the copy), then renamed to destPath, the name after
// targetDir's '/'. keepExisting: an existing destPath is an original and
// stays. A targetDir that can't be held is kCopyCreateError, with *err.
CopyResult copyOneFile(const char* sourcePath, const char* destPath, const char* targetDir,
                       bool keepExisting, char* buffer, size_t bufferSize, int* err);
