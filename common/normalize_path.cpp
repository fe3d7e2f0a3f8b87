// normalize_path.cpp: backslashes to slashes, one trailing slash off.
#include "normalize_path.h"

#include "path_buffer.h"

#include <cstring>

// A lone "/" is the root and stays: cut, it would be an empty line that
// names nothing.
void normalizePath(char* path)
{
    for (char* p = path; *p; ++p)
        if (*p == '\\')
            *p = '/';
    size_t len = strlen(path);
    if (len > 1 && path[len - 1] == '/')
        path[len - 1] = '\0';
}

int copyNormalized(char* dst, const char* text)
{
    if (copyPath(dst, text) != 0)
        return -1;
    normalizePath(dst);
    return 0;
}
