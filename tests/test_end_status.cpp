// test_end_status.cpp: the status texts of a run, its numbers in German form,
// and the system's words for reasons the program has none of its own for.
#include "end_hints.h"
#include "end_status.h"
#include "fill_view.h"
#include "german_dialogs.h"
#include "german_locale.h"
#include "german_numbers.h"
#include "german_reason.h"
#include "passed_over_list.h"
#include "small_mount.h"
#include "tooltip_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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
    EXPECT_EQ("Fehler: Quelle nicht erreichbar: /m (Keine Berechtigung). Quelle wieder anschließen oder aus der "
              "Liste entfernen.",
              endStatus(FillEnd::sourceGone, 0, EACCES, "/m"));
    EXPECT_EQ("Fehler: Im Ziel lässt sich keine Datei anlegen: /s/0000-a.mp3 (Zielmedium ist schreibgeschützt). "
              "Schreibschutz aufheben oder ein anderes Ziel wählen.",
              endStatus(FillEnd::cannotCreate, 0, EROFS, "/s/0000-a.mp3"));
    EXPECT_EQ("Fehler: Im Ziel lässt sich keine Datei anlegen: /s (Keine Berechtigung). Ein Ziel wählen, in dem "
              "geschrieben werden darf.",
              endStatus(FillEnd::cannotCreate, 0, EACCES, "/s"));
    EXPECT_EQ("Fehler: Im Ziel lässt sich keine Datei anlegen: /s (Ungültiges Argument). Ein anderes Ziel wählen.",
              endStatus(FillEnd::cannotCreate, 0, EINVAL, "/s"));
    EXPECT_EQ("Fehler beim Schreiben ins Ziel: /s/0001-b.mp3 (Ein-/Ausgabefehler). Zielmedium prüfen und "
              "„nochmal“ drücken.",
              endStatus(FillEnd::writeFailed, 0, EIO, "/s/0001-b.mp3"));
}

// A line that leads to another folder now has no call's reason; running
// short names what could not be had.
TEST(EndStatus, NamesWhatIsGoneOrShortWithoutAReasonWhereThereIsNone)
{
    EXPECT_EQ("Fehler: Quelle nicht erreichbar: /m" + kSourceHint, endStatus(FillEnd::sourceGone, 0, 0, "/m"));
    EXPECT_EQ("Fehler: Zu viele offene Dateien: /m/a/b" + kShortHint, endStatus(FillEnd::shortOfFiles, 0, EMFILE, "/m/a/b"));
    EXPECT_EQ("Fehler: Zu viele offene Dateien: /m/a/b" + kShortHint, endStatus(FillEnd::shortOfFiles, 0, ENFILE, "/m/a/b"));
    EXPECT_EQ("Fehler: Zu wenig Speicher für die Liste: /m/a/c.mp3" + kShortHint,
              endStatus(FillEnd::shortOfMemory, 0, ENOMEM, "/m/a/c.mp3"));
}

// One line that still begins with "Fertig!": the copies and their size,
// why the fill ended, and how many files were passed over.
TEST(EndStatus, FertigSaysWhatHappened)
{
    struct Case {
        const char* name;
        FillEnd end;
        int32_t copied;
        int64_t bytes;
        int32_t passedOver;
        const char* status;
        int32_t leftForRoom = 0;
    } cases[] = {
        {"the medium at its minimum", FillEnd::drainedFull, 412, 1900000000, 3,
         "Fertig! 412 Dateien kopiert (1,9 GB), Zielmedium voll, 3 übersprungen."},
        {"every file handled, one copy", FillEnd::finished, 1, 77, 0,
         "Fertig! 1 Datei kopiert (77 Byte), alle Dateien bearbeitet."},
        {"an abort", FillEnd::aborted, 1234, 5612345678, 0,
         "Fertig! 1.234 Dateien kopiert (5,6 GB), abgebrochen."},
        {"an abort during the scan", FillEnd::aborted, 0, 0, 0, "Fertig! Keine Datei kopiert, abgebrochen."},
        {"a second run onto a full stick", FillEnd::drainedFull, 0, 0, 0,
         "Fertig! Keine Datei kopiert, Zielmedium voll."},
        {"everything passed over", FillEnd::finished, 0, 0, 12345,
         "Fertig! Keine Datei kopiert, alle Dateien bearbeitet, 12.345 übersprungen."},
        // With a minimum of 0 the fill goes on while a smaller file fits.
        {"the last files too large for the room left", FillEnd::finished, 3, 921600, 0,
         "Fertig! 3 Dateien kopiert (921,6 kB), Zielmedium voll.", 3},
        {"an abort after files too large for the room", FillEnd::aborted, 3, 921600, 0,
         "Fertig! 3 Dateien kopiert (921,6 kB), abgebrochen.", 2},
    };
    for (const Case& c : cases) {
        FillOutcome outcome = {c.end, c.passedOver, 0, ""};
        outcome.copied = c.copied;
        outcome.copiedBytes = c.bytes;
        outcome.leftForRoom = c.leftForRoom;
        char text[1024];
        formatEndStatus(outcome, text, sizeof text);
        EXPECT_STREQ(c.status, text) << c.name;
    }
}

