// view_fixture.h: a fill through a view without a window, from a fresh
// source tree into a fresh target folder, and the engine's state put back.
#pragma once

#include "end_hints.h"

#include "recording_view.h"
#include "test_files.h"

#include <gtest/gtest.h>

class FillThroughView : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    TempDir source, target;
    RecordingView view;  // its target is target, its one source line source
};
