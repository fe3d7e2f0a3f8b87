// german_numbers.cpp: counts and sizes as German texts, whatever the process's locale.
#include "german_numbers.h"

#include <cstdio>

// Only digits are printed, so the locale's own marks never come in.
void formatCount(int64_t count, char* text, size_t size)
{
    char digits[24];
    uint64_t magnitude = count < 0 ? 0 - (uint64_t)count : (uint64_t)count;
    int length = snprintf(digits, sizeof digits, "%llu", (unsigned long long)magnitude);
    char grouped[32];
    int at = 0;
    if (count < 0)
        grouped[at++] = '-';
    for (int i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            grouped[at++] = '.';
        grouped[at++] = digits[i];
    }
    grouped[at] = '\0';
    snprintf(text, size, "%s", grouped);
}

void formatSize(int64_t bytes, char* text, size_t size)
{
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) {
        snprintf(text, size, "%lld Byte", (long long)(bytes < 0 ? 0 : bytes));
        return;
    }
    // Tenths of the unit, rounded; a unit up where they would read 1000,0.
    uint64_t tenth = 100;
    size_t unit = 0;
    uint64_t tenths = ((uint64_t)bytes + tenth / 2) / tenth;
    while (tenths >= 10000 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        tenth *= 1000;
        ++unit;
        tenths = ((uint64_t)bytes + tenth / 2) / tenth;
    }
    char whole[32];
    formatCount((int64_t)(tenths / 10), whole, sizeof whole);
    snprintf(text, size, "%s,%d %s", whole, (int)(tenths % 10), kUnits[unit]);
}
