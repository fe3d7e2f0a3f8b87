// view_fixture.cpp: setting up and clearing away a fill through the recording view.
#include "view_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"

void FillThroughView::SetUp()
{
    view.target = target.path();
    view.sources = {source.path()};
}

void FillThroughView::TearDown()
{
    emptyCandidates();
    g_abortRequested = 0;
}
