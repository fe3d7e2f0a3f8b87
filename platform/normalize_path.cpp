// normalize_path.cpp: the platform's own spellings to the one form, one trailing slash off.
#include "normalize_path.h"

#include <cstring>

// A lone "/" is the root and stays: cut, it would be an empty line that
// names nothing.
void normalizePath(char* path)
{
    if (platformOneSpelling(path))
        return;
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
