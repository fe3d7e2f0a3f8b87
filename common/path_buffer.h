// path_buffer.h: the fixed size of every path buffer, and filling one without cutting.
#pragma once

// 259 bytes of path and the terminating zero.
enum { kPathBufferSize = 260 };

// Copies src into dst (kPathBufferSize bytes). Returns 0, or -1 when src
// does not fit; dst is then left empty, never holding a cut-off path.
int copyPath(char* dst, const char* src);

// printf-style formatting into dst (kPathBufferSize bytes). Returns 0, or -1
// when the result does not fit; dst is then left empty.
int formatPath(char* dst, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// What goes between dir and a name in it: '/', or nothing after a dir that
// ends in '/' already (the root "/"), so that no path reads "//name".
const char* separatorAfter(const char* dir);
// dir, the separator and name into dst, as formatPath does.
int joinPath(char* dst, const char* dir, const char* name);
