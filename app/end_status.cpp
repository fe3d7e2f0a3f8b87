// end_status.cpp: the status line's German texts for the scan and for the run's end.
#include "end_status.h"

#include "german_numbers.h"
#include "german_reason.h"
#include "shown_path.h"

#include <cerrno>
#include <cstdio>
#include <string>

// "Fertig! 412 Dateien kopiert (1,9 GB), Zielmedium voll, 3 übersprungen."
static void formatFertig(const FillOutcome& outcome, char* text, size_t size)
{
    char copies[96] = "Keine Datei kopiert";
    if (outcome.copied > 0) {
        char count[32], bytes[32];
        formatCount(outcome.copied, count, sizeof count);
        formatSize(outcome.copiedBytes, bytes, sizeof bytes);
        snprintf(copies, sizeof copies, "%s %s kopiert (%s)", count,
                 outcome.copied == 1 ? "Datei" : "Dateien", bytes);
    }
    // Files that found no room left mean a full medium, even where the
    // minimum (0) never stopped the fill.
    bool full = outcome.end == FillEnd::drainedFull
        || (outcome.end == FillEnd::finished && outcome.leftForRoom > 0);
    const char* why = outcome.end == FillEnd::aborted ? "abgebrochen"
        : full                                        ? "Zielmedium voll"
                                                      : "alle Dateien bearbeitet";
    char passedOver[64] = "";
    if (outcome.passedOver > 0) {
        char count[32];
        formatCount(outcome.passedOver, count, sizeof count);
        snprintf(passedOver, sizeof passedOver, ", %s übersprungen", count);
    }
    snprintf(text, size, "Fertig! %s, %s%s.", copies, why, passedOver);
}

// What the user can do where nothing could be created in the target.
static const char* createHint(int err)
{
    if (err == EROFS)
        return "Schreibschutz aufheben oder ein anderes Ziel wählen.";
    if (err == EACCES || err == EPERM)
        return "Ein Ziel wählen, in dem geschrieben werden darf.";
    return "Ein anderes Ziel wählen.";
}

// Each error says what went wrong and, where the user can do something, what.
void formatEndStatus(const FillOutcome& outcome, char* text, size_t size)
{
    const char* reason = germanReason(outcome.err);
    std::string shown = shownPath(outcome.path);
    const char* path = shown.c_str();
    switch (outcome.end) {
    case FillEnd::finished:
    case FillEnd::drainedFull:
    case FillEnd::aborted:
        formatFertig(outcome, text, size);
        return;
    case FillEnd::badMinimum:
        snprintf(text, size, "Fehler: „min freier Platz %%“ muss eine ganze Zahl von 0 bis 100 sein.");
        return;
    case FillEnd::noTarget:
        snprintf(text, size, "Fehler: Kein Ziel angegeben. Einen Ordner bei „Ziel“ eintragen oder mit „...“ wählen.");
        return;
    case FillEnd::targetTooLong:
        snprintf(text, size, "Fehler: Pfad des Ziels zu lang. Einen Ordner mit kürzerem Pfad wählen.");
        return;
    case FillEnd::sourceGone:
        // A line that leads to another folder now has no call's reason.
        if (outcome.err == 0)
            snprintf(text, size, "Fehler: Quelle nicht erreichbar: %s. Quelle wieder anschließen oder aus der Liste entfernen.",
                     path);
        else
            snprintf(text, size, "Fehler: Quelle nicht erreichbar: %s (%s). Quelle wieder anschließen oder aus der Liste entfernen.",
                     path, reason);
        return;
    case FillEnd::cannotCreate:
        snprintf(text, size, "Fehler: Im Ziel lässt sich keine Datei anlegen: %s (%s). %s", path, reason,
                 createHint(outcome.err));
        return;
    case FillEnd::writeFailed:
        snprintf(text, size, "Fehler beim Schreiben ins Ziel: %s (%s). Zielmedium prüfen und „nochmal“ drücken.",
                 path, reason);
        return;
    case FillEnd::targetGone:
        snprintf(text, size, "Fehler: Zielmedium nicht mehr da: %s. Zielmedium wieder einstecken und „nochmal“ drücken.",
                 path);
        return;
    case FillEnd::targetUnreachable:
        snprintf(text, size, "Fehler: Ziel nicht erreichbar: %s (%s). Ziel prüfen oder ein anderes wählen.", path,
                 reason);
        return;
    case FillEnd::targetBusy:
        snprintf(text, size, "Fehler: In dieses Ziel kopiert gerade ein anderes Fenster: %s. Warten, bis es fertig ist, oder "
                 "ein anderes Ziel wählen.", path);
        return;
    case FillEnd::shortOfMemory:
        snprintf(text, size, "Fehler: Zu wenig Speicher für die Liste: %s. Andere Programme schließen und „nochmal“ drücken.",
                 path);
        return;
    case FillEnd::shortOfFiles:
        snprintf(text, size, "Fehler: Zu viele offene Dateien: %s. Andere Programme schließen und „nochmal“ drücken.", path);
        return;
    }
    text[0] = '\0';
}

void formatScanStatus(int32_t found, char* text, size_t size)
{
    if (found <= 0) {
        snprintf(text, size, "Liste wird vorbereitet.");
        return;
    }
    char count[32];
    formatCount(found, count, sizeof count);
    snprintf(text, size, "Liste wird vorbereitet. %s %s gefunden.", count,
             found == 1 ? "Datei" : "Dateien");
}