TEST(EndStatus, AnErrorKeepsItsOwnForm)
{
    EXPECT_EQ("Fehler: Kein Ziel angegeben. Einen Ordner bei „Ziel“ eintragen oder mit „...“ wählen.",
              endStatus(FillEnd::noTarget, 3, 0, ""));
    EXPECT_EQ("Fehler: Pfad des Ziels zu lang. Einen Ordner mit kürzerem Pfad wählen.",
              endStatus(FillEnd::targetTooLong, 0, 0, ""));
    EXPECT_EQ("Fehler: „min freier Platz %“ muss eine ganze Zahl von 0 bis 100 sein.",
              endStatus(FillEnd::badMinimum, 0, 0, ""));
    EXPECT_EQ("Fehler: Zielmedium nicht mehr da: /media/stick. Zielmedium wieder einstecken und „nochmal“ drücken.",
              endStatus(FillEnd::targetGone, 0, ENOENT, "/media/stick"));
    // Also where the gauge fails after files were passed over.
    EXPECT_EQ("Fehler: Ziel nicht erreichbar: /media/stick (Kein passendes Gerät gefunden). Ziel prüfen oder ein "
              "anderes wählen.",
              endStatus(FillEnd::targetUnreachable, 2, ENODEV, "/media/stick"));
    EXPECT_EQ("Fehler: In dieses Ziel kopiert gerade ein anderes Fenster: /media/stick" + kBusyHint,
              endStatus(FillEnd::targetBusy, 0, EBUSY, "/media/stick"));
}

TEST(ScanStatus, CountsTheFilesFoundSoFar)
{
    struct Case {
        int32_t found;
        const char* status;
    } cases[] = {
        {0, "Liste wird vorbereitet."},
        {1, "Liste wird vorbereitet. 1 Datei gefunden."},
        {999, "Liste wird vorbereitet. 999 Dateien gefunden."},
        {123456, "Liste wird vorbereitet. 123.456 Dateien gefunden."},
    };
    for (const Case& c : cases) {
        char text[128];
        formatScanStatus(c.found, text, sizeof text);
        EXPECT_STREQ(c.status, text) << c.found;
    }
}

TEST(GermanNumbers, CountsHaveAPointBetweenThousands)
{
    struct Case {
        int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1.000"}, {1234, "1.234"},
        {100000, "100.000"}, {1234567, "1.234.567"}, {-1234, "-1.234"},
    };
    for (const Case& c : cases) {
        char text[32];
        formatCount(c.count, text, sizeof text);
        EXPECT_STREQ(c.text, text) << c.count;
    }
}

TEST(GermanNumbers, SizesInDecimalUnitsWithADecimalComma)
{
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 Byte"},
        {999, "999 Byte"},
        {1000, "1,0 kB"},
        {12049, "12,0 kB"},
        {12050, "12,1 kB"},
        {999949, "999,9 kB"},
        {999950, "1,0 MB"},  // rounded up into the next unit, never "1000,0 kB"
        {412300000, "412,3 MB"},
        {1949999999, "1,9 GB"},
        {1950000000, "2,0 GB"},
        {1234567890123, "1,2 TB"},
    };
    for (const Case& c : cases) {
        char text[32];
        formatSize(c.bytes, text, sizeof text);
        EXPECT_STREQ(c.text, text) << c.bytes;
    }
}

