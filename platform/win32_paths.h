// win32_paths.h: the spelling of paths in the Windows half of the platform layer, for its files only.
#pragma once

#include "path_buffer.h"

#include <windows.h>

#include <cstddef>

// A path text in UTF-16. A 259-byte UTF-8 path has at most 259 UTF-16
// units, so the buffer holds whatever fits a path buffer.
typedef wchar_t WidePath[kPathBufferSize];

// A path as every W call gets it: "\\?\T:\..." or "\\?\UNC\server\share\...".
// In that form Windows takes each name as it is ("lied." stays "lied.", "NUL.mp3"
// is a file, not the device) and MAX_PATH does not hold. Room for the
// prefix, a current folder as long as a path buffer, a path relative to it,
// and a name of a listing appended.
enum { kSystemPathSize = 8 + 4 * kPathBufferSize };
typedef wchar_t SystemPath[kSystemPathSize];

// UTF-8 to UTF-16. Returns 0, or -1 with errno: EINVAL for bytes that are
// no UTF-8 (refused like any name the system refuses), ENAMETOOLONG for a
// path longer than a path buffer holds.
int widen(const char* path, wchar_t* wide);
// The long form of the UTF-8 path, made absolute: the one way any path
// reaches a W call. A drive root is a root ("T:" is "T:\", never T's current
// folder); a path typed in "\\?\" form is read in its plain form. root, where
// asked, gets the length of the root part ("\\?\T:\"). Returns 0, or -1 with
// errno (ENAMETOOLONG, EINVAL for no UTF-8, ENOENT for an empty text).
int systemPath(const char* path, wchar_t* out, size_t* root = nullptr);
// Appends '\' and name to path of length *length. Returns 0, or -1 when
// it does not fit.
int appendName(wchar_t* path, size_t* length, const wchar_t* name);
// The length of the root of a final path, its '\' included: "\\?\T:\" or
// "\\?\UNC\server\share\" (a share's own root has no '\' after it: then the
// whole path and one more); 0 for a form it does not know.
size_t finalRootLength(const wchar_t* path);
// The last part of path: what follows its last '/' or '\'.
const char* baseName(const char* path);
// Windows keeps these names for its devices, in any case and with any
// extension ("nul.mp3", "COM1.txt", "Aux .tar.gz"): a file of such a name
// can be made through the "\\?\" form only, and then hardly a program
// opens it.
bool isDeviceName(const char* name);

// The errno that a Win32 error stands for (platform_win32.cpp); the path
// forms report theirs by it too.
int errnoFromWin32(DWORD error);
