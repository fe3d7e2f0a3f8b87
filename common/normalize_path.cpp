// normalize_path.cpp: backslashes to slashes (on Windows), one trailing slash off.
#include "normalize_path.h"

#include "path_buffer.h"

#include <cstring>

// A lone "/" is the root and stays: cut, it would be an empty line that
// names nothing. On Linux a '\' is a letter of a name like any other
// ("AC\DC"): only Windows writes it between the parts of a path.
void normalizePath(char* path)
{
#ifdef _WIN32
    for (char* p = path; *p; ++p)
        if (*p == '\\')
            *p = '/';
#endif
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
