// temporary_name.cpp: making our temporary files, telling them apart, and removing left-overs.
#include "temporary_name.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

const char kTemporaryPrefix[] = ".kalvorin-";
static_assert(sizeof kTemporaryPrefix - 1 + kTemporaryRandomChars + 1 == kTemporaryNameSize,
              "a temporary name and its zero fill kTemporaryNameSize");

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

// Temporary names come from a generator of their own, so that they never
// disturb the generator that decides the order of the fill.
static uint64_t nextNameBits()
{
    static uint64_t state = (uint64_t)time(nullptr) ^ (uint64_t)(uintptr_t)&state;
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int createTemporary(PlatformFolder folder, char* name, PlatformFile* file)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static_assert(kTemporaryRandomChars * 6 <= 64, "one draw gives the random part");
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    memcpy(name, kTemporaryPrefix, prefix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = nextNameBits();
        for (int i = 0; i < kTemporaryRandomChars; ++i, bits >>= 6)
            name[prefix + i] = kChars[(bits & 63) % 62];
        name[prefix + kTemporaryRandomChars] = '\0';
        if (platformCreateIn(folder, name, file) == 0)
            return 0;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// A folder or a link of that name is not a file we made, nor is another
// user's file in a shared folder: they stay.
static bool leftOverOfOurs(PlatformFolder folder, const char* name, uint64_t owner)
{
    uint64_t its = 0;
    return isTemporaryName(name) && platformEntryKind(folder, name) == kPathRegular
        && platformEntryOwner(folder, name, &its) == 0 && its == owner;
}

void removeLeftoverTemporaries(PlatformFolder folder, uint64_t owner)
{
    PlatformDir* listing = platformListFolder(folder);
    if (!listing)
        return;
    const char* name;
    while ((name = platformReadDir(listing)) != nullptr) {
        if (leftOverOfOurs(folder, name, owner))
            platformRemoveIn(folder, name);
    }
    platformCloseDir(listing);
}
