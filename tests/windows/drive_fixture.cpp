// drive_fixture.cpp: drive T: checks and whole-file helpers on Win32.
#include "drive_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

bool diskClusters(const char* root, uint64_t* freeClusters, uint64_t* totalClusters,
                  uint64_t* bytesPerCluster)
{
    DWORD sectors, bytes, freeCount, totalCount;
    if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &freeCount, &totalCount))
        return false;
    *freeClusters = freeCount;
    *totalClusters = totalCount;
    if (bytesPerCluster)
        *bytesPerCluster = (uint64_t)sectors * bytes;
    return true;
}

int diskPercent(const char* root)
{
    uint64_t freeClusters, totalClusters;
    if (!diskClusters(root, &freeClusters, &totalClusters) || totalClusters == 0)
        return -1;
    return (int)(freeClusters * 100 / totalClusters);
}

std::wstring wide(const std::string& utf8)
{
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    EXPECT_GT(units, 0) << "no UTF-8: " << utf8;
    std::wstring text(units > 0 ? units : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, &text[0], units);
    text.resize(wcslen(text.c_str()));
    return text;
}

// "T:/a/b" as L"\\?\T:\a\b": Windows then takes each name as it is, so that
// the tests can make and read "lied.", "lied " and "NUL.mp3" (a plain path
// loses the dot and the space, and opens the device). Other texts stay plain.
static std::wstring longForm(std::wstring path)
{
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    bool drivePath = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    return drivePath ? L"\\\\?\\" + path : path;
}

std::wstring longPath(const std::string& utf8)
{
    return longForm(wide(utf8));
}

std::string utf8(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}

void makeDirs(const std::string& path)
{
    for (size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/' || path[i] == '\\')
            CreateDirectoryW(longPath(path.substr(0, i)).c_str(), nullptr);
}

void writeFile(const std::string& path, const std::string& content)
{
    size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 2)
        makeDirs(path.substr(0, slash));
    FILE* file = _wfopen(longPath(path).c_str(), L"wb");
    ASSERT_NE(nullptr, file) << "can't create " << path;
    size_t written = fwrite(content.data(), 1, content.size(), file);
    int closed = fclose(file);
    ASSERT_TRUE(written == content.size() && closed == 0) << "can't write " << path;
}

std::string readFile(const std::string& path)
{
    FILE* file = _wfopen(longPath(path).c_str(), L"rb");
    if (!file) {
        ADD_FAILURE() << "can't read " << path;
        return "";
    }
    std::string content;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, got);
    fclose(file);
    return content;
}

std::vector<std::wstring> listDirWide(const std::wstring& dir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(longForm(dir + L"/*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    for (const std::wstring& name : listDirWide(wide(dir)))
        names.push_back(utf8(name));
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(const std::string& path)
{
    std::wstring widePath = longPath(path);
    DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesW(widePath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::string& name : listDir(path))
            removeTree(path + "/" + name);
        RemoveDirectoryW(widePath.c_str());
    } else {
        DeleteFileW(widePath.c_str());
    }
}

bool pathExists(const std::string& path)
{
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

uint32_t attributesOf(const std::string& path)
{
    return GetFileAttributesW(longPath(path).c_str());
}

bool isHidden(const std::string& path)
{
    uint32_t attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

HeldFile::HeldFile(const std::string& path, int ms)
    : handle_(CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
    EXPECT_NE(INVALID_HANDLE_VALUE, handle_) << "can't hold " << path;
    release_ = std::thread([this, ms] {
        Sleep(ms);
        CloseHandle(handle_);
    });
}

HeldFile::~HeldFile()
{
    release_.join();
}

void writeFiller(const std::string& path, uint64_t size)
{
    FILE* file = _wfopen(longPath(path).c_str(), L"wb");
    ASSERT_NE(nullptr, file) << "can't create " << path;
    static const std::string chunk(65536, 'f');
    bool ok = true;
    for (uint64_t left = size; ok && left > 0;) {
        size_t part = left < chunk.size() ? (size_t)left : chunk.size();
        ok = fwrite(chunk.data(), 1, part, file) == part;
        left -= part;
    }
    ok = fclose(file) == 0 && ok;
    ASSERT_TRUE(ok) << "can't fill " << path << " with " << size << " bytes";
}

CurrentDirectory::CurrentDirectory()
{
    GetCurrentDirectoryW(MAX_PATH, saved_);
}

CurrentDirectory::~CurrentDirectory()
{
    SetCurrentDirectoryW(saved_);
}

bool CurrentDirectory::enter(const char* dir)
{
    return SetCurrentDirectoryW(wide(dir).c_str()) != 0;
}

void Held::open(const char* path)
{
    held = platformOpenFolder(path, &folder) == 0;
    EXPECT_TRUE(held) << "can't hold " << path << ": errno " << errno;
}

Held::~Held()
{
    if (held)
        platformCloseFolder(folder);
}

void DriveT::SetUp()
{
    // The script passes the tmpfs's size as statvfs saw it on Linux, so that a
    // T: that is anything else (unmapped, the host disk) fails here at once.
    const char* expected = getenv("KALVORIN_T_BYTES");
    ASSERT_NE(nullptr, expected) << "run through scripts/test-windows.sh, which maps T:";
    uint64_t freeClusters, totalClusters, bytesPerCluster;
    ASSERT_TRUE(diskClusters("T:\\", &freeClusters, &totalClusters, &bytesPerCluster))
        << "drive T: is not mapped";
    ASSERT_EQ(strtoull(expected, nullptr, 10), totalClusters * bytesPerCluster)
        << "T: is not the small tmpfs the script mounted";
    ASSERT_TRUE(listDir("T:").empty()) << "T: must start empty; a test left files behind";
}

void DriveT::TearDown()
{
    for (const std::string& name : listDir("T:"))
        removeTree("T:/" + name);
}
