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
