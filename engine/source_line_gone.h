// source_line_gone.h: is a source file missing because its whole source is gone?
#pragma once

#include "run_hold.h"

// The first held source line whose tree holds sourcePath (by its text) and
// whose folder is gone or another one than the scan found (a medium pulled,
// a share dropped or lazily unmounted, whose bare mount point still opens);
// null when every such line is still the folder it was. *err says why: the
// line's own error where it names nothing now, else openErr, the error the
// file met.
const HeldSource* goneSourceLine(const RunHold& hold, const char* sourcePath, int openErr, int* err);

// The first held source line that no longer leads to the folder the scan
// found; null while each still does. *err is the line's own error where it
// names nothing now, 0 where it leads to another folder.
const HeldSource* movedSourceLine(const RunHold& hold, int* err);
