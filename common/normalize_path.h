// normalize_path.h: the one spelling of a path the program writes.
#pragma once

// Rewrites path (in a buffer of kPathBufferSize bytes) in place: every '\'
// becomes '/', then one trailing '/' (only one) is dropped, unless it is the
// whole path. "C:\Musik\" -> "C:/Musik", "/" -> "/", "\" -> "/".
// On Windows a path typed in "\\?\" form gets its plain form first
// ("\\?\T:\Ziel" -> "T:/Ziel", "\\?\UNC\server\share" -> "//server/share"),
// and a drive root keeps its slash or gets one ("E:", "E:\", "E:/" -> "E:/"):
// "E:" alone would be the drive's current folder. Paths are joined to it
// as "E:/name".
void normalizePath(char* path);

// text into dst (kPathBufferSize bytes) in that spelling. Returns 0, or -1
// when text does not fit; dst is then empty, never a cut-off path.
int copyNormalized(char* dst, const char* text);
