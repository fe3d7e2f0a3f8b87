// source_line_gone.h: is a source file missing because its whole source is gone?
#pragma once

#include "fill_view.h"

// The first source line whose tree holds sourcePath (by its text) and whose
// own folder no longer opens (a medium pulled, a share dropped), with *err
// saying why; 0 when every such line is still there.
int goneSourceLine(FillView& view, const char* sourcePath, int* err);
