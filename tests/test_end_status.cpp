// test_end_status.cpp: the ending's status texts, and the system's words for reasons the program has none of its own for.
#include "fill_view.h"
#include "german_reason.h"
#include "window_view.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string endStatus(FillEnd end, int32_t passedOver, int err, const char* path)
{
    FillOutcome outcome = {end, passedOver, err, ""};
    strcpy(outcome.path, path);
    char text[1024];
    formatEndStatus(outcome, text, sizeof text);
    return text;
}

// The reasons a fill meets are shown in the program's own German words; the
// tests of the fill's errors check them as the window shows them, for
// errors made for real (test_copy_faults.cpp, test_copy_injected.cpp). A
// reason the program has no words of its own for reads as the system's.
TEST(GermanReason, FallsBackToTheSystemsTextForOthers)
{
    for (int err : {ECHILD, ESPIPE, EDOM, 0, 9999}) {
        // strerror may keep its text in one buffer for every call: taken first.
        std::string system = strerror(err);
        EXPECT_EQ(system, germanReason(err)) << "errno " << err;
    }
}

TEST(EndStatus, PutsTheReasonInGerman)
{
    EXPECT_EQ("Fehler: Quelle nicht erreichbar: /m (Keine Berechtigung)",
              endStatus(FillEnd::sourceGone, 0, EACCES, "/m"));
    EXPECT_EQ("Fehler: Zieldatei nicht anlegbar: /s/0000-a.mp3 (Dateisystem ist schreibgeschützt)",
              endStatus(FillEnd::cannotCreate, 0, EROFS, "/s/0000-a.mp3"));
    EXPECT_EQ("Fehler beim Schreiben: /s/0001-b.mp3 (Ein-/Ausgabefehler)",
              endStatus(FillEnd::writeFailed, 0, EIO, "/s/0001-b.mp3"));
}

TEST(EndStatus, EveryWayOfEndingThatHandledAllSaysFertig)
{
    for (FillEnd end : {FillEnd::finished, FillEnd::drainedFull, FillEnd::aborted}) {
        EXPECT_EQ("Fertig!", endStatus(end, 0, 0, ""));
        EXPECT_EQ("Fertig! Übersprungen: 7", endStatus(end, 7, 0, ""));
    }
    EXPECT_EQ("Fehler: Kein Zielverzeichnis.", endStatus(FillEnd::noTarget, 3, 0, ""));
    EXPECT_EQ("Fehler: Zielpfad zu lang.", endStatus(FillEnd::targetTooLong, 0, 0, ""));
    EXPECT_EQ("Fehler: Zielmedium nicht mehr da: /media/stick",
              endStatus(FillEnd::targetGone, 0, ENOENT, "/media/stick"));
}

} // namespace
