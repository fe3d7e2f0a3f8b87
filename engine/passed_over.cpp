// passed_over.cpp: counting a file passed over, and telling the window which and why.
#include "passed_over.h"

void countPassedOver(FillView* view, int32_t* count, const char* path, PassOverReason reason,
                     int err)
{
    ++*count;
    if (view)
        view->showPassedOver(path, reason, err);
}
