// passed_over.h: counting a file passed over, and telling the window which and why.
#pragma once

#include "fill_view.h"

#include <cstdint>

// Every file passed over goes through here: count goes up by one, and view
// (where there is one) learns the path, the reason and err.
void countPassedOver(FillView* view, int32_t* count, const char* path, PassOverReason reason,
                     int err);
