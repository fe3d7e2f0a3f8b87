// test_platform_layer.cpp: the Win32 platform layer on a real drive: identity, listing, create, replace, files held by another, faults.
#include "drive_fixture.h"

#include "platform.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

TEST_F(DriveT, FileIdentityTellsFilesAndFoldersApart)
{
    writeFile("T:/Musik/a.mp3", "a");
    writeFile("T:/Musik/b.mp3", "b");
    makeDirs("T:/Musik/Pop/Neu");
    ASSERT_TRUE(CreateHardLinkA("T:/Musik/a-link.mp3", "T:/Musik/a.mp3", nullptr));

    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int same;
    } cases[] = {
        {"two files of one folder", "T:/Musik/a.mp3", "T:/Musik/b.mp3", 0},
        {"a file and itself", "T:/Musik/a.mp3", "T:/Musik/a.mp3", 1},
        {"another spelling of the file", "T:/Musik/a.mp3", "T:\\musik\\A.MP3", 1},
        {"a hard link", "T:/Musik/a.mp3", "T:/Musik/a-link.mp3", 1},
        {"a folder and its sub-folder", "T:/Musik/Pop", "T:/Musik/Pop/Neu", 0},
        {"two folders side by side", "T:/Musik", "T:/Musik/Pop", 0},
        {"a folder reached through ..", "T:/Musik", "T:/Musik/Pop/..", 1},
        {"the drive root as T: and T:/", "T:", "T:/", 1},
        {"the roots of two drives", "T:/", "C:/", 0},
        {"a missing file is never the same", "T:/fehlt.mp3", "T:/fehlt.mp3", 0},
    };
    for (const Case& c : cases) {
        FileId a, b;
        platformFileId(c.a, &a);
        platformFileId(c.b, &b);
        EXPECT_EQ(c.same, platformSameFile(&a, &b)) << c.name << ": " << c.a << " vs " << c.b;
    }

    FileId id;
    EXPECT_EQ(0, platformFileId("T:/Musik/Pop", &id));
    EXPECT_EQ(1, id.known) << "a folder on T: must have a known identity";
    EXPECT_EQ(-1, platformFileId("T:/fehlt.mp3", &id));
    EXPECT_EQ(0, id.known);
}

