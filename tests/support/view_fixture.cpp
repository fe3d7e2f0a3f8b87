// view_fixture.cpp: setting up and clearing away a fill through the recording view.
#include "view_fixture.h"

#include "candidate_list.h"
#include "fill_settings.h"
#include "fill_target.h"

// One breath a pass, which the tests count: every drained pass breathes,
// and no copy breathes between its chunks unless a test asks for it.
void FillThroughView::SetUp()
{
    view.target = target.path();
    view.sources = {source.path()};
    g_fillSettings.drainPassesPerBreath = 1;
    g_fillSettings.breathMilliseconds = 1 << 30;
}

void FillThroughView::TearDown()
{
    emptyCandidates();
    g_abortRequested = 0;
    g_fillSettings = FillSettings{};
}
