// test_paths.cpp: normalizePath and the path buffers that refuse to cut.
#include "normalize_path.h"
#include "path_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// '\' is a separator on Windows only: on Linux it is part of a name (a
// folder "AC\DC"). This test runs in both builds.
TEST(NormalizePath, RewritesSeparatorsAndDropsOneTrailingSlashButKeepsTheRoot)
{
    struct Case {
        const char* name;
        const char* in;
        const char* onWindows;
        const char* onLinux;
    } cases[] = {
        {"backslashes with trailing one", "C:\\Musik\\", "C:/Musik", "C:\\Musik\\"},
        {"backslashes inside", "D:\\Musik\\Pop", "D:/Musik/Pop", "D:\\Musik\\Pop"},
        // On Windows a drive root keeps its slash: "E:" alone would be E's
        // current folder. On Linux "E:" is a folder like any other.
        {"drive root", "E:/", "E:/", "E:"},
        {"drive root with backslash", "E:\\", "E:/", "E:\\"},
        {"a drive alone", "E:", "E:/", "E:"},
        {"a drive root with two slashes", "E://", "E:/", "E:/"},
        {"a path relative to the drive's current folder", "E:Ziel", "E:Ziel", "E:Ziel"},
        // A path typed in long form is read in its plain form on Windows.
        {"a long form", "\\\\?\\T:\\Ziel", "T:/Ziel", "\\\\?\\T:\\Ziel"},
        {"a long form with a trailing backslash", "\\\\?\\T:\\Ziel\\", "T:/Ziel", "\\\\?\\T:\\Ziel\\"},
        {"a long form in slashes", "//?/T:/Ziel/", "T:/Ziel", "//?/T:/Ziel"},
        {"a long form of a share", "\\\\?\\UNC\\kalvorin\\stick\\Ziel", "//kalvorin/stick/Ziel",
         "\\\\?\\UNC\\kalvorin\\stick\\Ziel"},
        {"the long form of a drive root", "\\\\?\\T:\\", "T:/", "\\\\?\\T:\\"},
        {"the long form of a drive alone", "//?/T:", "T:/", "//?/T:"},
        {"a volume's own name stays", "//?/Volume{1234}/", "//?/Volume{1234}", "//?/Volume{1234}"},
        {"a share", "\\\\kalvorin\\stick\\", "//kalvorin/stick", "\\\\kalvorin\\stick\\"},
        // The root stays the root: cut, it would name nothing.
        {"lone slash", "/", "/", "/"},
        {"lone backslash", "\\", "/", "\\"},
        {"two slashes: one goes, the root stays", "//", "/", "/"},
        {"empty", "", "", ""},
        {"only one trailing slash goes", "/media/usb//", "/media/usb/", "/media/usb/"},
        {"no trailing slash", "/media/usb", "/media/usb", "/media/usb"},
        {"mixed", "D:\\Musik/Pop\\", "D:/Musik/Pop", "D:\\Musik/Pop\\"},
        {"a folder below the root", "/Musik/", "/Musik", "/Musik"},
        {"a backslash in a Linux name", "/Musik/AC\\DC/", "/Musik/AC/DC", "/Musik/AC\\DC"},
    };
    for (const Case& c : cases) {
        char buf[kPathBufferSize];
        strcpy(buf, c.in);
        normalizePath(buf);
#ifdef _WIN32
        const char* expected = c.onWindows;
#else
        const char* expected = c.onLinux;
#endif
        EXPECT_STREQ(expected, buf) << c.name << ": normalizePath(\"" << c.in << "\")";
    }
}

TEST(PathBuffer, CopiesWhatFitsAndRefusesWhatDoesNot)
{
    char buf[kPathBufferSize];
    std::string longest(259, 'a');
    EXPECT_EQ(0, copyPath(buf, longest.c_str()));
    EXPECT_EQ(longest, buf);

    std::string tooLong(260, 'b');
    EXPECT_EQ(-1, copyPath(buf, tooLong.c_str()));
    EXPECT_STREQ("", buf) << "a refused path must not leave a cut-off copy behind";
}

TEST(PathBuffer, FormatRefusesResultsOverTheLimit)
{
    char buf[kPathBufferSize];
    std::string dir(248, 'd'); // + "/0007-a.mp3" is exactly 259 bytes
    EXPECT_EQ(0, formatPath(buf, "%s/%04d-%s", dir.c_str(), 7, "a.mp3"));
    EXPECT_EQ(dir + "/0007-a.mp3", buf);
    EXPECT_EQ(-1, formatPath(buf, "%s/%04d-%s", dir.c_str(), 7, "ab.mp3"))
        << "259 bytes plus one must be refused";
    EXPECT_STREQ("", buf);
}

TEST(PathBuffer, JoinPutsOneSlashBetweenFolderAndName)
{
    struct Case {
        const char* dir;
        const char* joined;
    } cases[] = {
        {"/media/stick", "/media/stick/a.mp3"},
        {"/", "/a.mp3"},          // the root, kept as "/" by normalizePath
        {"E:/", "E:/a.mp3"},      // a drive root as normalizePath leaves it on Windows
        {"", "/a.mp3"},
        {"stick", "stick/a.mp3"},
    };
    char buf[kPathBufferSize];
    for (const Case& c : cases) {
        EXPECT_EQ(0, joinPath(buf, c.dir, "a.mp3")) << c.dir;
        EXPECT_STREQ(c.joined, buf) << c.dir;
    }
    std::string dir(253, 'd');  // + "/a.mp3" is 259 bytes
    EXPECT_EQ(0, joinPath(buf, dir.c_str(), "a.mp3"));
    EXPECT_EQ(-1, joinPath(buf, dir.c_str(), "ab.mp3")) << "one byte over must be refused";
    EXPECT_STREQ("", buf);
}
