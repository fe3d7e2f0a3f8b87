// german_dialogs.cpp: FLTK's own dialogs in German, and the system's texts in the user's language.
#include "german_dialogs.h"

#include "window_system.h"

#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>

#include <clocale>
#ifdef __GLIBC__
#include <libintl.h>
#endif

void useGermanDialogs()
{
    Fl_File_Chooser::add_favorites_label = "Zu Favoriten hinzufügen";
    Fl_File_Chooser::all_files_label = "Alle Dateien (*)";
    Fl_File_Chooser::custom_filter_label = "Eigener Filter";
    Fl_File_Chooser::existing_file_label = "Bitte eine vorhandene Datei wählen!";
    Fl_File_Chooser::favorites_label = "Favoriten";
    // The program's one chooser chooses folders.
    Fl_File_Chooser::filename_label = "Ordner:";
    Fl_File_Chooser::filesystems_label = kFileSystemsLabel;
    Fl_File_Chooser::hidden_label = "Versteckte Dateien zeigen";
    Fl_File_Chooser::manage_favorites_label = "Favoriten verwalten";
    Fl_File_Chooser::new_directory_label = "Neuer Ordner";
    Fl_File_Chooser::new_directory_tooltip = "Neuen Ordner anlegen.";
    Fl_File_Chooser::preview_label = "Vorschau";
    Fl_File_Chooser::save_label = "Speichern";
    Fl_File_Chooser::show_label = "Zeigen:";
    fl_ok = "OK";
    fl_cancel = "Abbrechen";
    fl_close = "Schließen";
    fl_yes = "Ja";
    fl_no = "Nein";
}

void useLocaleOfEnvironment()
{
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
#ifdef __GLIBC__
    // FLTK draws UTF-8 alone, whatever code the locale writes in.
    bind_textdomain_codeset("libc", "UTF-8");
#endif
}
