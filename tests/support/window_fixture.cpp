// window_fixture.cpp: building and removing the window for a test, and recording its checks.
#include "window_fixture.h"

#include "candidate_list.h"
#include "run_control.h"
#include "source_target.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cstdlib>
#include <sys/statvfs.h>

void StartedWindow::SetUp()
{
    if (xServer_ == XServer::needed) {
        ASSERT_NE(nullptr, getenv("DISPLAY")) << "needs an X server (the test command starts Xvfb)";
    }
    ui = startUp();
    ASSERT_NE(nullptr, ui);
}

void StartedWindow::TearDown()
{
    g_dirChooser = fl_dir_chooser;
    emptyCandidates();
    g_abortRequested = 0;
    if (!ui)
        return;
    delete ui->window;
    delete ui;
    g_ui = nullptr;
}

// Measured on our own, not with the program's gauge that is under test.
static int volumePercent(const std::string& dir)
{
    struct statvfs vfs;
    if (statvfs(dir.c_str(), &vfs) != 0 || vfs.f_blocks == 0)
        return -1;
    return (int)((uint64_t)vfs.f_bavail * 100 / vfs.f_blocks);
}

static void recordCheck(void* data)
{
    CheckRecorder* rec = static_cast<CheckRecorder*>(data);
    WindowView view;
    view.label = g_ui->startButton->label();
    view.status = g_ui->statusOutput->value();
    view.source = g_ui->sourceOutput->value();
    view.target = g_ui->targetOutput->value();
    view.progress = g_ui->progressBar->value();
    view.minimum = g_ui->progressBar->minimum();
    view.maximum = g_ui->progressBar->maximum();
    view.progressShown = g_ui->progressBar->visible();
    view.sourceShown = g_ui->sourceOutput->visible();
    view.targetShown = g_ui->targetOutput->visible();
    view.abortFlag = g_abortRequested;
    view.count = g_candidateCount;
    view.listEmpty = g_candidateHead == nullptr;
    view.volumePct = rec->measureDir.empty() ? -1 : volumePercent(rec->measureDir);
    rec->seen.push_back(view);
    if (rec->action)
        rec->action(rec->seen.size() - 1);
}

void WatchedWindow::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(StartedWindow::SetUp());
    g_ui->targetInput->value(target.path().c_str());
    g_ui->minFreeInput->value("0");
    Fl::add_check(recordCheck, &rec);
}

void WatchedWindow::TearDown()
{
    Fl::remove_check(recordCheck, &rec);
    StartedWindow::TearDown();
}
