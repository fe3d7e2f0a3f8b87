// test_given_names.cpp: a name a run gave is never given again in that run,
// compared as the target's file system compares names: the folding of a
// name, the set of names, and whole fills onto tmpfs and onto exFAT, where
// what the end line counts is exactly what stands on the medium.
#include "candidate_list.h"
#include "fill_target.h"
#include "given_names.h"
#include "group_interval.h"
#include "path_buffer.h"
#include "recording_view.h"
#include "run_control.h"
#include "run_hold.h"
#include "small_mount.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string folded(const std::string& name)
{
    char key[kPathBufferSize];
    EXPECT_EQ(0, foldedName(name.c_str(), key)) << name;
    return key;
}

// Pairs that exFAT's upper-case table takes for one name share a key; pairs
// it tells apart keep theirs, but where the key can't tell a character's
// case (then it is marked: a pass over too many, never a copy lost).
TEST(FoldedName, TakesForOneWhatAFileSystemThatFoldsCaseTakesForOne)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Lied.mp3", "LIED.MP3", true},
        {"lied.mp3", "Lied.mp3", true},
        {"lied1.mp3", "lied2.mp3", false},
        {"Ärger über Öl.mp3", "äRGER ÜBER öL.MP3", true},
        {"Ÿ", "ÿ", true},
        {"µ", "Μ", true},  // the micro sign and Greek capital mu
        {"Ωδή", "ωΔΉ", true},
        {"σοφός", "ΣΟΦΌΣ", true},
        {"Привет", "пРИВЕТ", true},
        {"Ёлка", "ёЛКА", true},
        {"Ĺubica Łódź", "ĺUBICA łÓDŹ", true},
        {"ａｂｃ", "ＡＢＣ", true},
        {"ſ", "S", true},
        {"ı", "I", true},
        {"\u212A", "k", true},   // the Kelvin sign, as case folding has it
        {"\u03D0", "β", true},   // the curled beta is a capital beta in upper case
        {"ǅ", "ǆ", true},        // Latin Extended-B: marked
        {"Ḁ", "ḁ", true},        // Latin Extended Additional: marked
        {"Grüße", "GRÜSSE", false},
        {"Ä", "Ö", false},
        {"日本.mp3", "中国.mp3", false},
        {"\xff.mp3", "\xfe.mp3", false},
        {"a", "ä", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, folded(c.a) == folded(c.b)) << c.a << " / " << c.b;
}

// A key is never longer than its name: the longest name that fits a path
// buffer gives a key, also where every character of it is marked.
TEST(FoldedName, AKeyFitsWhereItsNameFits)
{
    std::string marked;
    while (marked.size() + 2 < kPathBufferSize)
        marked += "ǅ";
    std::string threeBytes;
    while (threeBytes.size() + 3 < kPathBufferSize)
        threeBytes += "Ḁ";
    for (const std::string& name : {marked, threeBytes, std::string(kPathBufferSize - 1, 'A')}) {
        char key[kPathBufferSize];
        ASSERT_EQ(0, foldedName(name.c_str(), key));
        EXPECT_GE(name.size(), strlen(key));
    }
    char key[kPathBufferSize];
    EXPECT_EQ(-1, foldedName(std::string(kPathBufferSize, 'a').c_str(), key));
}

TEST(GivenNames, KnowsEveryNameGivenAndFoldsOnlyWhereTheMediumFolds)
{
    for (bool folds : {false, true}) {
        SCOPED_TRACE(folds ? "folding" : "byte for byte");
        GivenNames names;
        openGivenNames(&names, folds);
        for (int i = 0; i < 5000; ++i) {
            std::string name = "Lied " + std::to_string(i) + ".mp3";
            ASSERT_FALSE(nameGiven(&names, name.c_str())) << name;
            ASSERT_EQ(0, roomForName(&names, name.c_str()));
            giveName(&names, name.c_str());
        }
        EXPECT_EQ(5000u, names.count);
        for (int i = 0; i < 5000; i += 7) {
            EXPECT_TRUE(nameGiven(&names, ("Lied " + std::to_string(i) + ".mp3").c_str()));
            EXPECT_EQ(folds, nameGiven(&names, ("LIED " + std::to_string(i) + ".MP3").c_str()));
        }
        EXPECT_FALSE(nameGiven(&names, "Lied 5000.mp3"));
        // Taken back, a name is free again; the names after it stay found.
        for (int i = 0; i < 5000; i += 2)
            takeNameBack(&names, ("Lied " + std::to_string(i) + ".mp3").c_str());
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(i % 2 == 1, nameGiven(&names, ("Lied " + std::to_string(i) + ".mp3").c_str())) << i;
        ASSERT_EQ(0, roomForName(&names, "Lied 0.mp3"));
        giveName(&names, "Lied 0.mp3");
        EXPECT_TRUE(nameGiven(&names, "Lied 0.mp3"));
        closeGivenNames(&names);
        EXPECT_FALSE(nameGiven(&names, "Lied 1.mp3"));
    }
}