static std::vector<std::string> namesListed(const char* path)
{
    std::vector<std::string> names;
    PlatformDir* dir = platformOpenDir(path);
    if (!dir) {
        ADD_FAILURE() << "can't list " << path;
        return names;
    }
    while (const char* name = platformReadDir(dir))
        if (std::string(name) != "." && std::string(name) != "..")
            names.push_back(name);
    EXPECT_EQ(0, platformCloseDir(dir));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(DriveT, ListingNamesEveryEntryHiddenAndSystemOnesToo)
{
    writeFile("T:/Ordner/lied.mp3", "x");
    writeFile("T:/Ordner/.punkt", "x");
    writeFile("T:/Ordner/versteckt.mp3", "x");
    makeDirs("T:/Ordner/Unter");
    SetFileAttributesA("T:/Ordner/versteckt.mp3", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

    std::vector<std::string> expected = {".punkt", "Unter", "lied.mp3", "versteckt.mp3"};
    EXPECT_EQ(expected, namesListed("T:/Ordner"));
    EXPECT_EQ(expected, namesListed("T:\\Ordner"));
    EXPECT_EQ(std::vector<std::string>{"Ordner"}, namesListed("T:"))
        << "\"T:\" must list the root of T";
}

// A drive root has no "." and "..": empty, its search finds nothing at all.
TEST_F(DriveT, ListingAnEmptyDriveRootIsEmptyNotAFailure)
{
    PlatformDir* dir = platformOpenDir("T:");
    ASSERT_NE(nullptr, dir) << "an empty drive must still be listable";
    EXPECT_EQ(nullptr, platformReadDir(dir));
    EXPECT_EQ(0, platformCloseDir(dir));
}

TEST_F(DriveT, ListingRefusesFilesAndMissingPaths)
{
    writeFile("T:/lied.mp3", "x");
    makeDirs("T:/Leer");
    for (const char* path : {"T:/lied.mp3", "T:/fehlt", "T:/Leer/fehlt", "Q:", ""}) {
        PlatformDir* dir = platformOpenDir(path);
        EXPECT_EQ(nullptr, dir) << path << " must not be listable";
        if (dir)
            platformCloseDir(dir);
    }
}

TEST_F(DriveT, CreateInIsExclusiveAndWritesBytesUnchanged)
{
    // Line ends and Ctrl-Z are what a text-mode stream would change.
    const std::string bytes("a\nb\r\nc\x1a" "d\0e", 10);
    Held root("T:/");
    PlatformFile file;
    ASSERT_EQ(0, platformCreateIn(root.folder, "neu.bin", &file));
    EXPECT_EQ(0, platformWrite(file, bytes.data(), bytes.size()));
    EXPECT_EQ(0, platformFlushForRename(file));
    EXPECT_EQ(0, platformClose(file));
    EXPECT_EQ(bytes, readFile("T:/neu.bin"));

    PlatformFile again;
    int64_t size = -1;
    ASSERT_EQ(0, platformOpenRead("T:/neu.bin", &again, &size));
    EXPECT_EQ((int64_t)bytes.size(), size);
    char back[32];
    EXPECT_EQ((int64_t)bytes.size(), platformRead(again, back, sizeof back));
    EXPECT_EQ(0, platformRead(again, back, sizeof back)) << "then the end";
    EXPECT_EQ(bytes, std::string(back, bytes.size()));
    EXPECT_EQ(0, platformClose(again));

    errno = 0;
    EXPECT_EQ(-1, platformCreateIn(root.folder, "neu.bin", &file));
    EXPECT_EQ(EEXIST, errno) << "a taken name must say EEXIST, so that another one is tried";
    EXPECT_EQ(bytes, readFile("T:/neu.bin")) << "an existing file must be left alone";

    errno = 0;
    EXPECT_EQ(-1, platformOpenRead("T:/fehlt.bin", &file, &size));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_EQ(0, platformRemoveIn(root.folder, "neu.bin"));
    EXPECT_FALSE(pathExists("T:/neu.bin"));

    // unlink() removes a read-only file; so does the layer.
    writeFile("T:/.nur-lesen", "x");
    ASSERT_TRUE(SetFileAttributesW(longPath("T:/.nur-lesen").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(0, platformRemoveIn(root.folder, ".nur-lesen"));
    EXPECT_FALSE(pathExists("T:/.nur-lesen"));
}

TEST_F(DriveT, ReplaceInReplacesAnExistingFile)
{
    writeFile("T:/Ziel/lied.mp3", "alte Fassung");
    writeFile("T:/Ziel/.tmp", "neue Fassung");
    Held ziel("T:/Ziel");
    ASSERT_EQ(0, platformReplaceIn(ziel.folder, ".tmp", "lied.mp3"));
    EXPECT_EQ("neue Fassung", readFile("T:/Ziel/lied.mp3"));
    EXPECT_FALSE(pathExists("T:/Ziel/.tmp"));
}

// What the copy takes for a fault of the destination's name: errno must say
// so, and the file to be renamed must still be there to be removed. A file
// to be renamed that is gone says ENOENT, and the copy looks for it.
TEST_F(DriveT, ReplaceInFailuresCarryTheirErrno)
{
    makeDirs("T:/Ziel/ordner.mp3");
    writeFile("T:/Ziel/.tmp", "x");
    Held ziel("T:/Ziel");
    struct Case {
        const char* name;
        const char* to;
        int err;
    } cases[] = {
        {"a folder of that name", "ordner.mp3", EACCES},
        {"a '?' in the name", "frage?.mp3", EINVAL},
        {"a '*' in the name", "stern*.mp3", EINVAL},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(-1, platformReplaceIn(ziel.folder, ".tmp", c.to)) << c.name;
        EXPECT_EQ(c.err, errno) << c.name;
        EXPECT_EQ(kFaultOther, platformFileFault(errno)) << c.name;
        EXPECT_TRUE(pathExists("T:/Ziel/.tmp")) << c.name << ": the renamed-from file must stay";
        EXPECT_EQ(kPathRegular, platformEntryKind(ziel.folder, ".tmp")) << c.name;
    }
    errno = 0;
    EXPECT_EQ(-1, platformReplaceIn(ziel.folder, ".fehlt", "lied.mp3"));
    EXPECT_EQ(ENOENT, errno);
    EXPECT_EQ(kPathMissing, platformEntryKind(ziel.folder, ".fehlt"));
}

// Through the long form Windows would make files of these names, which
// hardly a program could open again: the layer refuses them as bad names.
TEST_F(DriveT, DeviceNamesAreRefusedAsNewNames)
{
    writeFile("T:/Ziel/.tmp", "x");
    Held ziel("T:/Ziel");
    const char* names[] = {"CON", "nul", "NUL.mp3", "Aux.tar.gz", "aux .mp3", "COM1.txt",
                           "com9", "LPT1", "lpt³.mp3", "PRN.wav"};
    for (const char* name : names) {
        PlatformFile file;
        errno = 0;
        if (platformCreateIn(ziel.folder, name, &file) == 0) {
            platformClose(file);
            ADD_FAILURE() << name << " was created";
        }
        EXPECT_EQ(EINVAL, errno) << name;
        errno = 0;
        EXPECT_EQ(-1, platformReplaceIn(ziel.folder, ".tmp", name)) << name;
        EXPECT_EQ(EINVAL, errno) << name;
    }
    EXPECT_EQ(std::vector<std::string>{".tmp"}, listDir("T:/Ziel"));
    // Names that only begin like a device's are names like any other.
    for (const char* name : {"CONSOLE.mp3", "NULL", "COM10.txt", "LPT.mp3", "Nul-Acht.mp3"}) {
        std::string path = std::string("T:/Ziel/") + name;
        PlatformFile file;
        ASSERT_EQ(0, platformCreateIn(ziel.folder, name, &file)) << name;
        EXPECT_EQ(0, platformClose(file));
        EXPECT_TRUE(pathExists(path)) << name;
    }
}

TEST(PlatformFileFault, SortsWithoutEdquot)
{
    struct Case {
        int err;
        FileFault fault;
    } cases[] = {
        {ENOSPC, kFaultFull},   {EFBIG, kFaultTooLarge}, {EIO, kFaultMedium},
        {EROFS, kFaultMedium},  {EACCES, kFaultOther},   {EINVAL, kFaultOther},
        {ENOENT, kFaultOther},  {EEXIST, kFaultOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fault, platformFileFault(c.err)) << "errno " << c.err;
}

TEST_F(DriveT, AFullDriveIsSortedAsFull)
{
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster));
    Held root("T:/");
    PlatformFile file;
    ASSERT_EQ(0, platformCreateIn(root.folder, ".voll", &file));
    // An odd size, so that the last write finds room for part of it only.
    std::string chunk(65536 + 1000, 'v');
    int err = 0;
    for (uint64_t written = 0; err == 0 && written <= (freeClusters + 1) * bytesPerCluster;
         written += chunk.size())
        if (platformWrite(file, chunk.data(), chunk.size()) != 0)
            err = errno;
    if (err == 0 && platformFlushForRename(file) != 0)
        err = errno;
    platformClose(file);
    EXPECT_EQ(kFaultFull, platformFileFault(err)) << "errno " << err;
}

// A fresh temporary file held for a moment is renamed once it is let go;
// held longer, neither the rename nor the removal waits more than about
// half a second together, and the file that stays is hidden.
TEST_F(DriveT, ATemporaryFileHeldByAnotherIsWaitedForBriefly)
{
    writeFile("T:/.punkt", "x");
    ASSERT_FALSE(isHidden("T:/.punkt")) << "Wine must show dot-names, as Windows does";
    makeDirs("T:/Ziel");
    Held ziel("T:/Ziel");
    PlatformFile file;
    ASSERT_EQ(0, platformCreateIn(ziel.folder, ".kurz", &file));
    ASSERT_EQ(0, platformWrite(file, "neu", 3));
    ASSERT_EQ(0, platformClose(file));
    EXPECT_TRUE(isHidden("T:/Ziel/.kurz")) << "a temporary file is made hidden";
    {
        HeldFile held("T:/Ziel/.kurz", 100);
        EXPECT_EQ(0, platformReplaceIn(ziel.folder, ".kurz", "lied.mp3"));
    }
    EXPECT_EQ("neu", readFile("T:/Ziel/lied.mp3"));
    EXPECT_FALSE(isHidden("T:/Ziel/lied.mp3")) << "under its real name the copy is shown";

    ASSERT_EQ(0, platformCreateIn(ziel.folder, ".lang", &file));
    ASSERT_EQ(0, platformClose(file));
    HeldFile held("T:/Ziel/.lang", 2000);
    DWORD start = GetTickCount();
    errno = 0;
    EXPECT_EQ(-1, platformReplaceIn(ziel.folder, ".lang", "anders.mp3"));
    EXPECT_EQ(kFaultOther, platformFileFault(errno)) << "passed over, errno " << errno;
    EXPECT_EQ(-1, platformRemoveIn(ziel.folder, ".lang"));
    double waited = (GetTickCount() - start) / 1000.0;
    EXPECT_GT(waited, 0.3) << "the rename and the removal must be tried again";
    EXPECT_LT(waited, 0.8) << "but not for long";
    EXPECT_TRUE(isHidden("T:/Ziel/.lang")) << "what can't be removed stays hidden";
    EXPECT_EQ((std::vector<std::string>{".lang", "lied.mp3"}), listDir("T:/Ziel"));
}


// The layer must not lean on the window's manifest: this program has none,
// so it runs under the ANSI code page, as on a German Windows (1252).
TEST(PlatformLayer, TestsRunUnderAnAnsiCodePageOtherThanUtf8)
{
    EXPECT_NE((UINT)CP_UTF8, GetACP());
}

// A drive without a medium must answer with an error, not with a dialog.
// (Wine starts programs with the dialogs off already; Windows does not.)
TEST(PlatformLayer, StartUpTurnsTheCriticalErrorDialogsOff)
{
    const UINT dialogsOff = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    UINT before = SetErrorMode(0);
    ASSERT_EQ(0u, GetErrorMode() & dialogsOff);
    platformStartUp();
    UINT after = GetErrorMode();
    SetErrorMode(before);
    EXPECT_EQ(dialogsOff, after & dialogsOff);
}

// Each run's seed comes new from the system, even two calls in a row
// (the performance counter alone could give one value twice).
TEST(PlatformLayer, EverySeedFromTheSystemIsNew)
{
    uint64_t a = platformRandomSeed();
    uint64_t b = platformRandomSeed();
    EXPECT_NE(a, b) << "two calls, one seed";
}

// A flush that waits for the medium runs on a thread of its own while the
// caller is serviced, and the call returns only once the work is done: what
// the work was given lies on the caller's stack. errno stays each thread's own.
TEST(PlatformLayer, WorkAsideRunsOnAThreadOfItsOwnAndIsWaitedFor)
{
    struct Work {
        DWORD thread;
        int errnoAtEnd;
        bool done;
    } work = {0, 0, false};
    int services = 0;
    errno = 0;
    platformRunAside(
        [](void* data) {
            Work* w = static_cast<Work*>(data);
            w->thread = GetCurrentThreadId();
            errno = EIO;
            Sleep(100);
            w->errnoAtEnd = errno;
            w->done = true;
        },
        &work, [](void* count) { ++*static_cast<int*>(count); }, &services, 10);
    EXPECT_TRUE(work.done) << "the call returned while the work still ran";
    EXPECT_NE(GetCurrentThreadId(), work.thread) << "the work must run aside";
    EXPECT_GT(services, 0) << "the caller must be serviced while the work runs";
    EXPECT_EQ(EIO, work.errnoAtEnd);
    EXPECT_EQ(0, errno) << "the worker's errno must be its own";
}

// Only a file on a disk is read: a device opens no copy. A file that has
// a device's name is a file like any other.
TEST_F(DriveT, OpenReadTakesOnlyFilesOnADisk)
{
    makeDirs("T:/Musik");
    PlatformFile file;
    int64_t size = -1;
    errno = 0;
    EXPECT_EQ(-1, platformOpenRead("//./NUL", &file, &size));
    EXPECT_EQ(ENODEV, errno) << "the null device";
    EXPECT_EQ(-1, platformOpenRead("T:/Musik", &file, &size)) << "a folder";
    errno = 0;
    EXPECT_EQ(-1, platformOpenRead("T:/Musik/NUL", &file, &size));
    EXPECT_EQ(ENOENT, errno) << "no file of that name: not the device either";
    writeFile("T:/Musik/NUL", "Datei");
    ASSERT_EQ(0, platformOpenRead("T:/Musik/NUL", &file, &size));
    EXPECT_EQ(5, size);
    EXPECT_EQ(0, platformClose(file));
}

TEST_F(DriveT, AHeldFolderMeasuresItsDrive)
{
    writeFiller("T:/fill.bin", 1024 * 1024);
    makeDirs("T:/Ziel");
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster));
    for (const char* dir : {"T:/Ziel", "T:/", "T:\\Ziel", "T:\\"}) {
        Held held(dir);
        uint64_t freeUnits = 0, totalUnits = 0, unitBytes = 0;
        ASSERT_EQ(0, platformFolderUnits(held.folder, &freeUnits, &totalUnits, &unitBytes)) << dir;
        EXPECT_EQ(freeClusters * bytesPerCluster, freeUnits * unitBytes) << dir;
        EXPECT_EQ(totalClusters * bytesPerCluster, totalUnits * unitBytes) << dir;
    }
}

TEST_F(DriveT, FoldersAreHeldOnlyWhereThereAreFolders)
{
    writeFile("T:/Musik/lied.mp3", "x");
    makeDirs("T:/Musik/Pop");
    struct Case {
        const char* path;
        int err;
    } cases[] = {{"T:/fehlt", ENOENT}, {"T:/Musik/lied.mp3", ENOTDIR}, {"Q:/Musik", ENOENT}};
    for (const Case& c : cases) {
        PlatformFolder folder;
        errno = 0;
        EXPECT_EQ(-1, platformOpenFolder(c.path, &folder)) << c.path;
        EXPECT_EQ(c.err, errno) << c.path;
    }
    Held musik("T:/Musik");
    EXPECT_EQ(kPathRegular, platformEntryKind(musik.folder, "lied.mp3"));
    EXPECT_EQ(kPathDirectory, platformEntryKind(musik.folder, "Pop"));
    EXPECT_EQ(kPathMissing, platformEntryKind(musik.folder, "fehlt"));
    FileId held, named;
    ASSERT_EQ(0, platformFolderId(musik.folder, &held));
    ASSERT_EQ(0, platformFileId("T:/Musik", &named));
    EXPECT_EQ(1, platformSameFile(&held, &named)) << "the held folder is the one its path named";
}

// While the fill holds its folder, nobody renames or removes it: a path
// formed from the held folder can't lead elsewhere. Names are formed from
// the folder itself, not from the text it was opened by: a relative text
// that means another folder later still leads to the held one.
TEST_F(DriveT, AHeldFolderStaysWhereItIsAndTakesItsNamesWithIt)
{
    makeDirs("T:/Ziel");
    makeDirs("T:/Anderswo/Ziel");
    {
        Held ziel("T:/Ziel");
        EXPECT_FALSE(MoveFileW(L"T:\\Ziel", L"T:\\Umbenannt")) << "a held folder was renamed";
        EXPECT_FALSE(RemoveDirectoryW(L"T:\\Ziel")) << "a held folder was removed";
    }
    EXPECT_TRUE(MoveFileW(L"T:\\Ziel", L"T:\\Umbenannt")) << "let go, it can be renamed";
    ASSERT_TRUE(MoveFileW(L"T:\\Umbenannt", L"T:\\Ziel"));

    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(L"T:\\"));
    Held ziel("Ziel");
    ASSERT_TRUE(SetCurrentDirectoryW(L"T:\\Anderswo"));
    PlatformFile file;
    ASSERT_EQ(0, platformCreateIn(ziel.folder, "neu.mp3", &file));
    platformClose(file);
    SetCurrentDirectoryW(saved);
    EXPECT_EQ(std::vector<std::string>{"neu.mp3"}, listDir("T:/Ziel"));
    EXPECT_TRUE(listDir("T:/Anderswo/Ziel").empty()) << "the name went where \"Ziel\" leads now";
}

