// given_names.cpp: the names a run gave, folded as the target's file system folds them.
#include "given_names.h"

#include "path_buffer.h"

#include <cstdlib>
#include <cstring>

// What stands for a character whose case this table can't tell: two bytes
// that are no UTF-8, so that a key is never longer than its name.
static const char kMark[] = "\xC0\x80";
enum : uint32_t { kMarked = 0xFFFFFFFF };

// The ranges beyond the folded ones where a letter may have a case
// (Latin Extended-B, IPA, the rest of Greek and Cyrillic, Georgian, Cherokee,
// Latin Extended Additional, Greek Extended, letterlike symbols, Roman
// numerals, circled letters, Glagolitic, Coptic, the later Latin and Cyrillic).
static const uint32_t kCasedRanges[][2] = {
    {0x0180, 0x02AF}, {0x0370, 0x0385}, {0x03CF, 0x03FF}, {0x0460, 0x052F},
    {0x10A0, 0x10FF}, {0x13A0, 0x13FF}, {0x1C80, 0x1CBF}, {0x1D00, 0x1DBF},
    {0x1E00, 0x1FFF}, {0x2100, 0x218F}, {0x24B6, 0x24E9}, {0x2C00, 0x2D2F},
    {0xA640, 0xA69F}, {0xA720, 0xA7FF}, {0xAB30, 0xABBF},
};

static uint32_t foldLatin(uint32_t c)
{
    if (c == 0x00B5)
        return 0x03BC;  // the micro sign is Greek mu in upper case
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7)
        return c + 0x20;
    if (c == 0x00DF)
        return kMarked;  // ß beside ẞ
    if (c == 0x0178)
        return 0x00FF;
    if (c == 0x0130 || c == 0x0131)
        return 'i';
    if (c == 0x017F)
        return 's';
    if (c == 0x0138 || c == 0x0149)
        return c;
    bool oddUpper = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (oddUpper)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x0100 && c <= 0x017F)
        return c | 1;
    return c;
}

static uint32_t foldGreekCyrillic(uint32_t c)
{
    if (c == 0x0386)
        return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A)
        return c + 0x25;
    if (c == 0x038C)
        return 0x03CC;
    if (c == 0x038E || c == 0x038F)
        return c + 0x3F;
    if (c >= 0x0391 && c <= 0x03AB)
        return c + 0x20;
    if (c == 0x03C2)
        return 0x03C3;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0531 && c <= 0x0556)
        return c + 0x30;
    return c;
}

// Characters of other blocks whose upper or folded case is a letter the
// key folds: they take that letter's key (a file system that folds by full
// case folding takes the Kelvin sign for k).
static const uint32_t kAcrossBlocks[][2] = {
    {0x0345, 0x03B9}, {0x03D0, 0x03B2}, {0x03D1, 0x03B8}, {0x03D5, 0x03C6}, {0x03D6, 0x03C0},
    {0x03F0, 0x03BA}, {0x03F1, 0x03C1}, {0x03F5, 0x03B5}, {0x1C80, 0x0432}, {0x1C81, 0x0434},
    {0x1C82, 0x043E}, {0x1C83, 0x0441}, {0x1C84, 0x0442}, {0x1C85, 0x0442}, {0x1C86, 0x044A},
    {0x1FBE, 0x03B9}, {0x2126, 0x03C9}, {0x212A, 'k'},    {0x212B, 0x00E5},
};

// One character in the case the key keeps, or kMarked.
static uint32_t foldCharacter(uint32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    for (const uint32_t* pair : kAcrossBlocks)
        if (c == pair[0])
            return pair[1];
    for (const uint32_t* range : kCasedRanges)
        if (c >= range[0] && c <= range[1])
            return kMarked;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c < 0x0370 ? foldLatin(c) : foldGreekCyrillic(c);
}

// The character that begins at s, and its length in bytes; 0 where s holds
// no well-formed UTF-8 (the byte is then kept as it is).
static uint32_t decode(const unsigned char* s, int* length)
{
    int more = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : s[0] >= 0xC2 ? 1 : 0;
    if (more == 0 || s[0] > 0xF4) {
        *length = 1;
        return 0;
    }
    uint32_t c = s[0] & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *length = 1;
            return 0;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    *length = more + 1;
    return c;
}

static char* encode(uint32_t c, char* out)
{
    if (c == kMarked) {
        memcpy(out, kMark, 2);
        return out + 2;
    }
    if (c < 0x80) {
        *out++ = (char)c;
    } else if (c < 0x800) {
        *out++ = (char)(0xC0 | (c >> 6));
        *out++ = (char)(0x80 | (c & 0x3F));
    } else {
        *out++ = (char)(0xE0 | (c >> 12));
        *out++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *out++ = (char)(0x80 | (c & 0x3F));
    }
    return out;
}

