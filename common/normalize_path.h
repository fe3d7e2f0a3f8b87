// normalize_path.h: the one spelling of a path the program writes.
#pragma once

// Rewrites path in place: on Windows every '\' becomes '/' (on Linux a '\'
// is part of a name, as in a folder "AC\DC"), then one trailing '/' (only
// one) is dropped, unless it is the whole path.
// "E:/" -> "E:", "/" -> "/", "/Musik/" -> "/Musik"; on Windows also
// "C:\Musik\" -> "C:/Musik" and "\" -> "/".
// A drive root loses its slash: "E:" lists the root of E (the listing asks
// for "E:/*") and every path is joined to it as "E:/name"; the target folder
// is opened by the field's own text, not this one.
void normalizePath(char* path);

// text into dst (kPathBufferSize bytes) in that spelling. Returns 0, or -1
// when text does not fit; dst is then empty, never a cut-off path.
int copyNormalized(char* dst, const char* text);
