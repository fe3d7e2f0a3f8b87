// test_drive_names.cpp: names outside any ANSI code page, listed, scanned and copied on a drive.
#include "drive_fixture.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "held_fill.h"
#include "platform.h"
#include "random_pick.h"
#include "recording_view.h"
#include "scan_source.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each name twice: in UTF-8 as the program holds it, and in UTF-16 as the
// file system does (written with escapes, so the two are made independently).
struct Name {
    const char* utf8;
    const wchar_t* utf16;
};
const Name kNames[] = {
    {"lied.mp3", L"lied.mp3"},
    {"Lieder für Ärger/Straße.mp3", L"Lieder f\u00fcr \u00c4rger/Stra\u00dfe.mp3"},
    {"日本の歌.mp3", L"\u65e5\u672c\u306e\u6b4c.mp3"},
    {"🎵 Lied.mp3", L"\U0001F3B5 Lied.mp3"},
    {"ＬＩＥＤ.mp3", L"\uff2c\uff29\uff25\uff24.mp3"},
    // A code page "best-fits" the first onto the second.
    {"Łódź.mp3", L"\u0141\u00f3d\u017a.mp3"},
    {"Lódz.mp3", L"L\u00f3dz.mp3"},
};
const char kSourceRoot[] = "T:/Quellen für Ärger";
const wchar_t kSourceRootWide[] = L"T:/Quellen f\u00fcr \u00c4rger";
const char kTarget[] = "T:/Ziel für Öl";
const wchar_t kTargetWide[] = L"T:/Ziel f\u00fcr \u00d6l";

// Each file's own content: its index in the table, and its name.
std::string contentOf(size_t index)
{
    return "Inhalt " + std::to_string(index) + " " + kNames[index].utf8;
}

// The file names below the source root, made with the W calls alone.
void makeNamedSources()
{
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
        std::wstring path = std::wstring(kSourceRootWide) + L"/" + kNames[i].utf16;
        for (size_t slash = 3; (slash = path.find(L'/', slash + 1)) != std::wstring::npos;)
            CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << kNames[i].utf8;
        std::string content = contentOf(i);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, content.data(), (DWORD)content.size(), &written, nullptr));
        CloseHandle(file);
    }
}

std::string baseOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::wstring baseOf(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'/') + 1);
}

} // namespace

TEST_F(DriveT, EveryNameIsScannedOnceUnderItsOwnName)
{
    makeNamedSources();
    ASSERT_EQ(0, scanSource(kSourceRoot));
    std::vector<std::string> scanned, expected;
    for (int32_t i = 0; i < g_candidateCount; ++i)
        scanned.push_back(candidateAt(i)->path);
    emptyCandidates();
    for (const Name& name : kNames)
        expected.push_back(std::string(kSourceRoot) + "/" + name.utf8);
    std::sort(scanned.begin(), scanned.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, scanned);
}

// Through the whole fill with numbering: each name once, as NNNN-name, with
// its own content, and the names on the drive exactly the UTF-16 ones.
TEST_F(DriveT, EveryNameIsCopiedOnceWithItsOwnContent)
{
    makeNamedSources();
    makeDirs(kTarget);
    RecordingView view;
    view.target = kTarget;
    view.sources = {kSourceRoot};
    ASSERT_EQ(0, scanSource(kSourceRoot));
    seedPick(11);
    FillOutcome outcome = fillHeld(view);
    emptyCandidates();
    ASSERT_EQ((int)FillEnd::finished, (int)outcome.end) << outcome.path << " errno " << outcome.err;
    EXPECT_EQ(0, outcome.passedOver);

    std::vector<std::wstring> onDrive = listDirWide(kTargetWide);
    std::vector<std::string> copies = listDir(kTarget);
    const size_t count = sizeof kNames / sizeof kNames[0];
    ASSERT_EQ(count, onDrive.size());
    ASSERT_EQ(count, copies.size());
    for (size_t i = 0; i < count; ++i) {
        std::wstring base = baseOf(std::wstring(kNames[i].utf16));
        auto found = std::find_if(onDrive.begin(), onDrive.end(), [&](const std::wstring& n) {
            return n.size() == base.size() + 5 && n.compare(5, std::wstring::npos, base) == 0;
        });
        ASSERT_NE(onDrive.end(), found) << kNames[i].utf8 << " is not on the drive";
        size_t k = found - onDrive.begin();
        EXPECT_EQ(baseOf(std::string(kNames[i].utf8)), copies[k].substr(5));
        EXPECT_EQ(contentOf(i), readFile(std::string(kTarget) + "/" + copies[k]))
            << kNames[i].utf8;
    }
}

// Bytes that are no UTF-8 reach no system call: refused as a bad name.
TEST_F(DriveT, PathsThatAreNoUtf8AreRefused)
{
    makeDirs("T:/Ziel");
    Held ziel("T:/Ziel");
    const char* paths[] = {"T:/Ziel/\xff.mp3", "T:/Ziel/\xc3(.mp3", "T:/Ziel/\xed\xa0\x80.mp3"};
    for (const char* path : paths) {
        PlatformFile file;
        int64_t size = 0;
        errno = 0;
        EXPECT_EQ(-1, platformCreateIn(ziel.folder, path + strlen("T:/Ziel/"), &file)) << path;
        EXPECT_EQ(EINVAL, errno) << path;
        errno = 0;
        EXPECT_EQ(-1, platformOpenRead(path, &file, &size)) << path;
        EXPECT_EQ(EINVAL, errno) << path;
        FileId id;
        EXPECT_EQ(-1, platformFileId(path, &id)) << path;
        EXPECT_EQ(nullptr, platformOpenDir(path)) << path;
    }
    EXPECT_TRUE(listDir("T:/Ziel").empty());
}

// The program refuses, never cuts: two folders of 43 three-byte letters make
// a path of 263 bytes, far fewer than 260 UTF-16 units. The layer refuses to
// open it; the fill passes a copy under it over.
TEST_F(DriveT, APathLongerInUtf8ThanTheBufferIsRefused)
{
    std::string part;
    for (int i = 0; i < 43; ++i)
        part += "の";
    std::string folder = "T:/" + part;
    makeDirs(folder);
    ASSERT_TRUE(pathExists(folder));
    std::string path = folder + "/" + part + "x";
    ASSERT_EQ(263u, path.size());
    PlatformFile file;
    int64_t size = 0;
    errno = 0;
    EXPECT_EQ(-1, platformOpenRead(path.c_str(), &file, &size));
    EXPECT_EQ(ENAMETOOLONG, errno);

    const std::string sources = "C:/kalvorin-lang";
    removeTree(sources);
    writeFile(sources + "/" + part + "x", "zu lang");
    ASSERT_EQ(0, scanSource(sources.c_str()));
    RecordingView view;
    view.target = folder;
    view.numbering = false;
    view.sources = {sources};
    FillOutcome outcome = fillHeld(view);
    emptyCandidates();
    removeTree(sources);
    EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
    EXPECT_EQ(1, outcome.passedOver) << "a destination over 259 bytes is passed over";
    EXPECT_TRUE(listDir(folder).empty()) << "no cut-off name may be created";
}
