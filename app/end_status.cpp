// end_status.cpp: the status line's German texts for the scan and for the run's end.
#include "end_status.h"

#include "german_numbers.h"
#include "german_reason.h"
#include "shown_path.h"

#include <cerrno>
#include <cstdio>
#include <string>

// Whether the run ended with every candidate copied, drained or taken off.
static bool everyCandidateHandled(FillEnd end)
{
    return end == FillEnd::finished || end == FillEnd::drainedFull || end == FillEnd::aborted;
}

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

// How a run that ended early says so: what went wrong, with the path and
// the call's reason where it has them, then what the user can do.
struct EndError {
    FillEnd end;
    const char* what;
    bool named;          // the outcome's path follows what
    bool reasoned;       // then the call's reason, where there is one
    const char* advice;  // "" for none; null: the hint for err
};

static const EndError kEndErrors[] = {
    {FillEnd::badMinimum, "Fehler: „min freier Platz %“ muss eine ganze Zahl von 0 bis 100 sein", false, false, ""},
    {FillEnd::noTarget, "Fehler: Kein Ziel angegeben", false, false,
     "Einen Ordner bei „Ziel“ eintragen oder mit „...“ wählen."},
    {FillEnd::targetTooLong, "Fehler: Pfad des Ziels zu lang", false, false, "Einen Ordner mit kürzerem Pfad wählen."},
    // A line that leads to another folder now has no call's reason.
    {FillEnd::sourceGone, "Fehler: Quelle nicht erreichbar", true, true,
     "Quelle wieder anschließen oder aus der Liste entfernen."},
    {FillEnd::cannotCreate, "Fehler: Im Ziel lässt sich keine Datei anlegen", true, true, nullptr},
    {FillEnd::writeFailed, "Fehler beim Schreiben ins Ziel", true, true, "Zielmedium prüfen und „nochmal“ drücken."},
    {FillEnd::targetGone, "Fehler: Zielmedium nicht mehr da", true, false,
     "Zielmedium wieder einstecken und „nochmal“ drücken."},
    {FillEnd::targetUnreachable, "Fehler: Ziel nicht erreichbar", true, true, "Ziel prüfen oder ein anderes wählen."},
    {FillEnd::targetBusy, "Fehler: In dieses Ziel kopiert gerade ein anderes Fenster", true, false,
     "Warten, bis es fertig ist, oder ein anderes Ziel wählen."},
    {FillEnd::shortOfMemory, "Fehler: Zu wenig Speicher für die Liste", true, false,
     "Andere Programme schließen und „nochmal“ drücken."},
    {FillEnd::shortOfFiles, "Fehler: Zu viele offene Dateien", true, false,
     "Andere Programme schließen und „nochmal“ drücken."},
};

void formatEndStatus(const FillOutcome& outcome, char* text, size_t size)
{
    if (everyCandidateHandled(outcome.end)) {
        formatFertig(outcome, text, size);
        return;
    }
    std::string status;
    for (const EndError& error : kEndErrors) {
        if (error.end != outcome.end)
            continue;
        status = error.what;
        if (error.named)
            status += ": " + shownPath(outcome.path);
        if (error.reasoned && outcome.err != 0)
            status += std::string(" (") + germanReason(outcome.err) + ")";
        status += ".";
        const char* advice = error.advice ? error.advice : createHint(outcome.err);
        if (*advice)
            status += std::string(" ") + advice;
    }
    snprintf(text, size, "%s", status.c_str());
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
