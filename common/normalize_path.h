// normalize_path.h: the one spelling of a path the program writes.
#pragma once

// Rewrites path in place: every '\' becomes '/', then one trailing '/'
// (only one) is dropped. "C:\Musik\" -> "C:/Musik", "E:/" -> "E:", "/" -> "".
void normalizePath(char* path);
