// source_target.cpp: choosing the target, adding and removing source directories.
#include "filler_ui.h"
#include "folder_chooser.h"
#include "normalize_path.h"
#include "shown_path.h"
#include "source_target.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cstring>

char g_lastSourceDir[kPathBufferSize];
char g_lastTargetDir[kPathBufferSize];
DirChooser g_dirChooser = chooseFolder;

void initRememberedDirs()
{
    strcpy(g_lastSourceDir, "/");
    strcpy(g_lastTargetDir, "/");
}

bool FillerUi::putOffWhileChoosing(Fl_Widget* button)
{
    if (!choosing)
        return false;
    if (!pressPutOff)
        pressPutOff = button;
    return true;
}

// The focus comes back to the control it left, for the keyboard's next step.
const char* FillerUi::chooseDirectory(const char* title, const char* start)
{
    Fl_Widget* focus = Fl::focus();
    choosing = true;
    const char* chosen = g_dirChooser(title, start, 0);
    choosing = false;
    if (focus && focus->window() == window && window->shown())
        focus->take_focus();
    return chosen;
}

// A window closed meanwhile takes the press with it, and a button made
// inactive meanwhile takes none, as if it had been clicked now.
void FillerUi::pressPutOffButton()
{
    Fl_Widget* button = pressPutOff;
    pressPutOff = nullptr;
    if (button && window->shown() && button->active_r())
        button->do_callback();
}

// The chosen text goes into the field as the platform spells it (unchanged
// but for '\' on Windows); a cancel leaves what the user typed there.
void FillerUi::onChooseTarget(Fl_Widget* button, void*)
{
    if (putOffWhileChoosing(button))
        return;
    const char* chosen = chooseDirectory("Zielverzeichnis auswählen", g_lastTargetDir);
    if (chosen)
        targetInput->value(shownPath(chosen).c_str());
    pressPutOffButton();
}

// Lists the chosen directory, as the platform spells it, and starts the
// next choice in its parent. A path too long for the buffer is refused,
// never cut into another path.
static void addSourceLine(Fl_Browser* sourceBrowser, const char* chosen)
{
    char added[kPathBufferSize];
    if (!chosen || copyPath(added, chosen) != 0)
        return;
    normalizePath(added);
    if (copyPath(g_lastSourceDir, startOfNextChoice(added).c_str()) != 0)
        return;
    sourceBrowser->add(shownPath(added).c_str(), nullptr);
}

void FillerUi::onAddSource(Fl_Widget* button, void*)
{
    if (putOffWhileChoosing(button))
        return;
    addSourceLine(sourceBrowser, chooseDirectory("Quellverzeichnis auswählen", g_lastSourceDir));
    pressPutOffButton();
}

// Only the current line goes, however many are selected.
void FillerUi::onRemoveSource(Fl_Widget*, void*)
{
    int line = sourceBrowser->value();
    if (line != 0)
        sourceBrowser->remove(line);
}
