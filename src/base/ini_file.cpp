/*
 * Parses INI text into an index for lookups, and edits values inside INI text for writes. Both
 * sides split lines with ReadIniLine, so they agree on what a section, key or value is. A load
 * runs from file bytes through decoding to Parse; lookups then go through FindEntry, and the
 * integer and boolean reads build on ReadString. Writes do not use the parsed document:
 * WriteIniValues reads the file again, passes its text through SetIniValue once per key and
 * replaces the file at the end.
 */
#include "base/ini_file.h"

#include "base/ascii.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/integer_syntax.h"
#include "base/messages.h"
#include "base/text_encoding.h"

namespace scankeys {
namespace {

// Blanks around INI names and values: space and tab only.
bool IsIniBlank(char c) { return c == ' ' || c == '\t'; }

// Trims blanks; positions are kept relative to the whole text.
void Trim(std::string_view text, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsIniBlank(text[begin])) ++begin;
    while (end > begin && IsIniBlank(text[end - 1])) --end;
}

}  // namespace

// Callers loop by setting at to next. While at is inside the text, next is at least at + 1, even
// on an empty line, so such a loop ends. For "a=1\r\nb" from 0, end is 3 and next is 5.
IniLine ReadIniLine(std::string_view text, std::size_t at) {
    IniLine line;
    line.begin = at;
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    line.end = end;
    line.next = end;
    if (line.next < text.size()) {
        if (text[line.next] == '\r' && line.next + 1 < text.size() && text[line.next + 1] == '\n') ++line.next;
        ++line.next;
    }
    std::size_t b = at, e = end;
    Trim(text, b, e);
    if (b == e) return line;
    if (text[b] == ';') {
        line.kind = IniLine::kComment;
    } else if (text[b] == '[') {
        line.kind = IniLine::kSection;
        std::size_t nb = b + 1, ne = text.find(']', nb);
        // The search runs over the whole text, so a "]" beyond e belongs to a later line. An
        // unclosed "[ab" then takes the rest of its line as the name; text after a "]" is ignored.
        if (ne == std::string_view::npos || ne > e) ne = e;
        Trim(text, nb, ne);
        line.name = text.substr(nb, ne - nb);
    } else {
        const std::size_t eq = text.find('=', b);
        // An "=" at or past e was found on a later line, so this one has none.
        if (eq == std::string_view::npos || eq >= e) {
            line.kind = IniLine::kOther;
            return line;
        }
        line.kind = IniLine::kKey;
        std::size_t kb = b, ke = eq;
        Trim(text, kb, ke);
        line.name = text.substr(kb, ke - kb);
        line.equals = eq;
        line.valueBegin = eq + 1;
        // Since eq is below e, valueBegin is at most valueEnd, and "k=" gives an empty range
        // rather than a reversed one.
        line.valueEnd = e;
        Trim(text, line.valueBegin, line.valueEnd);
    }
    return line;
}

namespace {

// The innermost live log of this thread; the others are reached through outer_.
thread_local IniLookupLog* lookupLog = nullptr;

// The first line end found decides for the whole text, even when later ones differ. Text without
// one gets CRLF.
std::string_view DetectLineEnd(std::string_view text) {
    const auto at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return "\r\n";
    if (text[at] == '\n') return "\n";
    return (at + 1 < text.size() && text[at + 1] == '\n') ? std::string_view("\r\n") : std::string_view("\r");
}

}  // namespace

IniDocument IniDocument::Parse(std::string bytes) {
    IniDocument doc;
    doc.bytes_ = std::move(bytes);
    // Offsets into bytes_ are used on this copy too, so lowering must keep the length and every
    // position.
    doc.lower_ = std::make_unique<const std::string>(LowerAscii(doc.bytes_));
    const std::string_view text = doc.bytes_;
    Section* current = nullptr;  // null outside a section, or in a repeated one
    std::string_view currentName;
    for (std::size_t at = 0; at < text.size();) {
        const IniLine line = ReadIniLine(text, at);
        at = line.next;
        if (line.kind == IniLine::kSection) {
            auto [it, inserted] = doc.sections_.try_emplace(LowerAscii(line.name));
            // A repeated section name sets current to null, so its keys are skipped until a
            // section with a new name starts.
            current = inserted ? &it->second : nullptr;
            currentName = line.name;
        } else if (line.kind == IniLine::kKey && current) {
            std::size_t b = line.valueBegin, e = line.valueEnd;
            // The length test keeps a lone quotation mark from being taken as both ends of a pair.
            // Blanks inside the quotes survive, because trimming came first.
            if (e - b >= 2 && (text[b] == '"' || text[b] == '\'') && text[e - 1] == text[b]) {
                ++b;
                --e;
            }
            // The length is measured without the quotes: a quoted value of 2049 bytes holds 2047
            // and is not cut.
            if (e - b > kMaxIniValue) doc.cut_.emplace_back(currentName, line.name);
            const std::string_view key(doc.lower_->data() + (line.name.data() - text.data()), line.name.size());
            current->entries.push_back({key, b, std::min(e - b, kMaxIniValue)});
        }
    }
    // The index is built after the scan, when the number of keys is known, so the table never has
    // to grow.
    for (auto& [name, section] : doc.sections_) {
        // The first of a key counts; later ones are dropped.
        std::vector<Entry> all = std::move(section.entries);
        section.entries.clear();
        section.entries.reserve(all.size());
        // The size stays a power of two because the probes wrap with a mask. For 20 entries it
        // goes 16, 32, 64, as 32 is still below 40.
        std::size_t size = 16;
        while (size < all.size() * 2) size *= 2;
        section.slots.assign(size, 0);
        for (const Entry& entry : all) section.Add(entry);
    }
    return doc;
}

