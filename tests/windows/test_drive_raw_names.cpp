// test_drive_raw_names.cpp: names a plain Windows path would change (a
// trailing dot or space, a device's name), names too long for the limit, and
// names that differ only in case, through the scan and the fill on a drive.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "copy_group.h"
#include "fill_target.h"
#include "given_names.h"
#include "platform.h"
#include "recording_view.h"
#include "run_control.h"
#include "scan_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Sticks written on Linux or macOS hold such names. Each has a neighbour
// that a plain path would turn it into, with other content.
struct RawName {
    const char* label;
    const char* path;  // below the source folder
};
const RawName kRawNames[] = {
    {"a trailing dot", "lied."},
    {"what the dot would be cut to", "lied"},
    {"a trailing space", "lied "},
    {"a folder with a trailing space", "Album /a.mp3"},
    {"the folder without it", "Album/a.mp3"},
    {"a folder with a trailing dot", "Best./b.mp3"},
    {"the null device with an extension", "NUL.mp3"},
    {"the auxiliary device", "AUX.mp3"},
    {"a serial port", "COM1.txt"},
    {"the console", "CON"},
    {"a port in lower case", "lpt2.mp3"},
};
const char kSources[] = "T:/Quellen";

std::string contentOf(const std::string& path)
{
    return "Inhalt von [" + path + "]";
}

std::vector<std::string> takeCandidates()
{
    std::vector<std::string> paths;
    for (int32_t i = 0; i < g_candidateCount; ++i)
        paths.push_back(candidateAt(i)->path);
    emptyCandidates();
    std::sort(paths.begin(), paths.end());
    return paths;
}

class RawNames : public DriveT {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DriveT::SetUp());
        for (const RawName& name : kRawNames)
            writeFile(std::string(kSources) + "/" + name.path, contentOf(name.path));
    }
    void TearDown() override
    {
        emptyCandidates();
        DriveT::TearDown();
    }
};

} // namespace

TEST_F(RawNames, EveryNameIsScannedAsItIs)
{
    ASSERT_EQ(0, scanSource(kSources));
    std::vector<std::string> expected;
    for (const RawName& name : kRawNames)
        expected.push_back(std::string(kSources) + "/" + name.path);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, takeCandidates());
}

// Numbered, every copy lands under its own name with its own content, in
// a target folder whose name ends in a dot beside one without it.
TEST_F(RawNames, EveryNameIsCopiedAsItIsIntoATargetEndingInADot)
{
    makeDirs("T:/Ziel.");
    makeDirs("T:/Ziel");
    RecordingView view;
    view.target = "T:/Ziel.";
    view.sources = {kSources};
    runFill(view);

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end)
        << view.lastOutcome.path << " errno " << view.lastOutcome.err;
    EXPECT_EQ(0, view.lastOutcome.passedOver);
    EXPECT_TRUE(listDir("T:/Ziel").empty()) << "the copies went to the folder without the dot";
    std::vector<std::string> copies = listDir("T:/Ziel.");
    ASSERT_EQ(sizeof kRawNames / sizeof kRawNames[0], copies.size());
    for (const RawName& name : kRawNames) {
        std::string path = name.path;
        std::string base = path.substr(path.find_last_of('/') + 1);
        auto found = std::find_if(copies.begin(), copies.end(), [&](const std::string& copy) {
            return copy.substr(5) == base && contentOf(path) == readFile("T:/Ziel./" + copy);
        });
        EXPECT_NE(copies.end(), found) << name.label << ": no whole copy of " << path;
    }
}

// Without numbering the copies take the sources' names: a device's name is
// refused as a destination, passed over and counted; the rest is copied.
TEST_F(RawNames, DeviceNamesAreRefusedAsDestinations)
{
    for (const char* name : {"LPT¹.mp3", "Aux .tar.gz", "NULL.mp3", "COM10.txt", "CONSOLE.mp3"})
        writeFile(std::string("T:/Weitere/") + name, contentOf(name));
    makeDirs("T:/Ziel");
    RecordingView view;
    view.target = "T:/Ziel";
    view.numbering = false;
    view.sources = {kSources, "T:/Weitere"};
    runFill(view);

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end)
        << view.lastOutcome.path << " errno " << view.lastOutcome.err;
    // NUL.mp3, AUX.mp3, COM1.txt, CON, lpt2.mp3, LPT¹.mp3, "Aux .tar.gz"; and
    // the second of the two a.mp3, a name the run gave already.
    EXPECT_EQ(8, view.lastOutcome.passedOver);
    std::vector<std::string> expected = {"COM10.txt", "CONSOLE.mp3", "NULL.mp3", "a.mp3",
                                         "b.mp3",     "lied",        "lied ",    "lied."};
    EXPECT_EQ(expected, listDir("T:/Ziel")) << "no device name and no temporary file may stay";
    EXPECT_EQ(contentOf("lied."), readFile("T:/Ziel/lied."));
    EXPECT_EQ(contentOf("NULL.mp3"), readFile("T:/Ziel/NULL.mp3"));
}

