// room_gauge.cpp: the room left on the target, known between two readings of the gauge.
#include "room_gauge.h"

#include "fill_settings.h"
#include "monotonic_clock.h"

// What the names of one copy may take in its folder: the temporary name and
// the real one, each at most 96 bytes and 3 a byte of the name (an exFAT
// entry set takes 32 bytes for every 15 characters, and 64 beside them).
static uint64_t namesBytes(size_t nameLength)
{
    return 256 + 3 * (uint64_t)nameLength;
}

static uint64_t unitsFor(uint64_t bytes, uint64_t unit)
{
    return unit == 0 ? 0 : (bytes + unit - 1) / unit;
}

void openRoomGauge(RoomGauge* gauge, PlatformFolder folder)
{
    *gauge = RoomGauge{};
    gauge->folder = folder;
}

int readRoomGauge(RoomGauge* gauge, bool namesMade)
{
    uint64_t freeUnits = 0, totalUnits = 0, unit = 0;
    if (platformFolderUnits(gauge->folder, &freeUnits, &totalUnits, &unit) != 0) {
        gauge->read = false;
        return -1;
    }
    gauge->read = true;
    gauge->readMs = g_fillSettings.gaugeClock();
    gauge->freeUnits = freeUnits;
    gauge->totalUnits = unit == 0 ? 0 : totalUnits;
    gauge->unitBytes = unit;
    // The part of the copy in progress written so far is in the reading.
    uint64_t seen = gauge->unitBytes == 0 ? 0 : (uint64_t)gauge->copyWritten / gauge->unitBytes;
    gauge->spentUnits = gauge->copyUnits > seen ? gauge->copyUnits - seen : 0;
    if (namesMade)
        gauge->entryBytes = gauge->copyEntry;
    gauge->fresh = gauge->copyUnits == 0;
    return 0;
}

int readRoomGaugeIfDue(RoomGauge* gauge)
{
    if (gauge->read && g_fillSettings.gaugeClock() - gauge->readMs < kGaugeMaxAgeMs)
        return 0;
    return readRoomGauge(gauge);
}

int knownPercent(const RoomGauge& gauge)
{
    if (gauge.totalUnits == 0)
        return 100;
    // The names' margin is no loss yet: the percent shown is that of the data.
    uint64_t data = gauge.spentUnits < gauge.freeUnits ? gauge.freeUnits - gauge.spentUnits : 0;
    uint64_t percent = data * 100 / gauge.totalUnits;
    return percent > 100 ? 100 : (int)percent;
}

// The units that must stay free: minimum percent of the volume, rounded up,
// so that the gauge reads at least the minimum with them free.
static uint64_t floorUnits(uint64_t totalUnits, int minimum)
{
    if (minimum <= 0)
        return 0;
    if (minimum > 100)
        return totalUnits + 1;
    return totalUnits / 100 * (uint64_t)minimum + ((totalUnits % 100) * (uint64_t)minimum + 99) / 100;
}

// Whether size bytes under a name of nameLength fit: the data rounded up to
// whole units, and where a minimum is to be kept, the margin of its names
// too. pending: the margin of the names not yet seen by a reading counts.
static bool fitsKnown(const RoomGauge& gauge, int64_t size, size_t nameLength, int minimum, bool pending)
{
    if (gauge.totalUnits == 0)
        return minimum <= 100;
    uint64_t names = (pending ? gauge.entryBytes : 0) + (minimum > 0 ? namesBytes(nameLength) : 0);
    uint64_t need = gauge.spentUnits + unitsFor(size < 0 ? 0 : (uint64_t)size, gauge.unitBytes)
        + unitsFor(names, gauge.unitBytes);
    uint64_t keep = floorUnits(gauge.totalUnits, minimum);
    return gauge.freeUnits >= keep && gauge.freeUnits - keep >= need;
}

RoomAnswer roomForFile(RoomGauge* gauge, int64_t size, size_t nameLength, int minimum)
{
    if (fitsKnown(*gauge, size, nameLength, minimum, true))
        return kRoomFits;
    // What is known may be less than what is there: a fresh reading
    // decides. With a minimum to keep, the names still to be made count
    // against it; with none, a folder that can't grow says so itself.
    if (!gauge->fresh && readRoomGauge(gauge) != 0)
        return kRoomShort;
    if (fitsKnown(*gauge, size, nameLength, minimum, minimum > 0))
        return kRoomFits;
    if (minimum > 0 && fitsKnown(*gauge, size, nameLength, minimum, false))
        return kRoomOnceNamed;
    return kRoomShort;
}

void startCopy(RoomGauge* gauge, int64_t size, size_t nameLength)
{
    gauge->copyUnits = unitsFor(size < 0 ? 0 : (uint64_t)size, gauge->unitBytes);
    gauge->copyEntry = namesBytes(nameLength);
    gauge->spentUnits += gauge->copyUnits;
    gauge->entryBytes += gauge->copyEntry;
    gauge->fresh = false;
}

void copyProgress(RoomGauge* gauge, int64_t written)
{
    gauge->copyWritten = written;
}

void endCopy(RoomGauge* gauge)
{
    gauge->copyUnits = 0;
    gauge->copyEntry = 0;
    gauge->copyWritten = 0;
}
