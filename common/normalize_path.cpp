// normalize_path.cpp: backslashes to slashes (on Windows), one trailing slash off.
#include "normalize_path.h"

#include "path_buffer.h"

#include <cstring>

#ifdef _WIN32
// The plain form of a path typed in "\\?\" form (after the slashes were
// turned): "//?/T:/x" is "T:/x", "//?/UNC/server/x" is "//server/x". Other
// "//?/" paths (a volume's GUID) are left as they are.
static void dropLongPrefix(char* path)
{
    if (strncmp(path, "//?/UNC/", 8) == 0)
        memmove(path + 2, path + 8, strlen(path + 8) + 1);
    else if (strncmp(path, "//?/", 4) == 0 && path[4] && path[5] == ':')
        memmove(path, path + 4, strlen(path + 4) + 1);
}

// "T:" and "T:/": a drive letter alone is its root, not the drive's current folder.
static bool isDriveRoot(const char* path)
{
    return path[0] && path[1] == ':' && (path[2] == '\0' || (path[2] == '/' && path[3] == '\0'));
}
#endif

// A lone "/" is the root and stays: cut, it would be an empty line that
// names nothing. On Linux a '\' is a letter of a name like any other
// ("AC\DC"): only Windows writes it between the parts of a path.
void normalizePath(char* path)
{
#ifdef _WIN32
    for (char* p = path; *p; ++p)
        if (*p == '\\')
            *p = '/';
    dropLongPrefix(path);
    if (isDriveRoot(path)) {
        // The buffer is a path buffer: "T:/" fits where "T:" stood.
        path[2] = '/';
        path[3] = '\0';
        return;
    }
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
