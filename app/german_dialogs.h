// german_dialogs.h: FLTK's own dialogs in German, and the system's texts in the user's language.
#pragma once

// The directory chooser's labels and the buttons of FLTK's message boxes in
// German. Once at start-up, before the first dialog is made: the chooser
// takes its labels when it is built.
void useGermanDialogs();

// The process's locale from the environment (LANG, LC_ALL, ...), so that
// the system's own texts, such as a reason the program's table lacks, come
// in the user's language; numbers keep the C form that FLTK reads and writes.
void useLocaleOfEnvironment();
