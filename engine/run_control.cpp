// run_control.cpp: the start button's two jobs, starting a run and aborting it.
#include "run_control.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "filler_ui.h"
#include "platform.h"
#include "scan_source.h"

#include <FL/Fl.H>

#include <cstdio>
#include <cstring>
#include <ctime>

int g_abortRequested = 0;

// The label is the run state: "Abbruch" means a run is in progress.
void FillerUi::onStartAbort(Fl_Widget* button, void*)
{
    if (strcmp(button->label(), "Abbruch") == 0) {
        g_abortRequested = 1;
        return;
    }
    runFill();
}

void runFill()
{
    g_ui->progressBar->show();
    g_ui->sourceOutput->show();
    g_ui->targetOutput->show();
    g_ui->startButton->label("Abbruch");
    g_abortRequested = 0;
    seedRandom15((unsigned)time(nullptr));
    emptyCandidates();
    g_ui->statusOutput->value("Liste wird vorbereitet.");
    Fl::check();

    // The count of lines is read anew: a line may come or go in the check above.
    for (int line = 1; line <= g_ui->sourceBrowser->size(); ++line) {
        const char* dir = g_ui->sourceBrowser->text(line);
        scanSource(dir ? dir : "");
    }

    // A fill that ended early has put its reason into the status already.
    if (fillTarget() == 0) {
        char status[64];
        if (g_passedOverCount == 0)
            snprintf(status, sizeof status, "Fertig!");
        else
            snprintf(status, sizeof status, "Fertig! Übersprungen: %d", g_passedOverCount);
        g_ui->statusOutput->value(status);
    }
    g_ui->progressBar->hide();
    g_ui->sourceOutput->hide();
    g_ui->targetOutput->hide();
    g_ui->startButton->label("nochmal");
}
