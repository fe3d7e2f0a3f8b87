// source_target.cpp: the remembered start directories of the two choosers, and the chooser itself.
#include "source_target.h"

#include "folder_chooser.h"

#include <cstring>

char g_lastSourceDir[kPathBufferSize];
char g_lastTargetDir[kPathBufferSize];
DirChooser g_dirChooser = chooseFolder;

void initRememberedDirs()
{
    strcpy(g_lastSourceDir, "/");
    strcpy(g_lastTargetDir, "/");
}
