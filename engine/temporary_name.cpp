// temporary_name.cpp: telling our temporary files apart, and removing left-overs.
#include "temporary_name.h"

#include "path_buffer.h"
#include "platform.h"

#include <cstring>

const char kTemporaryPrefix[] = ".kalvorin-";

static bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTemporaryName(const char* name)
{
    size_t prefix = sizeof kTemporaryPrefix - 1;
    if (strncmp(name, kTemporaryPrefix, prefix) != 0
        || strlen(name) != prefix + kTemporaryRandomChars)
        return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!isLetterOrDigit(*c))
            return false;
    return true;
}

// A folder or a link of that name is not a file we made: it stays.
void removeLeftoverTemporaries(const char* dir)
{
    PlatformDir* listing = platformOpenDir(dir[0] ? dir : "/");
    if (!listing)
        return;
    const char* name;
    while ((name = platformReadDir(listing)) != nullptr) {
        char path[kPathBufferSize];
        if (isTemporaryName(name) && joinPath(path, dir, name) == 0
            && platformIsPlainFile(path))
            platformRemove(path);
    }
    platformCloseDir(listing);
}
