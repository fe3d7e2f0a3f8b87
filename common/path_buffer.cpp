// path_buffer.cpp: filling a path buffer refuses what does not fit.
#include "path_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int copyPath(char* dst, const char* src)
{
    size_t len = strlen(src);
    if (len >= kPathBufferSize) {
        dst[0] = '\0';
        return -1;
    }
    memcpy(dst, src, len + 1);
    return 0;
}

int formatPath(char* dst, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int len = vsnprintf(dst, kPathBufferSize, format, args);
    va_end(args);
    if (len < 0 || len >= kPathBufferSize) {
        dst[0] = '\0';
        return -1;
    }
    return 0;
}

const char* separatorAfter(const char* dir)
{
    size_t len = strlen(dir);
    return len > 0 && dir[len - 1] == '/' ? "" : "/";
}

int joinPath(char* dst, const char* dir, const char* name)
{
    return formatPath(dst, "%s%s%s", dir, separatorAfter(dir), name);
}
