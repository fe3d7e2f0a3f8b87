// free_percent.cpp: the free-space gauge and the minimum field.
#include "free_percent.h"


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

static const char* skipSpaces(const char* at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

int readMinimum(const char* text, int* percent)
{
    const char* at = skipSpaces(text);
    int value = 0, digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
        value = value * 10 + (*at - '0');
        if (value > 100)
            return -1;
    }
    at = skipSpaces(at);
    if (*at == '%')
        at = skipSpaces(at + 1);
    if (digits == 0 || *at != '\0')
        return -1;
    *percent = value;
    return 0;
}