// The locale the program takes from the environment can't change the
// numbers: the texts are the same under German rules for numbers.
TEST(GermanNumbers, DoNotDependOnTheProcesssLocale)
{
    std::string why = provideLocale(kGermanLocale);
    if (!why.empty() && skipsFailHere())
        FAIL() << "CI is set, and no German locale can be had: " << why;
    if (!why.empty())
        GTEST_SKIP() << "no German locale here: " << why;
    FillOutcome outcome = {FillEnd::drainedFull, 1234, 0, ""};
    outcome.copied = 4321;
    outcome.copiedBytes = 1949999999;
    ASSERT_NE(nullptr, setlocale(LC_ALL, kGermanLocale));
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    char text[256];
    formatEndStatus(outcome, text, sizeof text);
    setlocale(LC_ALL, "C");
    EXPECT_STREQ("1,5", probe) << "the German locale is not in force";
    EXPECT_STREQ("Fertig! 4.321 Dateien kopiert (1,9 GB), Zielmedium voll, 1.234 übersprungen.", text);
}

// At start-up the program takes its locale from the environment: the
// system's texts (a reason the table lacks) come in the user's language,
// while numbers keep the C form FLTK reads and writes.
TEST(StartUpLocale, FollowsTheEnvironmentButNumbersStayC)
{
    std::string why = provideLocale(kGermanLocale);
    if (!why.empty() && skipsFailHere())
        FAIL() << "CI is set, and no German locale can be had: " << why;
    if (!why.empty())
        GTEST_SKIP() << "no German locale here: " << why;
    const char* before = getenv("LC_ALL");
    std::string saved = before ? before : "";
    setenv("LC_ALL", kGermanLocale, 1);
    useLocaleOfEnvironment();
    std::string messages = setlocale(LC_MESSAGES, nullptr);
    std::string numeric = setlocale(LC_NUMERIC, nullptr);
    std::string reason = germanReason(ECHILD);  // not in the program's table
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    setlocale(LC_ALL, "C");
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");

    EXPECT_EQ(kGermanLocale, messages);
    EXPECT_EQ("C", numeric);
    EXPECT_STREQ("1.5", probe);
    EXPECT_NE("No child processes", reason) << "the system's text is not in German";
}

// Whether text is whole UTF-8.
bool isUtf8(const std::string& text)
{
    size_t due = 0;  // continuation bytes still to come
    for (unsigned char c : text) {
        if (due > 0) {
            if ((c & 0xC0) != 0x80)
                return false;
            --due;
        } else if (c >= 0x80) {
            due = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
            if (due == 9)
                return false;
        }
    }
    return due == 0;
}

// FLTK draws UTF-8 alone: a system text comes in UTF-8 even where the
// user's locale writes another code (here "während" in ISO-8859-1).
TEST(StartUpLocale, SystemTextsComeInUtf8InALatin1Locale)
{
    std::string why = provideLocale(kGermanLatin1Locale);
    if (!why.empty() && skipsFailHere())
        FAIL() << "CI is set, and no Latin-1 German locale can be had: " << why;
    if (!why.empty())
        GTEST_SKIP() << "no Latin-1 German locale here: " << why;
    const char* before = getenv("LC_ALL");
    std::string saved = before ? before : "";
    setenv("LC_ALL", kGermanLatin1Locale, 1);
    useLocaleOfEnvironment();
    std::string messages = setlocale(LC_MESSAGES, nullptr);
    std::string reason = germanReason(EINTR);  // not in the program's table
    setlocale(LC_ALL, "C");
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");

    EXPECT_EQ(kGermanLatin1Locale, messages);
    EXPECT_NE(std::string::npos, reason.find("während")) << reason;
    EXPECT_TRUE(isUtf8(reason)) << reason;
}

