/*
 * Checks how INI text is looked up, converted to numbers and flags, edited in place and saved back
 * to disk. Some tests hand byte strings straight to the parser and the editing function; others
 * put a file into a temporary folder, run a read or write on its path and compare the bytes left
 * behind. Expected files are spelled out in full, so a change in line ends, encoding or key order
 * shows. The tests of refused and killed writes rest on POSIX permissions, fork and the file size
 * limit.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "encoded_files.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

using namespace std::string_literals;
using testing::kAllSaved;
using testing::NameOf;
using testing::Saved;
using testing::SavedAs;
using testing::TempDir;
using testing::Utf16Bytes;

struct Lookup {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;  // nullptr: not found
};

// Names match without regard to case, and blanks and one matching pair of quotes come off the
// value. The first of two equal sections hides the second completely: with A=1 in the first [g]
// and B=3 in the second, B is not found.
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
    // Quotes must come off before the cut: cutting B first would leave its opening quote and 2046
    // letters instead of 2047. The default given for the missing C is held to the same limit.
    const auto doc = IniDocument::Parse("[g]\nA=" + value + "\nB=\"" + value + "\"\n");
    EXPECT_EQ(doc.ReadString("g", "A", ""), value.substr(0, 2047));
    EXPECT_EQ(doc.ReadString("g", "B", ""), value.substr(0, 2047));
    EXPECT_EQ(doc.ReadString("g", "C", value), value.substr(0, 2047));
}

TEST(IniDocument, SurvivesAnyBytes) {
    std::string junk;
    // 7919 is odd, so i * 7919 runs through the 256 byte values in scrambled order, 16 times in
    // 4096 steps; NUL, line ends and brackets are among them.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    // The literal starts with a NUL, so its length of 18 bytes is passed; without it the string
    // would be empty.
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

// Trimming and unquoting happen before conversion, so a quoted 12 gives 12. Text that is no
// integer, an empty value included, gives the default instead of an error. Hexadecimal is taken as
// a 32-bit pattern: 0xFFFFFFFF gives -1, while decimal 2147483648 does not fit and gives -7.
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

// Words are not understood: "true" is no integer, so it reads as whatever default the caller
// passed, even false.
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

// An existing key keeps its spelling and the text up to "="; the rest of the line is replaced, so
// "Top = 1 ; old" set to -5 becomes "Top =-5" and loses its remark. A new key goes below the last
// line of its section that is not blank, using the file's line end, or CRLF in an empty file. A
// missing section is added at the end, after closing an unfinished last line.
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
        // Reading the value back proves that the edit landed where lookups search: with two [g]
        // sections, B goes into the first although the second already has one.
        EXPECT_EQ(IniDocument::Parse(after).ReadString(c.section, c.key, "?"), c.value) << c.before;
    }
}

TEST(WriteIni, CreatesTheFileAndRewritesValues) {
    TempDir dir;
    const std::string path = dir.File("scankeys.ini");
    // The minimum is written as a subtraction because 2147483648 does not fit an int and its
    // negation would have a wider type.
    WriteIniInteger(path, "global", "Top", -2147483647 - 1);
    WriteIniBool(path, "global", "TouchOn", true);
    WriteIniInteger(path, "global", "Top", 650);
    EXPECT_EQ(dir.Read("scankeys.ini"), "[global]\r\nTop=650\r\nTouchOn=1\r\n");
    WriteIniBool(path, "global", "TouchOn", false);
    EXPECT_FALSE(ReadIniBool(path, "global", "TouchOn", true));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A rename needs write permission on the folder, not on the file it replaces, so the read-only
// file must be refused by a check of its own. In the read-only folder the file is writable, but no
// temporary file can be created beside it.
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
            // ADD_FAILURE does not leave the test as FAIL would, so the modes below are restored
            // even after an accepted write.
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

// Mode 0200 allows writing but not reading. Taking the failed read for an empty file would replace
// the content with Top=2 alone, so the write has to raise.
TEST(WriteIni, AnUnreadableFileIsNotRewrittenFromNothingNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the test script runs this as another user";
    TempDir dir;
    dir.Write("s.ini", "[global]\nTop=1\n");
    ::chmod(dir.File("s.ini").c_str(), 0200);
    EXPECT_THROW(WriteIniInteger(dir.File("s.ini"), "global", "Top", 2), Exception);
    ::chmod(dir.File("s.ini").c_str(), 0644);
    EXPECT_EQ(dir.Read("s.ini"), "[global]\nTop=1\n");
}

// The write runs in a forked child because the size limit and the signal hit a whole process. The
// parent waits for its death before it looks at the file.
TEST(WriteIni, AWriteKilledBeforeTheRenameLeavesTheOldFile) {
    TempDir dir;
    // The remark brings the file to 121 bytes, and the new value would make it 129, so the limit
    // of 64 is hit midway.
    const std::string original = "[global]\r\nTop=1\r\n; " + std::string(100, 'c') + "\r\n";
    dir.Write("s.ini", original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file outgrows this limit while it is written: the kernel
        // kills the writer half way, as a crash or power cut would.
        std::signal(SIGXFSZ, SIG_DFL);
        // Writing on beyond 64 bytes raises SIGXFSZ, whose default action ends the process. Were
        // the signal ignored, the write would fail with an error instead and the child would live
        // on.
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

// The text is passed as a narrow and as a UTF-16 literal for SavedAs to build the file from.
// Lookups hand out Shift_JIS bytes whatever the file was saved in.
TEST(IniDocument, ReadsAFileInTheEncodingItIsIn) {
    for (Saved saved : kAllSaved) {
        const auto doc = IniDocument::FromFileBytes(
            SavedAs(saved, "[def]\r\nCaption=あ行\r\nlabel_num=2\r\n", u"[def]\r\nCaption=あ行\r\nlabel_num=2\r\n"),
            "a.ini");
        EXPECT_EQ(doc.ReadString("def", "Caption", ""), Utf8ToCp932("あ行")) << NameOf(saved);
        EXPECT_EQ(doc.ReadInteger("def", "label_num", 0), 2) << NameOf(saved);
    }
}

// The character on the third line has no Shift_JIS code, so the document ends there. ID, on the
// second line, is still answered. A key not found before the stop raises, label_num included,
// because it might stand in the lost part and a default would hide that.
TEST(IniDocument, AFileCutShortAnswersWhatItsFirstLinesHoldAndRaisesForTheRest) {
    const std::string file = "[def]\nID=a\nCaption=x\xF0\x9F\x98\x80\n[labels]\nlabel0=b,1,0,0,1,1,0,1\n";
    const auto doc = IniDocument::FromFileBytes(file, "C:\\app\\s.ini");
    EXPECT_EQ(doc.ReadString("def", "ID", "noID"), "a");
    for (const char* key : {"Caption", "label_num"}) {
        try {
            doc.ReadString("def", key, "?");
            ADD_FAILURE() << key << " was answered";
        } catch (const Exception& e) {
            EXPECT_EQ(Cp932ToUtf8(e.Message()), "C:\\app\\s.ini の 3 行目にシフトJISで表せない文字があります") << key;
        }
    }
    EXPECT_THROW(doc.Find("labels", "label0"), Exception);
    // A whole file raises nothing, whatever it lacks.
    EXPECT_EQ(IniDocument::FromFileBytes("[def]\nID=\xE3\x81\x82\n", "b.ini").ReadString("x", "y", "d"), "d");
}

// label0 and LABEL0 are one key, and the comment and the line without "=" do not count, so five
// lines give 2.
TEST(IniDocument, CountsTheKeysOfASection) {
    const auto doc = IniDocument::Parse("[labels]\nlabel0=a\nlabel1=b\nLABEL0=c\n;label2=d\nx\n[def]\nID=a\n");
    EXPECT_EQ(doc.KeyCount("labels"), 2u);
    EXPECT_EQ(doc.KeyCount("Def"), 1u);
    EXPECT_EQ(doc.KeyCount("none"), 0u);
}

// The close writes the same five keys into a file saved by any editor; the
// file keeps its encoding, its mark, its line ends and every other byte.
TEST(WriteIniValues, KeepsTheFilesEncodingByteForByte) {
    TempDir dir;
    // Top is changed where it stands; the other four are new and go below Wait in the order given
    // here.
    const IniValues five = {{"Top", "40"}, {"Left", "30"}, {"Width", "600"}, {"Height", "400"}, {"TouchOn", "1"}};
    for (Saved saved : kAllSaved) {
        dir.Write("s.ini", SavedAs(saved, "; 設定\r\n[global]\r\nTop=1\r\nWait=3 ; 遅く\r\n\r\n[Sheet]\r\nDefFile0=表.ini",
                                   u"; 設定\r\n[global]\r\nTop=1\r\nWait=3 ; 遅く\r\n\r\n[Sheet]\r\nDefFile0=表.ini"));
        WriteIniValues(dir.File("s.ini"), "global", five);
        EXPECT_EQ(dir.Read("s.ini"),
                  SavedAs(saved,
                          "; 設定\r\n[global]\r\nTop=40\r\nWait=3 ; 遅く\r\nLeft=30\r\nWidth=600\r\nHeight=400\r\n"
                          "TouchOn=1\r\n\r\n[Sheet]\r\nDefFile0=表.ini",
                          u"; 設定\r\n[global]\r\nTop=40\r\nWait=3 ; 遅く\r\nLeft=30\r\nWidth=600\r\nHeight=400\r\n"
                          u"TouchOn=1\r\n\r\n[Sheet]\r\nDefFile0=表.ini"))
            << NameOf(saved);
    }
}

TEST(WriteIniValues, AUtf16FileKeepsWhatIsNoCharacterAndGetsItsKeysInUtf16) {
    TempDir dir;
    // An unpaired surrogate in a comment and an odd byte at the end.
    dir.Write("s.ini", Utf16Bytes(u"[global]\n;\xDC00\n", false) + "\x7F");
    WriteIniValues(dir.File("s.ini"), "global", {{"Top", "7"}});
    // The new key is written in little-endian UTF-16 with the file's LF, in front of the odd byte
    // 7F. The literal is split before the 7 because "\07" would be one octal escape, and the s
    // suffix keeps its NUL bytes.
    EXPECT_EQ(dir.Read("s.ini"), "\xFF\xFE[\0g\0l\0o\0b\0a\0l\0]\0\n\0;\0\x00\xDC\n\0T\0o\0p\0=\0" "7\0\n\0\x7F"s);
}

// The mark decides the encoding even with no text behind it. There is no line end to copy, so CRLF
// is used.
TEST(WriteIniValues, AMarkAloneIsAnEmptyFileInItsEncoding) {
    TempDir dir;
    dir.Write("s.ini", "\xEF\xBB\xBF");
    WriteIniValues(dir.File("s.ini"), "global", {{"Top", "7"}});
    EXPECT_EQ(dir.Read("s.ini"), "\xEF\xBB\xBF[global]\r\nTop=7\r\n");
    dir.Write("s.ini", "\xFE\xFF");
    WriteIniValues(dir.File("s.ini"), "global", {{"Top", "7"}});
    EXPECT_EQ(dir.Read("s.ini"), Utf16Bytes(u"[global]\r\nTop=7\r\n", true));
}

// A settings file kept elsewhere and linked beside the program stays linked.
TEST(WriteIni, AWriteThroughASymbolicLinkKeepsTheLink) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    dir.Write("real/s.ini", "[global]\nTop=1\n");
    std::filesystem::create_symlink("real/s.ini", dir.File("s.ini"));
    // Renaming a new file onto the link's own path would replace the link and leave real/s.ini
    // with the old value, so the write has to act on the file behind it.
    WriteIniInteger(dir.File("s.ini"), "global", "Top", 2);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("s.ini")));
    EXPECT_EQ(dir.Read("real/s.ini"), "[global]\nTop=2\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("s.ini.tmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("real/s.ini.tmp")));
}

}  // namespace
}  // namespace scankeys
