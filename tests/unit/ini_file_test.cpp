#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "base/errors.h"
#include "base/messages.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

using testing::TempDir;

struct Lookup {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: not found
};

TEST(IniDocument, FindsValuesByTheLookupRules) {
    const Lookup cases[] = {
        {"[global]\r\nTop=650\r\n", "global", "Top", "650"},
        {"[GLOBAL]\r\ntop=650\r\n", "Global", "TOP", "650"},  // case of both names
        {"[global]\nTop =  abc \t\n", "global", "Top", "abc"},  // blanks around value and key
        {"  [ global ]  \nTop=1\n", "global", "Top", "1"},
        {"[global]\nTop=\n", "global", "Top", ""},  // present but empty
        {"[global]\nTop=\"a, b\"\n", "global", "Top", "a, b"},
        {"[global]\nTop='x'\n", "global", "Top", "x"},
        {"[global]\nTop=\"x'\n", "global", "Top", "\"x'"},  // not a pair
        {"[global]\nTop=\"\n", "global", "Top", "\""},
        {"[global]\nTop=\"\"\n", "global", "Top", ""},
        {"[global]\nTop=a=b\n", "global", "Top", "a=b"},
        {"[global]\nTop=1\nTop=2\n", "global", "Top", "1"},  // first key counts
        {"[g]\nA=1\n[g]\nA=2\nB=3\n", "g", "A", "1"},  // first section counts
        {"[g]\nA=1\n[g]\nB=3\n", "g", "B", nullptr},
        {"[g]\n;A=1\n", "g", "A", nullptr},  // comment
        {"[g]\n  ; A=1\nA=2\n", "g", "A", "2"},
        {"[g]\nA\n", "g", "A", nullptr},  // no "="
        {"A=1\n[g]\n", "g", "A", nullptr},  // outside any section
        {"[g]\rA=1\rB=2", "g", "B", "2"},  // CR line ends, no final newline
        {"[g]\r\nA=1\r\nB=2", "g", "B", "2"},
        {"[h]\nA=1\n", "g", "A", nullptr},
        {"", "g", "A", nullptr},
        {"[labels]\nlabel0=\x95\x5C,1\n", "labels", "label0", "\x95\x5C,1"},  // 表: second byte 0x5C
    };
    for (const auto& c : cases) {
        const auto doc = IniDocument::Parse(c.file);
        const auto found = doc.Find(c.section, c.key);
        if (c.expected) {
            ASSERT_TRUE(found.has_value()) << c.file;
            EXPECT_EQ(*found, c.expected) << c.file;
        } else {
            EXPECT_FALSE(found.has_value()) << c.file;
        }
    }
}

TEST(IniDocument, CutsValuesTo2047Bytes) {
    const std::string value(3000, 'v');
    const auto doc = IniDocument::Parse("[g]\nA=" + value + "\nB=\"" + value + "\"\n");
    EXPECT_EQ(doc.ReadString("g", "A", ""), value.substr(0, 2047));
    EXPECT_EQ(doc.ReadString("g", "B", ""), value.substr(0, 2047));
    EXPECT_EQ(doc.ReadString("g", "C", value), value.substr(0, 2047));
}

TEST(IniDocument, SurvivesAnyBytes) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    junk += std::string("\0[g]\0A=\x81\n[g]\nA=\xFF\xFE\x81", 18);
    const std::string hugeLine = "[g]\nA=" + std::string(10 * 1024 * 1024, 'x') + "\nB=2";
    for (const std::string& bytes : {junk, hugeLine}) {
        const auto doc = IniDocument::Parse(bytes);
        EXPECT_LE(doc.ReadString("g", "A", "").size(), kMaxIniValue);
        EXPECT_EQ(doc.ReadInteger("g", "missing", 9), 9);
    }
    EXPECT_EQ(IniDocument::Parse(hugeLine).ReadInteger("g", "B", 0), 2);
}

struct IntegerRead {
    const char* value;  // nullptr: key missing
    std::int32_t expected;
};

TEST(ReadIniInteger, ConvertsOrGivesTheDefault) {
    TempDir dir;
    const IntegerRead cases[] = {
        {"255", 255},       {"0xFF", 255},       {"0XFF", 255},       {"$FF", 255},
        {"xFF", 255},       {"#FF", -7},         {"0xFFh", -7},       {"-0xFF", -7},
        {"abc", -7},        {"", -7},            {nullptr, -7},       {"2147483648", -7},
        {"-2147483648", INT32_MIN},              {"2147483647", 2147483647},
        {"$7FFFFFFF", 2147483647},               {"0xFFFFFFFF", -1},  {"0x100000000", -7},
        {"0x", -7},         {"0x0", 0},          {"\"12\"", 12},      {" 12 ", 12},
        {"0x00000000FF", 255},
    };
    for (const auto& c : cases) {
        dir.Write("s.ini", c.value ? std::string("[global]\r\nWait=") + c.value + "\r\n" : "[global]\r\n");
        EXPECT_EQ(ReadIniInteger(dir.File("s.ini"), "global", "Wait", -7), c.expected)
            << (c.value ? c.value : "(missing)");
    }
}

TEST(ReadIniBool, IsTheIntegerNotZero) {
    TempDir dir;
    const struct {
        const char* value;
        bool def, expected;
    } cases[] = {
        {"1", false, true}, {"-1", false, true}, {"2", false, true},  {"0x10", false, true},
        {"0", true, false}, {"true", false, false}, {"true", true, true}, {"", true, true},
    };
    for (const auto& c : cases) {
        dir.Write("s.ini", std::string("[global]\nTouchOn=") + c.value + "\n");
        EXPECT_EQ(ReadIniBool(dir.File("s.ini"), "global", "TouchOn", c.def), c.expected) << c.value;
    }
}

