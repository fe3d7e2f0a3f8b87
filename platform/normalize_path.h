// normalize_path.h: the one spelling of a path the program writes.
#pragma once

#include "path_buffer.h"

// Rewrites path (in a buffer of kPathBufferSize bytes) in place: on Windows
// every '\' becomes '/' (on Linux a '\' is part of a name, as in a folder
// "AC\DC"), then one trailing '/' (only one) is dropped, unless it is the
// whole path. "/" -> "/", "/Musik/" -> "/Musik"; on Windows also
// "C:\Musik\" -> "C:/Musik" and "\" -> "/".
// On Windows a path typed in "\\?\" form gets its plain form first
// ("\\?\T:\Ziel" -> "T:/Ziel", "\\?\UNC\server\share" -> "//server/share"),
// and a drive root keeps its slash or gets one ("E:", "E:\", "E:/" -> "E:/"):
// "E:" alone would be the drive's current folder. Paths are joined to it
// as "E:/name". (On Linux "E:/" is a folder "E:" and becomes "E:".)
void normalizePath(char* path);

// The Windows half's share of it: '\' to '/', the "\\?\" form to the
// plain one, a drive root to "E:/". Returns true for a drive root, which
// keeps its slash. The Linux half changes nothing: there '\' is a letter.
bool platformOneSpelling(char* path);

// text into dst (kPathBufferSize bytes) in that spelling. Returns 0, or -1
// when text does not fit; dst is then empty, never a cut-off path.
int copyNormalized(char* dst, const char* text);
