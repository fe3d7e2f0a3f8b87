// free_percent.cpp: the free-space gauge and the minimum field.
#include "free_percent.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int freePercent(PlatformFolder folder, uint64_t* freeBytes, uint64_t* unitBytes)
{
    if (freeBytes)
        *freeBytes = kRoomUnknown;
    if (unitBytes)
        *unitBytes = 0;
    uint64_t freeUnits = 0, totalUnits = 0, unit = 0;
    if (platformFolderUnits(folder, &freeUnits, &totalUnits, &unit) != 0)
        return -1;
    if (totalUnits == 0)
        return 100;
    if (unitBytes)
        *unitBytes = unit;
    if (freeBytes && unit != 0 && freeUnits <= kRoomUnknown / unit)
        *freeBytes = freeUnits * unit;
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