TEST(ReadIni, MissingOrUnreadableFileGivesDefaults) {
    TempDir dir;
    EXPECT_EQ(ReadIniString(dir.File("none.ini"), "g", "A", "109.ini"), "109.ini");
    EXPECT_EQ(ReadIniInteger(dir.File("none.ini"), "g", "A", 5), 5);
    EXPECT_EQ(ReadIniInteger(dir.Path().string(), "g", "A", 5), 5);  // a folder
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));      // reading never writes
}

struct Edit {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(SetIniValue, ChangesOneKeyAndKeepsEveryOtherByte) {
    const Edit cases[] = {
        {"", "global", "Top", "650", "[global]\r\nTop=650\r\n"},
        {"[global]\r\nTop=1\r\n", "global", "Top", "2", "[global]\r\nTop=2\r\n"},
        {"[global]\nTop=1\n", "GLOBAL", "top", "2", "[global]\nTop=2\n"},  // keeps LF and key spelling
        {"[global]\rTop=1\r", "global", "Top", "2", "[global]\rTop=2\r"},
        {"; mine\r\n[global]\r\nTop = 1 ; old\r\nLeft=3\r\n", "global", "Top", "-5",
         "; mine\r\n[global]\r\nTop =-5\r\nLeft=3\r\n"},
        {"[global]\r\nLeft=3\r\n\r\n[Sheet]\r\nDefFile0=a.ini\r\n", "global", "Top", "7",
         "[global]\r\nLeft=3\r\nTop=7\r\n\r\n[Sheet]\r\nDefFile0=a.ini\r\n"},
        {"[global]\nLeft=3", "global", "Top", "7", "[global]\nLeft=3\nTop=7\n"},
        {"[Sheet]\nDefFile0=a.ini", "global", "Top", "7", "[Sheet]\nDefFile0=a.ini\n[global]\nTop=7\n"},
        {"[g]\nA=1\n[h]\nA=1\n", "h", "A", "2", "[g]\nA=1\n[h]\nA=2\n"},
        {"[g]\n;Top=1\n", "g", "Top", "2", "[g]\n;Top=1\nTop=2\n"},
        {"[g]\nTop=1\nTop=1\n", "g", "Top", "2", "[g]\nTop=2\nTop=1\n"},
        {"[g]\nA=1\n[g]\nB=1\n", "g", "B", "2", "[g]\nA=1\nB=2\n[g]\nB=1\n"},  // the section that reads count
        {"[g]\nX=\x95\x5C\n", "g", "Top", "1", "[g]\nX=\x95\x5C\nTop=1\n"},
    };
    for (const auto& c : cases) {
        const std::string after = SetIniValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(IniDocument::Parse(after).ReadString(c.section, c.key, "?"), c.value) << c.before;
    }
}

TEST(WriteIni, CreatesTheFileAndRewritesValues) {
    TempDir dir;
    const std::string path = dir.File("scankeys.ini");
    WriteIniInteger(path, "global", "Top", -2147483647 - 1);
    WriteIniBool(path, "global", "TouchOn", true);
    WriteIniInteger(path, "global", "Top", 650);
    EXPECT_EQ(dir.Read("scankeys.ini"), "[global]\r\nTop=650\r\nTouchOn=1\r\n");
    WriteIniBool(path, "global", "TouchOn", false);
    EXPECT_FALSE(ReadIniBool(path, "global", "TouchOn", true));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(WriteIni, ARefusedWriteLeavesTheFileAsItWasNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores read-only bits; the test script runs this as another user";
    TempDir dir;
    const std::string original = "; keep me\r\n[global]\r\nTop=1\r\n";
    const struct {
        const char* what;
        mode_t fileMode, dirMode;
    } cases[] = {{"read-only file", 0444, 0755}, {"read-only folder", 0644, 0555}};
    for (const auto& c : cases) {
        dir.Write("s.ini", original);
        ::chmod(dir.File("s.ini").c_str(), c.fileMode);
        ::chmod(dir.Path().c_str(), c.dirMode);
        try {
            WriteIniInteger(dir.File("s.ini"), "global", "Top", 2);
            ADD_FAILURE() << c.what << ": write accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), messages::CannotWrite(dir.File("s.ini"))) << c.what;
        }
        ::chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(dir.Read("s.ini"), original) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.File("s.ini.tmp"))) << c.what;
        ::chmod(dir.File("s.ini").c_str(), 0644);
    }
}

TEST(WriteIni, AnUnreadableFileIsNotRewrittenFromNothingNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the test script runs this as another user";
    TempDir dir;
    dir.Write("s.ini", "[global]\nTop=1\n");
    ::chmod(dir.File("s.ini").c_str(), 0200);
    EXPECT_THROW(WriteIniInteger(dir.File("s.ini"), "global", "Top", 2), Exception);
    ::chmod(dir.File("s.ini").c_str(), 0644);
    EXPECT_EQ(dir.Read("s.ini"), "[global]\nTop=1\n");
}

TEST(WriteIni, AWriteKilledBeforeTheRenameLeavesTheOldFile) {
    TempDir dir;
    const std::string original = "[global]\r\nTop=1\r\n; " + std::string(100, 'c') + "\r\n";
    dir.Write("s.ini", original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file outgrows this limit while it is written: the kernel
        // kills the writer half way, as a crash or power cut would.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteIniInteger(dir.File("s.ini"), "global", "Top", 123456789);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was meant to die mid-write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(dir.Read("s.ini"), original);
    EXPECT_EQ(ReadIniInteger(dir.File("s.ini"), "global", "Top", 0), 1);
}

}  // namespace
}  // namespace scankeys
