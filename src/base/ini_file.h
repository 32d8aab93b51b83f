#pragma once
// INI access for the settings and label data files (Shift_JIS text).
//
// Lookup: section and key names match without regard to ASCII letter case;
// the first section of a name and the first key of a name within it count.
// The value is the text after the first "=", without blanks (space, tab) at
// its ends, then without one enclosing pair of the same quotation mark, cut to
// kMaxIniValue bytes. A key with nothing after "=" gives the empty text.
// Lines end at CR, LF or CRLF; a line whose first non-blank byte is ";" is a
// comment; a line without "=" names no key. A missing or unreadable file
// reads like an empty one.
//
// Files are read in the encoding they are in (base/text_encoding.h) and their
// text becomes Shift_JIS. A file with a character that Shift_JIS cannot hold
// is read up to the line before it: a lookup those lines answer is answered,
// and any other raises Exception "path の N 行目にシフトJISで表せない文字が
// あります", because the rest of the file might have answered it. Otherwise
// reads never fail.
//
// Writes change only the keys written and keep every other byte of the file:
// its encoding, byte order mark and line ends (new files are Shift_JIS with
// CRLF). The file is replaced as a whole, once per write, or not at all.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scankeys {

constexpr std::size_t kMaxIniValue = 2047;
// A larger file, a folder, a device or a pipe is not read: it reads like a
// missing file, and nothing waits on it or fills memory with it.
constexpr std::size_t kMaxIniFile = 16u << 20;

// A parsed INI text: answers many lookups at the cost of one read.
class IniDocument {
public:
    IniDocument() = default;
    // Shift_JIS text.
    static IniDocument Parse(std::string bytes);
    // The file at path, or an empty document when it cannot be read.
    static IniDocument Load(const std::string& path);
    // A file's bytes in any encoding, as Load reads them; path is for the error.
    static IniDocument FromFileBytes(std::string bytes, const std::string& path);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // Whether the file's lines were cut short at a character Shift_JIS
    // cannot hold: a lookup they do not answer raises its error.
    bool IsCutShort() const { return !cutShort_.empty(); }
    // Every value cut to kMaxIniValue bytes: its section and key, spelt as
    // in the file, in file order.
    const std::vector<std::pair<std::string, std::string>>& CutValues() const { return cut_; }
    // How many keys the section holds, each counted once.
    std::size_t KeyCount(std::string_view section) const;
    // Every key of the section (spelt as in the file) with its value, in file
    // order, each key once. A file cut short raises its error, since the
    // lines after the cut might have held more.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

private:
    struct Entry {
        std::string_view key;  // lower case, in lower_
        std::size_t offset, length;  // the value, in bytes_
    };
    // The first occurrence of each key, in file order, and an index on it.
    // Sheets read their keys in file order: the entry after the last one
    // found is tried first, which keeps the lookups of a large file in step
    // with memory.
    struct Section {
        std::vector<Entry> entries;
        // Open addressing over entries: slot holds an entry's number + 1.
        std::vector<std::uint32_t> slots;
        mutable std::size_t next = 0;
        // The number of the key's entry, or entries.size() when it has none.
        std::size_t Lookup(std::string_view key) const;
        // Adds the entry unless its key has one already.
        void Add(const Entry& entry);
    };
    const Entry* FindEntry(std::string_view section, std::string_view key) const;
    // What a lookup without an entry gives: null, or the error of a cut file.
    const Entry* Missing() const;

    std::string bytes_;
    // bytes_ with ASCII letters in lower case; on the heap, so that the keys'
    // views stay valid when the document moves.
    std::unique_ptr<const std::string> lower_;
    std::unordered_map<std::string, Section> sections_;
    // Set when the file's lines were cut short: what a lookup they cannot
    // answer raises.
    std::string cutShort_;
    std::vector<std::pair<std::string, std::string>> cut_;
};

// While it lives, notes on its thread every key that any document is asked
// for in the section (any letter case), as the code spells it: which
// settings the program reads is then told by the program itself.
class IniLookupLog {
public:
    explicit IniLookupLog(std::string section);
    ~IniLookupLog();
    IniLookupLog(const IniLookupLog&) = delete;
    IniLookupLog& operator=(const IniLookupLog&) = delete;

    // Each key once, in the order first asked for.
    const std::vector<std::string>& Keys() const { return keys_; }
    void Note(std::string_view section, std::string_view key);

private:
    std::string section_;
    std::vector<std::string> keys_;
    IniLookupLog* outer_;
};

// One read of the file per call.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          const std::string& def);
std::int32_t ReadIniInteger(const std::string& path, std::string_view section, std::string_view key,
                            std::int32_t def);
bool ReadIniBool(const std::string& path, std::string_view section, std::string_view key, bool def);

// Raise Exception "path に書き込めません" when the platform refuses the write;
// the file is then exactly as it was.
void WriteIniInteger(const std::string& path, std::string_view section, std::string_view key,
                     std::int32_t value);
void WriteIniBool(const std::string& path, std::string_view section, std::string_view key, bool value);
// Sets every key of section to its value (ASCII text) in one replacement of
// the file: all of them are written, or none.
using IniValues = std::vector<std::pair<std::string, std::string>>;
void WriteIniValues(const std::string& path, std::string_view section, const IniValues& values);

// One line of an INI text, as the reads see it. Neither CR, LF, "=", "[" nor
// ";" can be the second byte of a Shift_JIS character (nor any byte of a
// UTF-8 sequence), so a byte scan finds them safely.
struct IniLine {
    enum Kind { kBlank, kComment, kSection, kKey, kOther } kind = kBlank;
    std::size_t begin = 0, end = 0;        // content, without the line end
    std::size_t next = 0;                  // where the next line starts
    std::string_view name;                 // section or key name, trimmed
    std::size_t equals = 0;                // kKey: position of "="
    std::size_t valueBegin = 0, valueEnd = 0;  // kKey: value, trimmed
};
// The line that starts at `at`; positions are within the whole text.
IniLine ReadIniLine(std::string_view text, std::size_t at);

// The file text with key set to value in section: the key's line is
// rewritten, or a line is added at the end of the section, or the section is
// added at the end of the text.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace scankeys
