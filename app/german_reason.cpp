// german_reason.cpp: the program's own table of error reasons in German.
#include "german_reason.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct Reason {
    int err;
    const char* text;
};

// The reasons a fill can meet; those only some systems define are guarded.
// Only the target is written: a read-only medium is the target's.
const Reason kReasons[] = {
    {EPERM, "Operation nicht erlaubt"},
    {ENOENT, "Datei oder Ordner nicht gefunden"},
    {EIO, "Ein-/Ausgabefehler"},
    {ENXIO, "Kein solches Gerät oder keine solche Adresse"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {EAGAIN, "Ressource vorübergehend nicht verfügbar"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
    {EACCES, "Keine Berechtigung"},
    {EBUSY, "Gerät oder Ressource belegt"},
    {EEXIST, "Datei existiert bereits"},
    {EXDEV, "Link über Gerätegrenzen hinweg"},
    {ENODEV, "Kein passendes Gerät gefunden"},
    {ENOTDIR, "Ist kein Ordner"},
    {EISDIR, "Ist ein Ordner"},
    {EINVAL, "Ungültiges Argument"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMFILE, "Zu viele offene Dateien"},
    {EFBIG, "Datei zu groß"},
    {ENOSPC, "Kein Platz mehr auf dem Gerät"},
    {EROFS, "Zielmedium ist schreibgeschützt"},
    {ENAMETOOLONG, "Dateiname zu lang"},
    {ENOTEMPTY, "Ordner nicht leer"},
#ifdef ELOOP
    {ELOOP, "Zu viele Ebenen von symbolischen Links"},
#endif
#ifdef EOVERFLOW
    {EOVERFLOW, "Wert zu groß für den Datentyp"},
#endif
#ifdef ETIMEDOUT
    {ETIMEDOUT, "Zeitüberschreitung"},
#endif
#ifdef EDQUOT
    {EDQUOT, "Kontingent überschritten"},
#endif
#ifdef ESTALE
    {ESTALE, "Veraltete Dateizugriffsnummer"},
#endif
#ifdef ENOMEDIUM
    {ENOMEDIUM, "Kein Medium gefunden"},
#endif
#ifdef ENOTCONN
    {ENOTCONN, "Keine Verbindung"},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, "Rechner ist nicht erreichbar"},
#endif
};

} // namespace

const char* germanReason(int err)
{
    for (const Reason& reason : kReasons)
        if (reason.err == err)
            return reason.text;
    return strerror(err);
}

namespace {

struct PassOverText {
    PassOverReason reason;
    const char* text;
    bool withErr;  // the call's own reason follows in brackets
};

const PassOverText kPassOverTexts[] = {
    {PassOverReason::pathTooLong, "Pfad zu lang", false},
    {PassOverReason::destTooLong, "Zielname zu lang", false},
    {PassOverReason::destTaken, "Name im Ziel schon belegt", false},
    {PassOverReason::notPlainFile, "keine gewöhnliche Datei", false},
    {PassOverReason::cannotOpen, "nicht zu öffnen", true},
    {PassOverReason::readFailed, "Lesefehler", true},
    {PassOverReason::tooLarge, "zu groß für das Zielmedium", false},
    {PassOverReason::nameRefused, "Name vom Zielmedium abgelehnt", true},
    {PassOverReason::nameGiven, "Name in diesem Lauf schon vergeben", false},
    {PassOverReason::changedWhileCopied, "während des Kopierens verändert", false},
};

} // namespace

void describePassOver(PassOverReason reason, int err, char* text, size_t size)
{
    for (const PassOverText& entry : kPassOverTexts) {
        if (entry.reason != reason)
            continue;
        if (entry.withErr && err != 0)
            snprintf(text, size, "%s (%s)", entry.text, germanReason(err));
        else
            snprintf(text, size, "%s", entry.text);
        return;
    }
    snprintf(text, size, "übersprungen");
}