// Two source folders that both hold lied1.mp3 ... lied5.mp3, and a third
// with Lied.mp3, lied.mp3 and LIED.MP3, numbering off: each name is given
// once; the later files of a name are passed over and listed. On tmpfs the
// three spellings are three names, on exFAT one. What the end line counts is
// exactly what stands on the medium, and each copy is its first file's.
class NamesOnAMedium : public ::testing::Test {
protected:
    void SetUp() override { g_fillSettings.drainPassesPerBreath = 1; }
    void TearDown() override
    {
        if (exfatMounted)
            unmountExfat(tmp / "stick");
        emptyCandidates();
        g_fillSettings.drainPassesPerBreath = kDrainPassesPerBreath;
    }
    // An exFAT stick on tmp/stick, through exfat-fuse; why not, or "".
    std::string mountExfatStick()
    {
        makeDirs(tmp / "stick");
        std::string why = mountExfat(tmp / "stick", 8);
        exfatMounted = why.empty();
        return why;
    }
    bool exfatMounted = false;

    void fillAndCheck(const std::string& stick, bool folds, size_t names)
    {
        std::vector<std::string> sources;
        for (const char* folder : {"A", "B"})
            for (int i = 1; i <= 5; ++i)
                sources.push_back(tmp / folder + "/lied" + std::to_string(i) + ".mp3");
        for (const char* name : {"Lied.mp3", "lied.mp3", "LIED.MP3"})
            sources.push_back(tmp / "C/" + name);
        std::map<std::string, std::string> content;  // source path -> its bytes, each of its own size
        for (unsigned i = 0; i < sources.size(); ++i) {
            content[sources[i]] = patternContent(1000 + 100 * i, i + 1);
            writeFile(sources[i], content[sources[i]]);
        }

        RecordingView view;
        view.target = stick;
        view.numbering = false;
        view.sources = {tmp / "A", tmp / "B", tmp / "C"};
        RunHold hold = {};
        FillOutcome held = {FillEnd::finished, 0, 0, ""};
        ASSERT_EQ(0, holdTarget(view, &hold, &held));
        EXPECT_EQ(folds, hold.target.foldsCase) << "asked of the held folder";
        releaseHold(&hold);

        runFill(view);
        const FillOutcome& outcome = view.lastOutcome;
        std::vector<std::string> onStick = listDir(stick);
        EXPECT_EQ((int)FillEnd::finished, (int)outcome.end);
        EXPECT_EQ(names, onStick.size());
        EXPECT_EQ((int32_t)onStick.size(), outcome.copied) << "counted is what stands there";
        EXPECT_EQ((int32_t)(content.size() - names), outcome.passedOver);
        int64_t bytes = 0;
        for (const std::string& name : onStick)
            bytes += (int64_t)readFile(stick + "/" + name).size();
        EXPECT_EQ(bytes, outcome.copiedBytes);

        // The first file picked of each name is the copy there; each later
        // one is listed as a name given already.
        std::vector<std::string> passes = view.callsStartingWith("pass ");
        ASSERT_EQ(content.size(), passes.size());
        std::vector<std::string> passedOver = view.callsStartingWith("passed over ");
        std::map<std::string, std::string> firstOfName;
        for (const std::string& pass : passes) {
            std::string source = pass.substr(pass.find(' ', 5) + 1);
            std::string name = source.substr(source.rfind('/') + 1);
            char key[kPathBufferSize];
            if (folds)
                foldedName(name.c_str(), key);
            else
                copyPath(key, name.c_str());
            if (firstOfName.count(key) == 0) {
                firstOfName[key] = source;
                EXPECT_EQ(content[source], readFile(stick + "/" + name)) << source;
            } else {
                EXPECT_NE(passedOver.end(), std::find(passedOver.begin(), passedOver.end(),
                                                      "passed over nameGiven 0 " + source))
                    << source;
            }
        }
        EXPECT_EQ(names, firstOfName.size());
    }
    TempDir tmp;
};

TEST_F(NamesOnAMedium, OnTmpfsEveryNameOnceInItsOwnCase)
{
    TmpfsMount stick(tmp / "stick", 1024);
    SKIP_UNLESS_MOUNTED(stick.failure());
    fillAndCheck(tmp / "stick", false, 8);
}

TEST_F(NamesOnAMedium, OnExfatEveryNameOnceWhateverItsCase)
{
    SKIP_UNLESS_MOUNTED(mountExfatStick());
    fillAndCheck(tmp / "stick", true, 6);
}

// A name the medium refuses (exFAT takes no '?') is never given: a second
// file of that name meets the same refusal, and says so.
TEST_F(NamesOnAMedium, OnExfatANameTheMediumRefusesIsNeverGiven)
{
    SKIP_UNLESS_MOUNTED(mountExfatStick());
    writeFile(tmp / "A/was?.mp3", "erstes");
    writeFile(tmp / "B/was?.mp3", "zweites");
    GroupInterval eachAtOnce(0);
    RecordingView view;
    view.target = tmp / "stick";
    view.numbering = false;
    view.sources = {tmp / "A", tmp / "B"};
    runFill(view);

    EXPECT_EQ(0, view.lastOutcome.copied);
    EXPECT_EQ(2, view.lastOutcome.passedOver);
    std::vector<std::string> passedOver = view.callsStartingWith("passed over ");
    ASSERT_EQ(2u, passedOver.size());
    for (const std::string& call : passedOver)
        EXPECT_EQ(0u, call.rfind("passed over nameRefused ", 0)) << call;
    EXPECT_TRUE(listDir(tmp / "stick").empty());
}

} // namespace
