// end_status.h: the status line's German texts for the scan and for the run's end.
#pragma once

#include "fill_view.h"

#include <cstddef>
#include <cstdint>

// The status text a run ends with: "Fertig!" with what was copied, why the
// fill ended and how many files were passed over, or what stopped it.
void formatEndStatus(const FillOutcome& outcome, char* text, size_t size);
// The status while the scan runs, with the files found so far.
void formatScanStatus(int32_t found, char* text, size_t size);
