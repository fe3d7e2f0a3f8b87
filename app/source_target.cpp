// source_target.cpp: choosing the target, adding and removing source directories.
#include "filler_ui.h"
#include "normalize_path.h"
#include "source_target.h"

#include <FL/Fl_File_Chooser.H>

#include <cstring>

char g_lastSourceDir[kPathBufferSize];
char g_lastTargetDir[kPathBufferSize];
DirChooser g_dirChooser = fl_dir_chooser;

void initRememberedDirs()
{
    strcpy(g_lastSourceDir, "/");
    strcpy(g_lastTargetDir, "/");
}

// The chosen text goes into the field unchanged; a cancel empties it.
void FillerUi::onChooseTarget(Fl_Widget*, void*)
{
    const char* chosen = g_dirChooser("Zielverzeichnis auswählen", g_lastTargetDir, 0);
    targetInput->value(chosen);
}

// Lists the chosen directory and starts the next choice in its parent.
// A path too long for the buffer is refused, never cut into another path.
void FillerUi::onAddSource(Fl_Widget*, void*)
{
    const char* chosen = g_dirChooser("Quellverzeichnis auswählen", g_lastSourceDir, 0);
    if (!chosen)
        return;
    char added[kPathBufferSize];
    if (copyPath(added, chosen) != 0)
        return;
    strcpy(g_lastSourceDir, added);
    normalizePath(g_lastSourceDir);
    sourceBrowser->add(g_lastSourceDir, nullptr);
    char* slash = strrchr(g_lastSourceDir, '/');
    if (slash)
        *slash = '\0';
}

// Only the current line goes, however many are selected.
void FillerUi::onRemoveSource(Fl_Widget*, void*)
{
    int line = sourceBrowser->value();
    if (line != 0)
        sourceBrowser->remove(line);
}
