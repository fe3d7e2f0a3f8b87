// free_percent.cpp: the free-space gauge and the minimum field.
#include "fill_target.h"

#include "path_buffer.h"
#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The root text is everything before the first '/', then '\': "E:/Musik"
// gives "E:\". On Windows that names the drive; elsewhere the layer measures
// the volume that holds the target text itself.
int freePercent(const char* text)
{
    char rootPath[kPathBufferSize];
    if (copyPath(rootPath, text) != 0)
        return 0;
    char* slash = strchr(rootPath, '/');
    if (!slash)
        return 0;
    slash[0] = '\\';
    slash[1] = '\0';
    uint64_t freeUnits = 0, totalUnits = 0;
    if (platformVolumeUnits(rootPath, text, &freeUnits, &totalUnits) != 0 || totalUnits == 0)
        return 0;
    uint64_t percent = freeUnits * 100 / totalUnits;
    return percent > 100 ? 100 : (int)percent;
}

int readMinimum(const char* text)
{
    errno = 0;
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}
