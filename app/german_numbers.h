// german_numbers.h: counts and sizes as German texts, whatever the process's locale.
#pragma once

#include <cstddef>
#include <cstdint>

// count with a point between each three digits: "7", "1.234", "1.234.567".
void formatCount(int64_t count, char* text, size_t size);

// bytes in the decimal units file managers show, one decimal with a
// comma: "77 Byte", "12,0 kB", "412,3 MB", "1,9 GB".
void formatSize(int64_t bytes, char* text, size_t size);
