// scan_source.h: walking a source directory tree into the candidate list.
#pragma once

#include "fill_view.h"
#include "path_buffer.h"
#include "platform.h"
#include "run_hold.h"

#include <cstdint>

// How often at most a scan with a view lets the window breathe.
enum { kScanBreathMs = 50 };

// What the scan of one run keeps over all its source lines.
struct ScanContext {
    // With a view the scan breathes it at most every kScanBreathMs, and stops
    // (listing nothing more) once g_abortRequested is set. Null: neither.
    FillView* view = nullptr;
    // The target folder: it and everything below it are left out, so that
    // a target inside a source gives no copies of copies. known 0: none.
    FileId target = {0, 0, 0};
    // Set once a walk has met the target folder (or a source line is the
    // target itself): the target lies inside a source, under whatever name
    // (a bind mount, a second mount of the volume, a link).
    bool metTarget = false;
    // Where each line scanned is held with its folder's identity; null: nowhere.
    RunHold* hold = nullptr;
    // Files and folders left out because their path would not fit a path
    // buffer (a folder counts once: its files can't be listed).
    int32_t tooLong = 0;
    // When the scan last breathed (steady clock, ms); -1 until it starts.
    int64_t lastBreathMs = -1;
    // Set once the scan ran short (ENOMEM: the list could not grow or a
    // folder not be listed for memory; EMFILE, ENFILE: no descriptor left
    // for a folder), with the path it could not take: nothing more is
    // listed, and the run must not count the list as all there was.
    int shortErr = 0;
    char shortPath[kPathBufferSize] = "";
};

// Appends every regular file below dir (given without a trailing '/', or
// the root "/") to the candidate list, depth first in listing order; names
// beginning with '.' are skipped, and so is everything inside directories so
// named. Within this one walk every folder is entered at most once (by its
// identity, however many links lead to it); folders of pseudo file systems
// (proc, sysfs, ...) are never entered and their files never listed.
// Returns -1 when dir can't be listed (or held), else the result of closing
// the listing. A folder that may not be read is left out; one that can't be
// opened for want of memory or descriptors stops the scan (shortErr).
int scanSource(const char* dir, ScanContext* context = nullptr);
