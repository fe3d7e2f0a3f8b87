// resource_ids.h: the numbers of the Windows program's own resources, shared
// by mp3-kalvorin.rc and the code that loads them.
#pragma once

// The program's icon; the lowest number, so Explorer shows it for the file.
#define KALVORIN_ICON 1