// An entry whose path is longer than 259 bytes of UTF-8 is left out and
// counted as passed over, as on Linux: also where the path is longer than
// MAX_PATH in UTF-16, and where the name alone nearly fills a path buffer.
// (On NTFS a name may be 255 UTF-16 units, up to 765 bytes of UTF-8; under
// Wine on a Linux file system no name exceeds 255 bytes.)
TEST_F(DriveT, EntriesTooLongForTheLimitAreCountedAsPassedOver)
{
    auto no = [](int count) {
        std::string letters;
        for (int i = 0; i < count; ++i)
            letters += "の";  // three bytes of UTF-8, one UTF-16 unit
        return letters;
    };
    const std::string sources = "T:/Quellen";
    const std::string wideFolder = sources + "/" + std::string(200, 'w');  // 211 bytes
    writeFile(sources + "/kurz.mp3", "1");
    writeFile(sources + "/" + no(83) + ".mp3", "zu lang: der Name von 253 Bytes");
    writeFile(sources + "/" + no(43) + "/a.mp3", "2");
    writeFile(sources + "/" + no(43) + "/" + no(43) + "x.mp3", "zu lang: 275 Bytes");
    writeFile(sources + "/" + no(84) + "/drin.mp3", "zu lang: der Ordner, einmal gezählt");
    writeFile(sources + "/" + no(84) + "/auch.mp3", "zu lang: der Ordner, einmal gezählt");
    writeFile(wideFolder + "/" + std::string(100, 'n') + ".mp3", "zu lang: 316 Einheiten");
    makeDirs(wideFolder + "/" + std::string(100, 'o'));  // a folder past MAX_PATH, counted once
    makeDirs("T:/Ziel");
    RecordingView view;
    view.target = "T:/Ziel";
    view.sources = {sources};
    runFill(view);

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
    EXPECT_EQ((std::vector<std::string>{"range 2"}), view.callsStartingWith("range "));
    EXPECT_EQ(5, view.lastOutcome.passedOver) << "every entry too long is counted once";
    EXPECT_EQ(2u, listDir("T:/Ziel").size());
}

// Two sources that differ only in case go to one name on Windows. Where
// the target lies inside a source, the name of a copy not yet renamed is
// taken: the second is passed over, whether or not both are in one group.
TEST_F(DriveT, NamesOfOneGroupThatDifferInCaseAreOneName)
{
    writeFile("T:/Musik/A/Lied.mp3", "erstes");
    writeFile("T:/Musik/B/LIED.mp3", "zweites");
    makeDirs("T:/Musik/Ziel");
    int groupMs = g_fillSettings.groupMilliseconds;
    g_fillSettings.groupMilliseconds = 60000;  // both copies wait in one group
    RecordingView view;
    view.target = "T:/Musik/Ziel";
    view.numbering = false;
    view.sources = {"T:/Musik"};
    runFill(view);
    g_fillSettings.groupMilliseconds = groupMs;

    EXPECT_EQ((int)FillEnd::finished, (int)view.lastOutcome.end);
    EXPECT_EQ(1, view.lastOutcome.passedOver) << "the second name is the first one's";
    std::vector<std::string> passes = view.callsStartingWith("pass 0 ");
    ASSERT_EQ(1u, passes.size());
    std::vector<std::string> names = listDir("T:/Musik/Ziel");
    ASSERT_EQ(1u, names.size());
    std::string first = passes[0].find("/A/") != std::string::npos ? "erstes" : "zweites";
    EXPECT_EQ(first, readFile("T:/Musik/Ziel/" + names[0])) << "the first copy keeps its name";
}

// Every character of the Basic Multilingual Plane that the system's own
// upper-case table (what NTFS and exFAT compare names by) maps to another
// gives the key of that other: a name the medium takes for one already
// given is never copied again.
TEST(FoldedName, TakesForOneWhatTheSystemsUpperCaseTableTakesForOne)
{
    int checked = 0;
    for (unsigned c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        wchar_t one[2] = {(wchar_t)c, 0};
        wchar_t upper[2] = {(wchar_t)c, 0};
        CharUpperBuffW(upper, 1);
        if (upper[0] == one[0] || CompareStringOrdinal(one, 1, upper, 1, TRUE) != CSTR_EQUAL)
            continue;
        char a[8], b[8];
        WideCharToMultiByte(CP_UTF8, 0, one, -1, a, sizeof a, nullptr, nullptr);
        WideCharToMultiByte(CP_UTF8, 0, upper, -1, b, sizeof b, nullptr, nullptr);
        char keyA[kPathBufferSize], keyB[kPathBufferSize];
        ASSERT_EQ(0, foldedName(a, keyA));
        ASSERT_EQ(0, foldedName(b, keyB));
        EXPECT_STREQ(keyA, keyB) << std::hex << "U+" << c << " and U+" << (unsigned)upper[0];
        ++checked;
    }
    EXPECT_LT(500, checked) << "the table folds the letters of many scripts";
}
