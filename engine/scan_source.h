// scan_source.h: walking a source directory tree into the candidate list.
#pragma once

// Appends every regular file below dir (given without a trailing '/') to
// the candidate list, depth first in listing order; names beginning with
// '.' are skipped, and so is everything inside directories so named.
// Returns -1 when dir can't be listed, else the result of closing the listing.
int scanSource(const char* dir);
