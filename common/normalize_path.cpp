// normalize_path.cpp: backslashes to slashes, one trailing slash off.
#include "normalize_path.h"

#include <cstring>

void normalizePath(char* path)
{
    for (char* p = path; *p; ++p)
        if (*p == '\\')
            *p = '/';
    size_t len = strlen(path);
    if (len > 0 && path[len - 1] == '/')
        path[len - 1] = '\0';
}