// Linear probing; the table is at least twice as large as the entries.
std::size_t IniDocument::Section::Lookup(std::string_view key) const {
    const std::size_t mask = slots.size() - 1;
    // A slot of 0 is empty and ends the search; the spare slots guarantee that one is reached.
    // Keys are compared in full, since different keys can share a slot.
    for (std::size_t slot = std::hash<std::string_view>{}(key) & mask; slots[slot] != 0; slot = (slot + 1) & mask)
        if (entries[slots[slot] - 1].key == key) return slots[slot] - 1;
    return entries.size();
}

// Probes in the same order as Lookup, which must stay so for added keys to be found.
void IniDocument::Section::Add(const Entry& entry) {
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(entry.key) & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask)
        if (entries[slots[slot] - 1].key == entry.key) return;
    entries.push_back(entry);
    slots[slot] = static_cast<std::uint32_t>(entries.size());  // its number + 1
}

// Logs form a stack per thread: each remembers the one before it and the destructor puts that one
// back. They must therefore end in reverse order, on the thread that made them.
IniLookupLog::IniLookupLog(std::string section) : section_(std::move(section)), outer_(lookupLog) {
    lookupLog = this;
}

IniLookupLog::~IniLookupLog() { lookupLog = outer_; }

void IniLookupLog::Note(std::string_view section, std::string_view key) {
    // Passed on before the section test, since the outer log may watch a different section.
    if (outer_) outer_->Note(section, key);
    if (!EqualsIgnoringAsciiCase(section, section_)) return;
    for (const std::string& known : keys_)
        if (known == key) return;
    keys_.emplace_back(key);
}

const IniDocument::Entry* IniDocument::FindEntry(std::string_view section, std::string_view key) const {
    // Noted before the search, so keys the document lacks are recorded too.
    if (lookupLog) lookupLog->Note(section, key);
    const auto s = sections_.find(LowerAscii(section));
    if (s == sections_.end()) return Missing();
    const Section& keys = s->second;
    const std::string lowerKey = LowerAscii(key);
    // The guess counts only if its key matches. After entry 4 is found, next is 5, and asking for
    // that key needs no hashing.
    std::size_t found = keys.next;
    if (found >= keys.entries.size() || keys.entries[found].key != lowerKey) {
        found = keys.Lookup(lowerKey);
        if (found == keys.entries.size()) return Missing();
    }
    // Written even though the lookup is const, so two threads must not look up keys in one
    // document at the same time.
    keys.next = found + 1;
    return &keys.entries[found];
}

const IniDocument::Entry* IniDocument::Missing() const {
    // The lines after the cut might have held it.
    if (!cutShort_.empty()) throw Exception(cutShort_);
    return nullptr;
}

IniDocument IniDocument::Load(const std::string& path) {
    FileProblem problem = FileProblem::kNone;
    // The reason for a failure is not looked at; every failed read gives the empty document.
    auto bytes = ReadFileBytes(path, kMaxIniFile, problem);
    return bytes ? FromFileBytes(std::move(*bytes), path) : IniDocument();
}

IniDocument IniDocument::FromFileBytes(std::string bytes, const std::string& path) {
    DecodedText decoded = DecodeToShiftJis(std::move(bytes));
    IniDocument doc = Parse(std::move(decoded.sjis));
    if (decoded.badLine != 0) doc.cutShort_ = messages::CannotHoldCharacter(path, decoded.badLine);
    return doc;
}

