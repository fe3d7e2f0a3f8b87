// free_percent.cpp: the free-space gauge and the minimum field.
#include "free_percent.h"

#include "path_buffer.h"
#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// An empty text names no folder. Which volume another stands for is the
// layer's: a drive root on Windows (none without a '/'), the folder's own
// volume, relative or not, elsewhere.
int freePercent(const char* text, uint64_t* freeBytes)
{
    if (freeBytes)
        *freeBytes = kRoomUnknown;
    if (text[0] == '\0' || strlen(text) >= kPathBufferSize)
        return 0;
    uint64_t freeUnits = 0, totalUnits = 0, unitBytes = 0;
    if (platformVolumeUnits(text, &freeUnits, &totalUnits, &unitBytes) != 0 || totalUnits == 0)
        return 0;
    if (freeBytes && unitBytes != 0 && freeUnits <= kRoomUnknown / unitBytes)
        *freeBytes = freeUnits * unitBytes;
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