// A folded character takes at most the bytes of the one it stands for
// (characters beyond the BMP stay as they are, exFAT's table holds none).
int foldedName(const char* name, char* key)
{
    if (strlen(name) >= kPathBufferSize)
        return -1;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
    char* out = key;
    while (*s) {
        int length = 1;
        uint32_t c = *s < 0x80 ? *s : decode(s, &length);
        if ((c == 0 && *s >= 0x80) || c >= 0x10000) {
            memcpy(out, s, (size_t)length);
            out += length;
        } else {
            out = encode(foldCharacter(c), out);
        }
        s += length;
    }
    *out = '\0';
    return 0;
}

bool folderFoldsCase(PlatformFolder folder, const char* ourName)
{
    char other[kPathBufferSize];
    if (copyPath(other, ourName) != 0)
        return false;
    for (char* c = other; *c; ++c) {
        if (*c >= 'a' && *c <= 'z')
            *c = (char)(*c - 0x20);
        else if (*c >= 'A' && *c <= 'Z')
            *c = (char)(*c + 0x20);
    }
    return strcmp(other, ourName) != 0 && platformEntryKind(folder, other) == kPathRegular;
}

enum { kNameBlockBytes = 16384, kFirstSlots = 64 };

struct NameBlock {
    NameBlock* next;
    size_t used;
    char bytes[kNameBlockBytes];
};

void openGivenNames(GivenNames* names, bool foldsCase)
{
    names->foldsCase = foldsCase;
    names->slots = nullptr;
    names->capacity = 0;
    names->count = 0;
    names->blocks = nullptr;
}

void closeGivenNames(GivenNames* names)
{
    while (names->blocks) {
        NameBlock* next = names->blocks->next;
        free(names->blocks);
        names->blocks = next;
    }
    free(names->slots);
    openGivenNames(names, names->foldsCase);
}

// The name as the set compares it; false where it can't be had.
static bool keyOf(const GivenNames* names, const char* name, char* key)
{
    return names->foldsCase ? foldedName(name, key) == 0 : copyPath(key, name) == 0;
}

static size_t hashKey(const char* key)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c; ++c)
        h = (h ^ *c) * 0x100000001b3ull;
    return (size_t)(h ^ (h >> 32));
}

// What stands in the slot of a name taken back: the names after it in its
// run of slots are still found, and it is never found itself.
static const char kTakenBack[] = "";

// The slot that holds key, or the free one where it would go.
static const char** slotFor(const char** slots, size_t capacity, const char* key)
{
    size_t mask = capacity - 1;
    size_t i = hashKey(key) & mask;
    while (slots[i] && (slots[i] == kTakenBack || strcmp(slots[i], key) != 0))
        i = (i + 1) & mask;
    return &slots[i];
}

bool nameGiven(const GivenNames* names, const char* name)
{
    char key[kPathBufferSize];
    if (names->count == 0 || !keyOf(names, name, key))
        return false;
    return *slotFor(names->slots, names->capacity, key) != nullptr;
}

static int growSlots(GivenNames* names)
{
    size_t capacity = names->capacity ? names->capacity * 2 : (size_t)kFirstSlots;
    const char** slots = static_cast<const char**>(calloc(capacity, sizeof *slots));
    if (!slots)
        return -1;
    size_t count = 0;
    for (size_t i = 0; i < names->capacity; ++i) {
        if (names->slots[i] && names->slots[i] != kTakenBack) {
            *slotFor(slots, capacity, names->slots[i]) = names->slots[i];
            ++count;
        }
    }
    names->count = count;
    free(names->slots);
    names->slots = slots;
    names->capacity = capacity;
    return 0;
}

int roomForName(GivenNames* names, const char* name)
{
    char key[kPathBufferSize];
    if (!keyOf(names, name, key))
        return 0;  // never given: there is nothing to note
    if ((names->count + 1) * 2 > names->capacity && growSlots(names) != 0)
        return -1;
    size_t size = strlen(key) + 1;
    if (!names->blocks || names->blocks->used + size > kNameBlockBytes) {
        NameBlock* block = static_cast<NameBlock*>(malloc(sizeof(NameBlock)));
        if (!block)
            return -1;
        block->next = names->blocks;
        block->used = 0;
        names->blocks = block;
    }
    return 0;
}

void giveName(GivenNames* names, const char* name)
{
    char key[kPathBufferSize];
    if (!keyOf(names, name, key))
        return;
    const char** slot = slotFor(names->slots, names->capacity, key);
    if (*slot)
        return;
    NameBlock* block = names->blocks;
    size_t size = strlen(key) + 1;
    char* copy = block->bytes + block->used;
    memcpy(copy, key, size);
    block->used += size;
    *slot = copy;
    ++names->count;
}

void takeNameBack(GivenNames* names, const char* name)
{
    char key[kPathBufferSize];
    if (names->count == 0 || !keyOf(names, name, key))
        return;
    const char** slot = slotFor(names->slots, names->capacity, key);
    if (*slot)
        *slot = kTakenBack;
}
