// room_gauge.h: the room left on the target, known between two readings of the gauge.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdint>

// The oldest a reading may be when a copy is weighed against it: another
// writer on the same medium is seen within that time.
enum { kGaugeMaxAgeMs = 100 };

// The last reading of the target's volume, and what the fill's copies may
// have taken of it since. Each copy counts its data rounded up to whole
// allocation units, and its names a margin in the folder: the room known
// never exceeds what a fresh reading would show, unless another writer
// took some, and that the next reading sees.
struct RoomGauge {
    PlatformFolder folder;  // the held target folder; the gauge does not close it
    bool read;              // a reading stands
    int64_t readMs;         // when it was taken
    uint64_t freeUnits;     // as read: the units this user may still write
    uint64_t totalUnits;    // as read; 0 where the volume gives no size (no limit)
    uint64_t unitBytes;
    uint64_t spentUnits;    // what the copies since may have taken
    uint64_t entryBytes;    // what their names may take in the folder, until a
                            // reading after their renames sees them
    bool fresh;             // nothing was written since the reading
    uint64_t copyUnits;     // the copy in progress, which a reading sees only in part,
    uint64_t copyEntry;     // and its names
    int64_t copyWritten;    // what it has written so far
};

void openRoomGauge(RoomGauge* gauge, PlatformFolder folder);
// Reads the volume anew; namesMade: every finished copy has its name now (a
// commit). Returns 0, or -1 with errno: then the next readRoomGaugeIfDue
// reads again, whatever the time.
int readRoomGauge(RoomGauge* gauge, bool namesMade = false);
// Reads anew where no reading stands or it is kGaugeMaxAgeMs old. Returns 0 or -1 with errno.
int readRoomGaugeIfDue(RoomGauge* gauge);
// Whole percent free by what is known, 0 to 100; 100 where the volume gives no size.
int knownPercent(const RoomGauge& gauge);
// What roomForFile says of a file.
enum RoomAnswer {
    kRoomFits,      // it may be copied
    kRoomShort,     // it would take the medium below the minimum, or does not fit
    kRoomOnceNamed  // only the names of the copies not yet renamed stand in its way:
                    // once they are made and the volume read, it is asked again
};
// Whether a file of size bytes under a name of nameLength bytes may still
// be copied. With a minimum above 0 the medium must keep at least that
// percent free after the file's data and a margin for the names in its
// folder (the file's own and those of the copies not yet renamed), each
// rounded up to whole allocation units; with 0 the data alone must fit.
// Where the room known says no, the volume is read again (unless nothing
// was written since): the answer is what a fresh reading gives.
RoomAnswer roomForFile(RoomGauge* gauge, int64_t size, size_t nameLength, int minimum);
// A copy of size bytes under a name of nameLength bytes is about to be written.
void startCopy(RoomGauge* gauge, int64_t size, size_t nameLength);
// The copy in progress has written bytes so far.
void copyProgress(RoomGauge* gauge, int64_t written);
// The copy in progress is over, whatever became of it.
void endCopy(RoomGauge* gauge);