// The climb out of a held folder: its parent, up to the root, which is its
// own parent.
TEST_F(DriveT, TheParentOfAHeldFolderIsTheFolderAboveIt)
{
    makeDirs("T:/Musik/Pop");
    FileId musik, root, level;
    ASSERT_EQ(0, platformFileId("T:/Musik", &musik));
    ASSERT_EQ(0, platformFileId("T:/", &root));
    Held pop("T:/Musik/Pop");
    PlatformFolder parent, grand, above;
    ASSERT_EQ(0, platformOpenParent(pop.folder, &parent));
    platformFolderId(parent, &level);
    EXPECT_EQ(1, platformSameFile(&musik, &level)) << "the parent of T:/Musik/Pop";
    ASSERT_EQ(0, platformOpenParent(parent, &grand));
    platformFolderId(grand, &level);
    EXPECT_EQ(1, platformSameFile(&root, &level)) << "the parent of T:/Musik";
    ASSERT_EQ(0, platformOpenParent(grand, &above));
    platformFolderId(above, &level);
    EXPECT_EQ(1, platformSameFile(&root, &level)) << "the root is its own parent";
    platformCloseFolder(above);
    platformCloseFolder(grand);
    platformCloseFolder(parent);
}

// One fill per folder: a folder taken by one fill is refused to a second
// (EBUSY), by a hidden lock file of ours that goes with the first's
// handle. An empty lock file left by a power cut is taken over; anything
// else of that name is not ours: the folder is then not taken, and it stays.
TEST_F(DriveT, AFolderTakenByOneFillIsRefusedToAnotherUntilClosed)
{
    makeDirs("T:/Ziel");
    {
        Held first("T:/Ziel");
        Held second("T:/Ziel");
        ASSERT_EQ(0, platformTakeFolder(first.folder));
        EXPECT_TRUE(isHidden("T:/Ziel/.kalvorin-lock"));
        errno = 0;
        EXPECT_EQ(-1, platformTakeFolder(second.folder));
        EXPECT_EQ(EBUSY, errno);
    }
    EXPECT_FALSE(pathExists("T:/Ziel/.kalvorin-lock")) << "the lock outlived its fill";
    {
        Held again("T:/Ziel");
        EXPECT_EQ(0, platformTakeFolder(again.folder)) << "a closed folder stayed taken";
    }

    writeFile("T:/Ziel/.kalvorin-lock", "");
    {
        Held afterPowerCut("T:/Ziel");
        EXPECT_EQ(0, platformTakeFolder(afterPowerCut.folder)) << "an empty lock left behind kept the folder";
    }
    EXPECT_FALSE(pathExists("T:/Ziel/.kalvorin-lock"));

    writeFile("T:/Ziel/.kalvorin-lock", "meins");
    {
        Held beside("T:/Ziel");
        errno = 0;
        EXPECT_EQ(-1, platformTakeFolder(beside.folder));
        EXPECT_NE(EBUSY, errno) << "a file of the user's is no other fill";
    }
    EXPECT_EQ("meins", readFile("T:/Ziel/.kalvorin-lock"));
}