// Does not go through Missing: for a file cut short it counts the keys before the cut and raises
// nothing.
std::size_t IniDocument::KeyCount(std::string_view section) const {
    const auto s = sections_.find(LowerAscii(section));
    return s == sections_.end() ? 0 : s->second.entries.size();
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    // Called only for its exception; the null it returns is dropped.
    Missing();
    std::vector<std::pair<std::string, std::string>> entries;
    const auto s = sections_.find(LowerAscii(section));
    if (s == sections_.end()) return entries;
    for (const Entry& entry : s->second.entries) {
        // The key's own spelling is at the same place in the text as its lower case.
        const std::size_t at = static_cast<std::size_t>(entry.key.data() - lower_->data());
        entries.emplace_back(bytes_.substr(at, entry.key.size()), bytes_.substr(entry.offset, entry.length));
    }
    return entries;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const Entry* entry = FindEntry(section, key);
    if (!entry) return std::nullopt;
    return bytes_.substr(entry->offset, entry->length);
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key,
                                    const std::string& def) const {
    auto value = Find(section, key);
    // A key present with an empty value gives the empty text, not def. The default is held to the
    // same length limit as a stored value.
    return value ? std::move(*value) : def.substr(0, kMaxIniValue);
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t def) const {
    std::string value = ReadString(section, key, "");
    // "0x1F" becomes "$1F" and reads as 31. Text that does not parse, such as "12a" or 2147483648,
    // gives def.
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.replace(0, 2, "$");
    return TryParseInteger(value).value_or(def);
}

bool IniDocument::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // Any integer but 0 is true, so "-1" is; a word such as "true" is not an integer and gives
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          const std::string& def) {
    // The file is read and parsed again on each call; for many keys, keep one IniDocument.
    return IniDocument::Load(path).ReadString(section, key, def);
}

std::int32_t ReadIniInteger(const std::string& path, std::string_view section, std::string_view key,
                            std::int32_t def) {
    return IniDocument::Load(path).ReadInteger(section, key, def);
}

bool ReadIniBool(const std::string& path, std::string_view section, std::string_view key, bool def) {
    return IniDocument::Load(path).ReadBool(section, key, def);
}

void WriteIniInteger(const std::string& path, std::string_view section, std::string_view key,
                     std::int32_t value) {
    WriteIniValues(path, section, {{std::string(key), std::to_string(value)}});
}

void WriteIniBool(const std::string& path, std::string_view section, std::string_view key, bool value) {
    WriteIniValues(path, section, {{std::string(key), value ? "1" : "0"}});
}

void WriteIniValues(const std::string& path, std::string_view section, const IniValues& values) {
    std::string old;
    if (auto bytes = ReadFileBytes(path)) {
        old = std::move(*bytes);
    } else if (FileExists(path)) {
        // Present but unreadable: rewriting it from nothing would lose it.
        throw Exception(messages::CannotWrite(path));
    }
    // The keys and values are ASCII: edited in the file's own encoding, the
    // rest of the file keeps every byte.
    EditableText file = ToEditableText(old);
    // Each edit works on the result of the one before, so a key listed twice ends with its last
    // value.
    for (const auto& [key, value] : values) file.text = SetIniValue(file.text, section, key, value);
    if (!ReplaceFileBytes(path, FromEditableText(file))) throw Exception(messages::CannotWrite(path));
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string_view eol = DetectLineEnd(text);
    bool inSection = false, sectionSeen = false;
    std::size_t insertAt = std::string_view::npos;  // after the section's last non-blank line
    for (std::size_t at = 0; at < text.size();) {
        const IniLine line = ReadIniLine(text, at);
        at = line.next;
        if (line.kind == IniLine::kSection) {
            if (inSection) break;  // the first section of the name has ended
            inSection = !sectionSeen && EqualsIgnoringAsciiCase(line.name, section);
            if (inSection) {
                sectionSeen = true;
                // With no lines below the header, a new key goes directly under it.
                insertAt = line.end;
            }
        } else if (inSection && line.kind == IniLine::kKey && EqualsIgnoringAsciiCase(line.name, key)) {
            // Everything after "=" goes, including blanks and quotes, while the name keeps its
            // spelling: `Key = "old"` becomes `Key =new`.
            std::string out(text.substr(0, line.equals + 1));
            out += value;
            out += text.substr(line.end);
            return out;
        } else if (inSection && line.kind != IniLine::kBlank) {
            // Comments move this point but blank lines do not. Adding y=2 to section a of
            // "[a]\nx=1\n\n[b]" gives "[a]\nx=1\ny=2\n\n[b]".
            insertAt = line.end;
        }
    }
    std::string entry;
    if (!sectionSeen) {
        std::string out(text);
        // Without this, the new header would join an unfinished last line.
        if (!out.empty() && out.back() != '\r' && out.back() != '\n') out += eol;
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return out;
    }
    // Insert right after the line end of the section's last non-blank line.
    std::string out(text.substr(0, insertAt));
    out += eol;
    out.append(key).append("=").append(value);
    if (insertAt < text.size()) {
        out += text.substr(insertAt);  // starts with that line's own line end
    } else {
        out += eol;
    }
    return out;
}

}  // namespace scankeys