TEST(PassedOver, EachReasonInGerman)
{
    struct Case {
        PassOverReason reason;
        int err;
        const char* text;
    } cases[] = {
        {PassOverReason::pathTooLong, 0, "Pfad zu lang"},
        {PassOverReason::destTooLong, ENAMETOOLONG, "Zielname zu lang"},
        {PassOverReason::destTaken, 0, "Name im Ziel schon belegt"},
        {PassOverReason::notPlainFile, ENODEV, "keine gewöhnliche Datei"},
        {PassOverReason::cannotOpen, EACCES, "nicht zu öffnen (Keine Berechtigung)"},
        {PassOverReason::readFailed, EIO, "Lesefehler (Ein-/Ausgabefehler)"},
        {PassOverReason::tooLarge, EFBIG, "zu groß für das Zielmedium"},
        {PassOverReason::nameRefused, EINVAL, "Name vom Zielmedium abgelehnt (Ungültiges Argument)"},
        {PassOverReason::nameRefused, 0, "Name vom Zielmedium abgelehnt"},
        {PassOverReason::nameGiven, 0, "Name in diesem Lauf schon vergeben"},
        {PassOverReason::changedWhileCopied, 0, "während des Kopierens verändert"},
    };
    for (const Case& c : cases) {
        char text[256];
        describePassOver(c.reason, c.err, text, sizeof text);
        EXPECT_STREQ(c.text, text);
    }
}

// The status field's tooltip: the whole status where the field cuts it,
// then up to 20 files with their reasons, then how many more.
TEST(PassedOver, TheTooltipListsTwentyThenCountsTheRest)
{
    const char* status = "Fertig! 1 Datei kopiert (77 Byte), alle Dateien bearbeitet, 25 übersprungen.";
    PassedOverList list;
    EXPECT_EQ("", list.tooltip(status, true)) << "nothing passed over, a status that fits";
    EXPECT_EQ(status, list.tooltip(status, false)) << "a status the field cuts";

    std::string twenty = "Übersprungen:";
    for (int i = 0; i < 25; ++i) {
        std::string path = "/musik/lied" + std::to_string(i) + ".mp3";
        list.add(path.c_str(), PassOverReason::cannotOpen, EACCES);
        if (i < 20)
            twenty += "\n" + path + ": nicht zu öffnen (Keine Berechtigung)";
    }
    EXPECT_EQ(25, list.count());
    EXPECT_EQ(twenty + "\n… und 5 weitere", list.tooltip(status, true));
    EXPECT_EQ(std::string(status) + "\n\n" + twenty + "\n… und 5 weitere", list.tooltip(status, false));

    for (int i = 25; i < 1025; ++i)
        list.add("/musik/mehr.mp3", PassOverReason::pathTooLong, 0);
    EXPECT_EQ(twenty + "\n… und 1.005 weitere", list.tooltip(status, true));

    list.clear();
    EXPECT_EQ("", list.tooltip(status, true));
}

// Each byte one unit wide, for the tooltip's lines.
double oneEach(const char*, int length)
{
    return length;
}

// FLTK wraps a tooltip at spaces only; lines must come to it short enough.
TEST(TooltipText, BreaksAtSpacesThenAfterSlashesThenBetweenLetters)
{
    struct Case {
        const char* name;
        const char* text;
        double width;
        const char* lines;
    } cases[] = {
        {"a line that fits", "kurz und gut", 12, "kurz und gut"},
        {"lines of its own stay", "eins\nzwei", 10, "eins\nzwei"},
        {"at spaces", "eins zwei drei", 9, "eins zwei\ndrei"},
        {"a path after its slashes", "/musik/pop/lied.mp3: weg", 12, "/musik/pop/\nlied.mp3:\nweg"},
        {"a name without slash between letters", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"letters of UTF-8 stay whole", "äöüß", 5, "äö\nüß"},
        {"FLTK would draw \"@Pop\" as a symbol", "/m/@Pop", 20, "/m/@@Pop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, tooltipText(c.text, c.width, oneEach)) << c.name;
}

} // namespace
