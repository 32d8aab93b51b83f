#pragma once
// INI access for the settings and label data files (Shift_JIS text).
//
// Lookup: section and key names match without regard to ASCII letter case;
// the first section of a name and the first key of a name within it count.
// The value is the text after the first "=", without blanks (space, tab) at
// its ends, then without one enclosing pair of the same quotation mark, cut to
// kMaxIniValue bytes. A key with nothing after "=" gives the empty text.
// Lines end at CR, LF or CRLF; a line whose first non-blank byte is ";" is a
// comment; a line without "=" names no key. Reads never fail: a missing or
// unreadable file reads like an empty one.
//
// Writes change one key and keep every other byte of the file, including its
// line-end convention (new files use CRLF); the file is replaced atomically.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scankeys {

constexpr std::size_t kMaxIniValue = 2047;

// A parsed INI text: answers many lookups at the cost of one read.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument Parse(std::string bytes);
    // The file at path, or an empty document when it cannot be read.
    static IniDocument Load(const std::string& path);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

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

    std::string bytes_;
    // bytes_ with ASCII letters in lower case; on the heap, so that the keys'
    // views stay valid when the document moves.
    std::unique_ptr<const std::string> lower_;
    std::unordered_map<std::string, Section> sections_;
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

// The file text with key set to value in section: the key's line is
// rewritten, or a line is added at the end of the section, or the section is
// added at the end of the text.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace scankeys
