// free_percent.cpp: the free-space gauge and the minimum field.
#include "free_percent.h"

#include "path_buffer.h"
#include "platform.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A text without '/' names no volume the gauge can tell; which volume a
// text with one stands for is the layer's (a drive root on Windows, the
// folder's own volume elsewhere).
int freePercent(const char* text)
{
    if (strlen(text) >= kPathBufferSize || !strchr(text, '/'))
        return 0;
    uint64_t freeUnits = 0, totalUnits = 0;
    if (platformVolumeUnits(text, &freeUnits, &totalUnits) != 0 || totalUnits == 0)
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
