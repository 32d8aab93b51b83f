/*
 * Holds one sheet for editing and writes it back while leaving untouched lines of its file as they
 * were. Open keeps the file's text in file_ and the parsed labels in state_; the editing methods
 * alter state_ alone, through Change, which records undo steps. FileBytes then merges state_ into
 * the kept text, using each label's origin to find the line it came from and opened_ to see what
 * differs. file_, opened_ and the origins therefore belong together and must stay as they were at
 * opening. Save and Problems both work on the merged bytes, so the check sees what a save would
 * write.
 */
#include "sheet_document.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"
#include "base/messages.h"
#include "base/text.h"
#include "sheet_check.h"
#include "sheets/command_codes.h"
#include "labels/ulabel.h"
#include "sheets/label_record.h"
#include "sheets/utabsheet.h"

namespace scankeys::edit {
namespace {

// Caption returns a reference, so a record too short for a caption needs a string that outlives
// the call.
const std::string kEmpty;

// The fields every record has: up to the kind.
constexpr std::size_t kFixedFields = kKindField + 1;

// A value as the INI read gives it back: it trims blanks and takes off one
// enclosing pair of the same quotation mark.
std::string IniValue(const std::string& value) {
    if (value.empty()) return value;
    const char first = value.front(), last = value.back();
    const bool trimmed = first == ' ' || first == '\t' || last == ' ' || last == '\t';
    // A value "a" that includes its quotation marks is written as ""a"", so that taking off one
    // pair gives it back. A lone quotation mark is no pair, hence the size check.
    const bool quoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
    return trimmed || quoted ? "\"" + value + "\"" : value;
}

// A record's fields as the value of its key.
// A record's fields as the value of its key.
std::string RecordValue(const std::vector<std::string>& fields) { return IniValue(JoinCommaText(fields)); }

// Lines may not end inside a value.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// N of a key "label<N>" (any letter case, N in decimal without leading
// zeros), as the panel asks for record N and its spoken text.
std::optional<std::int32_t> LabelKeyNumber(std::string_view key) {
    constexpr std::string_view prefix = "label";
    // At most nine digits are accepted, so the value stays at or below 999999999 and cannot
    // overflow 32 bits. At least one must follow the prefix, which makes front() below valid.
    if (key.size() <= prefix.size() || key.size() > prefix.size() + 9 ||
        !EqualsIgnoringAsciiCase(key.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.front() == '0' && digits.size() > 1) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The line end is held apart so that a line's content can be replaced while its own ending stays.
struct Line {
    std::string text, end;  // the line, in the file's editable form, and its line end
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    for (std::size_t at = 0; at < text.size();) {
        const IniLine line = ReadIniLine(text, at);
        lines.push_back({std::string(text.substr(line.begin, line.end - line.begin)),
                         std::string(text.substr(line.end, line.next - line.end))});
        at = line.next;
    }
    return lines;
}

// The first line end found is used for added lines, so they match the file; text without any gets
// CR LF.
std::string LineEndOf(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.end.empty()) return line.end;
    return "\r\n";
}

}  // namespace

const std::string& EditLabel::Caption() const { return fields.size() > kCaptionField ? fields[kCaptionField] : kEmpty; }

bool EditLabel::IsNumber(std::size_t field) const {
    return field < fields.size() && TryParseInteger(fields[field]).has_value();
}

// A missing field and one that is not a number both read as 0. The setters ask IsNumber as well,
// to tell such a field from a real 0.
std::int32_t EditLabel::Number(std::size_t field) const {
    return field < fields.size() ? TryParseInteger(fields[field]).value_or(0) : 0;
}

// Where the key data starts depends on the kind and, for a command, on its code. Each field from
// there on is cut to its low byte, so "-5" becomes 251; a label without key data gives an empty
// list.
std::vector<std::uint8_t> EditLabel::Keys() const {
    const auto from = KeyDataFieldOf(Kind(), CommandCode());
    if (!from) return {};
    std::vector<std::uint8_t> keys;
    for (std::size_t i = *from; i < fields.size(); ++i) keys.push_back(static_cast<std::uint8_t>(Number(i)));
    return keys;
}

std::vector<std::string> EditLabel::CommandExtras() const {
    if (Kind() != kCommandLabel || fields.size() <= kFirstExtraField) return {};
    return {fields.begin() + kFirstExtraField, fields.end()};
}

// No value means that the command has no such extra; an empty string means that it has one but the
// record ends before it.
std::optional<std::string> EditLabel::Extra(CommandExtra extra) const {
    const auto at = ExtraFieldOf(CommandCode(), extra);
    if (!at) return std::nullopt;
    return *at < fields.size() ? fields[*at] : std::string();
}

SheetDocument SheetDocument::New() {
    SheetDocument doc;
    // The text has to be in the form the encoding names, which is why the Shift_JIS caption is
    // converted to UTF-8 below.
    doc.file_.encoding = TextEncoding::kUtf8Bom;
    doc.file_.text = "[def]\r\nID=\r\nCaption=" + Cp932ToUtf8(SJIS_TEXT("新しいシート")) +
                     "\r\nlabel_num=0\r\n\r\n[labels]\r\n";
    return doc;
}

SheetDocument SheetDocument::Open(std::string bytes, const std::string& path) {
    SheetDocument doc;
    doc.path_ = path;
    // This has to come before the next statement, which moves the bytes away. That statement is
    // outside the try, so an exception from it reaches the caller and no document is made.
    doc.file_ = ToEditableText(bytes);
    const IniDocument ini = IniDocument::FromFileBytes(std::move(bytes), path);
    try {
        doc.labelNum_ = ini.ReadInteger("def", "label_num", 1);
        // Every record the panel would read; one it cannot load opens all the
        // same, for the problem list to tell.
        const std::size_t records = ini.KeyCount("labels");
        // The bound keeps a huge label_num from creating as many labels: with 12 records, at most
        // 12 + kSpareFailureLabels are made. A negative label_num makes none.
        const std::int64_t count = std::min<std::int64_t>(doc.labelNum_, records + kSpareFailureLabels);
        if (count < doc.labelNum_) doc.loadErrors_.push_back(messages::TooManyLabels(path, doc.labelNum_, records));
        const bool speech = ini.KeyCount("speech") > 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string key = "label" + std::to_string(i);
            const auto record = ini.Find("labels", key);
            EditLabel label;
            // A missing record is replaced by the failure record but still gets its number as
            // origin, so FileBytes can tell later whether it was edited.
            label.fields = SplitCommaText(record ? *record : std::string(kFailureRecord));
            label.origin = i;
            if (speech) label.speech = ini.ReadString("speech", key, "");
            doc.state_.labels.push_back(std::move(label));
        }
    } catch (const Exception& e) {
        // A character Shift_JIS cannot hold: the panel stops there too.
        doc.loadErrors_.push_back(e.Message());
    }
    // Starting from three equal states means that nothing counts as changed yet.
    doc.opened_ = doc.saved_ = doc.state_;
    return doc;
}

// Edits are searched from the newest back, since SetSheetKey appends and an earlier value of the
// same key may still be in the list. Without an edit the value comes from the opened text, and
// text that cannot be decoded gives no value.
std::optional<std::string> SheetDocument::SheetKey(const std::string& key) const {
    for (auto it = state_.sheetKeys.rbegin(); it != state_.sheetKeys.rend(); ++it)
        if (EqualsIgnoringAsciiCase(it->first, key)) return it->second;
    try {
        DecodedText decoded = DecodeToShiftJis(FromEditableText(file_));
        return IniDocument::Parse(std::move(decoded.sjis)).Find("def", key);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Runs an edit on state_ and keeps the whole earlier state as one undo step. An edit that ends
// with an equal state adds no step and leaves the redo list alone. Callers put a loop over several
// labels inside one call, so that a single Undo takes all of it back.
template <typename Edit>
void SheetDocument::Change(Edit edit) {
    State before = state_;
    edit();
    if (state_ == before) return;
    undo_.push_back(std::move(before));
    redo_.clear();
}

// An index out of range throws std::out_of_range; a negative one does too, because the cast makes
// it very large.
EditLabel& SheetDocument::At(int label) { return state_.labels.at(static_cast<std::size_t>(label)); }

namespace {

// The setters write to fields by index, so a short record has to be filled up first. Fields
// already there are kept.
void EnsureFixedFields(EditLabel& label) {
    if (label.fields.size() < kFixedFields) label.fields.resize(kFixedFields, "0");
}

// Compares with the bounds as they read now and rewrites a field if its number differs or its text
// is not a number. FileBytes compares field texts, so a needless respelling would rewrite the
// record's line.
void PutBounds(EditLabel& label, const ui::Rect& r) {
    EnsureFixedFields(label);
    const ui::Rect now = label.Bounds();
    // Fields that keep their value keep their spelling.
    auto put = [&](std::size_t field, int was, int value) {
        if (was != value || !label.IsNumber(field)) label.fields[field] = std::to_string(value);
    };
    put(kLeftField, now.left, r.left);
    put(kTopField, now.top, r.top);
    put(kWidthField, now.width, r.width);
    put(kHeightField, now.height, r.height);
}

// Rounds to the nearest multiple, halves away from zero: with a grid of 10, 14 gives 10, 15 gives
// 20 and -15 gives -20. A grid of 1 or less changes nothing, which also avoids dividing by 0.
int Snap(int value, int grid) {
    if (grid <= 1) return value;
    return static_cast<int>(std::lround(static_cast<double>(value) / grid)) * grid;
}

}  // namespace

void SheetDocument::Move(const std::vector<int>& labels, int dx, int dy) {
    Change([&] {
        for (int i : labels) {
            ui::Rect r = At(i).Bounds();
            r.left += dx;
            r.top += dy;
            PutBounds(At(i), r);
        }
    });
}

void SheetDocument::SetBounds(int label, const ui::Rect& bounds) {
    Change([&] { PutBounds(At(label), bounds); });
}

void SheetDocument::SnapToGrid(const std::vector<int>& labels, int grid) {
    Change([&] {
        for (int i : labels) {
            const ui::Rect r = At(i).Bounds();
            // Both edges are snapped and the size follows from them. With a grid of 10, left 13
            // and width 24 become left 10 and width 30, as the right edge goes from 37 to 40. Left
            // 11 and width 3 would shrink to nothing, so the size is held to at least one grid
            // step.
            const int left = Snap(r.left, grid), top = Snap(r.top, grid);
            PutBounds(At(i), {left, top, std::max(grid, Snap(r.Right(), grid) - left),
                              std::max(grid, Snap(r.Bottom(), grid) - top)});
        }
    });
}

void SheetDocument::AlignTo(const std::vector<int>& labels, Align how) {
    if (labels.size() < 2) return;
    Change([&] {
        // The first label of the list is the one the others are aligned to, so the order of the
        // selection matters.
        const ui::Rect to = At(labels.front()).Bounds();
        for (int i : labels) {
            ui::Rect r = At(i).Bounds();
            switch (how) {
                case Align::kLeft: r.left = to.left; break;
                case Align::kRight: r.left = to.Right() - r.width; break;
                case Align::kTop: r.top = to.top; break;
                case Align::kBottom: r.top = to.Bottom() - r.height; break;
                case Align::kCenterH: r.left = to.left + (to.width - r.width) / 2; break;
                case Align::kCenterV: r.top = to.top + (to.height - r.height) / 2; break;
            }
            PutBounds(At(i), r);
        }
    });
}

// Evens out the gaps between labels along one axis, in order of position and not of selection.
// With fewer than three there is no inner label to move. For widths of 10 at 0, 13 and 41, the
// span is 51 and the free space 21, which makes gaps of 11 and 10 and puts the labels at 0, 21 and
// 41.
void SheetDocument::Space(const std::vector<int>& labels, Axis axis) {
    if (labels.size() < 3) return;
    const bool h = axis == Axis::kHorizontal;
    std::vector<int> order = labels;
    auto start = [&](int i) { return h ? At(i).Bounds().left : At(i).Bounds().top; };
    auto length = [&](int i) { return h ? At(i).Bounds().width : At(i).Bounds().height; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return start(a) < start(b); });
    int total = 0;
    for (int i : order) total += length(i);
    // The span is measured before the edit starts, because the loop below changes the positions it
    // is taken from.
    const int first = start(order.front()), end = start(order.back()) + length(order.back());
    const int gaps = static_cast<int>(order.size()) - 1;
    const int free = end - first - total;
    Change([&] {
        int at = first;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int i = order[k];
            ui::Rect r = At(i).Bounds();
            (h ? r.left : r.top) = at;
            PutBounds(At(i), r);
            // Spread the remainder over the first gaps.
            const int gap = free / gaps + (static_cast<int>(k) < free % gaps ? 1 : 0);
            at += (h ? r.width : r.height) + gap;
        }
    });
}

std::vector<EditLabel> SheetDocument::Copy(const std::vector<int>& labels) const {
    std::vector<EditLabel> copies;
    for (int i : labels) {
        EditLabel copy = state_.labels.at(static_cast<std::size_t>(i));
        // The original keeps its claim to the line in the file; a copy with the same origin would
        // compete for it in FileBytes.
        copy.origin = -1;
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::vector<int> SheetDocument::Paste(const std::vector<EditLabel>& copies, int dx, int dy) {
    std::vector<int> added;
    Change([&] {
        // Taking each copy by value leaves the caller's list unchanged, so it can be pasted again.
        for (EditLabel copy : copies) {
            copy.origin = -1;
            ui::Rect r = copy.Bounds();
            r.left += dx;
            r.top += dy;
            PutBounds(copy, r);
            added.push_back(static_cast<int>(state_.labels.size()));
            state_.labels.push_back(std::move(copy));
        }
    });
    return added;
}

std::vector<int> SheetDocument::Duplicate(const std::vector<int>& labels, int dx, int dy) {
    return Paste(Copy(labels), dx, dy);
}

// Erasing from the highest index down keeps the remaining indexes right: for 1 and 3, label 3 goes
// first and 1 still names the same label. Duplicates are removed beforehand, or a second erase
// would hit the neighbour that moved up. Indexes out of range are ignored.
void SheetDocument::Delete(std::vector<int> labels) {
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    Change([&] {
        for (auto it = labels.rbegin(); it != labels.rend(); ++it)
            if (*it >= 0 && static_cast<std::size_t>(*it) < state_.labels.size())
                state_.labels.erase(state_.labels.begin() + *it);
    });
}

int SheetDocument::AddLabel(const ui::Rect& bounds, const std::string& caption, std::int32_t group) {
    Change([&] {
        LabelRecord record;
        record.caption = RecordText::FromShiftJis(OneLine(caption));
        record.group = group;
        record.left = bounds.left;
        record.top = bounds.top;
        record.width = bounds.width;
        record.height = bounds.height;
        // The new label starts as a keys label, and SetKeys, SetKind or SetCommand can alter it
        // afterwards.
        record.kind = kKeysLabel;
        EditLabel label;
        label.fields = LabelRecordFields(record);
        state_.labels.push_back(std::move(label));
    });
    return static_cast<int>(state_.labels.size()) - 1;
}

void SheetDocument::SetCaption(int label, const std::string& caption) {
    Change([&] {
        EnsureFixedFields(At(label));
        At(label).fields[kCaptionField] = OneLine(caption);
    });
}

void SheetDocument::SetGroup(int label, std::int32_t group) {
    Change([&] {
        EnsureFixedFields(At(label));
        if (At(label).Group() != group || !At(label).IsNumber(kGroupField))
            At(label).fields[kGroupField] = std::to_string(group);
    });
}

void SheetDocument::SetFontSize(int label, std::int32_t size) {
    Change([&] {
        EnsureFixedFields(At(label));
        if (At(label).FontSize() != size || !At(label).IsNumber(kFontSizeField))
            At(label).fields[kFontSizeField] = std::to_string(size);
    });
}

// Fields after the kind mean something else for another kind, so they are dropped when it changes.
// A command label gets CmdNone to have a code to read. Setting the kind it already has returns
// early and keeps those fields.
void SheetDocument::SetKind(int label, std::int32_t kind) {
    Change([&] {
        EditLabel& l = At(label);
        EnsureFixedFields(l);
        if (l.Kind() == kind && l.IsNumber(kKindField)) return;
        l.fields.resize(kFixedFields);
        l.fields[kKindField] = std::to_string(kind);
        if (kind == kCommandLabel) l.fields.push_back(std::to_string(CmdNone));
    });
}

void SheetDocument::SetKeys(int label, const std::vector<std::uint8_t>& keys) {
    Change([&] {
        EditLabel& l = At(label);
        EnsureFixedFields(l);
        // Empty keys equal what a label without key data returns, so clearing such a label does
        // not turn it into a keys label.
        if (l.Keys() == keys) return;
        // A label of a kind that holds no keys becomes a keys label; a command stays one.
        if (l.Kind() != kCommandLabel && !KeyDataFieldOf(l.Kind(), CmdNone))
            l.fields[kKindField] = std::to_string(kKeysLabel);
        // The start is looked up after the kind may have changed above, since it depends on the
        // kind.
        const auto from = KeyDataFieldOf(l.Kind(), l.CommandCode());
        if (!from) return;  // the command types no keys
        // This cuts off the old keys, or fills a record that is too short with empty fields up to
        // where the keys begin.
        l.fields.resize(*from);
        for (const std::uint8_t key : keys) l.fields.push_back(KeyDataText(key));
    });
}

void SheetDocument::SetCommand(int label, std::int32_t code, const std::vector<std::string>& extras) {
    Change([&] {
        EditLabel& l = At(label);
        EnsureFixedFields(l);
        if (l.Kind() == kCommandLabel && l.CommandCode() == code && l.CommandExtras() == extras) return;
        // After the resize the next field pushed has the index kCommandCodeField, so the code has
        // to go in before the extras.
        l.fields.resize(kCommandCodeField);
        l.fields[kKindField] = std::to_string(kCommandLabel);
        l.fields.push_back(std::to_string(code));
        for (const std::string& extra : extras) l.fields.push_back(OneLine(extra));
    });
}

void SheetDocument::SetSpeech(int label, const std::string& text) {
    Change([&] { At(label).speech = OneLine(text); });
}

void SheetDocument::SetSheetKey(const std::string& key, const std::string& value) {
    // A key that is absent has no value and so differs from an empty string; setting it to "" is
    // still recorded as an edit.
    if (SheetKey(key) == value) return;
    Change([&] { state_.sheetKeys.emplace_back(key, OneLine(value)); });
}

void SheetDocument::Undo() {
    if (undo_.empty()) return;
    // The present state goes to the other list before it is replaced, so Redo can bring it back;
    // Redo mirrors this.
    redo_.push_back(std::move(state_));
    state_ = std::move(undo_.back());
    undo_.pop_back();
}

void SheetDocument::Redo() {
    if (redo_.empty()) return;
    undo_.push_back(std::move(state_));
    state_ = std::move(redo_.back());
    redo_.pop_back();
}

// Builds the file in three steps: copy the opened lines, renaming, replacing or dropping those of
// labels; insert lines for records and speech that have none; set label_num and the edited sheet
// keys. Without any edit the opened text goes through as it is.
std::string SheetDocument::FileBytes() const {
    // Texts go into the file in its own form: Shift_JIS or UTF-8 (which a
    // UTF-16 file is edited as).
    const bool sjis = file_.encoding == TextEncoding::kShiftJis;
    auto inFile = [sjis](const std::string& text) { return sjis ? text : Cp932ToUtf8(text); };

    const std::vector<Line> lines = SplitLines(file_.text);
    const std::string eol = LineEndOf(lines);
    const std::vector<EditLabel>& labels = state_.labels;
    const auto newCount = static_cast<std::int32_t>(labels.size());
    // Labels that are all as opened keep both their sections as they are.
    const bool labelsAsOpened = labels == opened_.labels;
    // Maps a label's number at opening to its index now. After label1 of three is deleted it holds
    // 0 to 0 and 2 to 1, so the line of label1 is dropped and label2 is renamed label1.
    std::map<int, int> indexOf;  // by origin
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].origin >= 0) indexOf[labels[i].origin] = static_cast<int>(i);
    const auto openedCount = static_cast<std::int32_t>(opened_.labels.size());

    std::vector<Line> out;
    // Where new lines of each section go: after its last line that is not blank.
    std::optional<std::size_t> labelsEnd, speechEnd;
    std::set<std::string> seenSections;
    std::string section;  // lower case; "" outside a first section of its name
    std::set<std::string> seenKeys;
    std::set<int> speechWritten;
    std::set<int> slotted;  // origins whose record has its line

    auto keyLine = [&](const Line& line, const IniLine& key, const std::string& name, const std::string* value) {
        // The key renamed and, when given, the value replaced; blanks kept.
        const std::size_t nameAt = static_cast<std::size_t>(key.name.data() - line.text.data());
        std::string text = line.text.substr(0, nameAt) + name;
        if (value) {
            text += line.text.substr(nameAt + key.name.size(), key.valueBegin - nameAt - key.name.size());
            text += *value;
            text += line.text.substr(key.valueEnd);
        } else {
            text += line.text.substr(nameAt + key.name.size());
        }
        return Line{text, line.end};
    };

    for (const Line& line : lines) {
        const IniLine parsed = ReadIniLine(line.text, 0);
        if (parsed.kind == IniLine::kSection) {
            const std::string name = LowerAscii(parsed.name);
            // A later section with a name already seen gets "", so its lines are copied without
            // being taken for records.
            section = seenSections.insert(name).second ? name : "";
            seenKeys.clear();
        }
        const bool labelsSection = section == "labels", speechSection = section == "speech";
        if (parsed.kind == IniLine::kKey && (labelsSection || speechSection) && !labelsAsOpened) {
            const auto n = LabelKeyNumber(parsed.name);
            // The first key of a name is the one matched to a label; a repetition falls through to
            // the check further down.
            const bool first = seenKeys.insert(LowerAscii(parsed.name)).second;
            if (n && first && *n < openedCount) {
                const auto it = indexOf.find(*n);
                // This drops the spoken text of a deleted label as well as its record, since lines
                // of both sections pass here.
                if (it == indexOf.end()) continue;  // deleted
                const EditLabel& now = labels[static_cast<std::size_t>(it->second)];
                const EditLabel& was = opened_.labels[static_cast<std::size_t>(*n)];
                const std::string name = "label" + std::to_string(it->second);
                if (labelsSection) {
                    slotted.insert(*n);
                    if (now.fields == was.fields) {
                        // An unchanged record keeps its value as spelled in the file, and at most
                        // its key gets a new number.
                        out.push_back(it->second == *n ? line : keyLine(line, parsed, name, nullptr));
                    } else {
                        const std::string value = inFile(RecordValue(now.fields));
                        out.push_back(keyLine(line, parsed, name, &value));
                    }
                    labelsEnd = out.size();
                } else {
                    speechWritten.insert(it->second);
                    // A spoken text that was cleared loses its line; one that was empty from the
                    // start keeps it.
                    if (now.speech.empty() && now.speech != was.speech) continue;
                    if (now.speech == was.speech) {
                        out.push_back(it->second == *n ? line : keyLine(line, parsed, name, nullptr));
                    } else {
                        const std::string value = inFile(IniValue(now.speech));
                        out.push_back(keyLine(line, parsed, name, &value));
                    }
                    speechEnd = out.size();
                }
                continue;
            }
            // Another key of the same name would stand in the way of a
            // renumbered record.
            if (n && *n < std::max(newCount, openedCount)) continue;
        }
        out.push_back(line);
        if (parsed.kind != IniLine::kBlank) {
            if (labelsSection) labelsEnd = out.size();
            if (speechSection) speechEnd = out.size();
        }
    }

    if (!labelsAsOpened) {
        // Records that no line holds yet: new labels, and labels that stood
        // for a missing record; spoken texts likewise.
        std::vector<Line> records, speeches;
        // An origin equal to i comes from Open, so opened_.labels[i] exists when it is read. If a
        // missing record moves from 2 to 1 because a label before it was deleted, it no longer
        // counts as missing and is written out under its new number.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const EditLabel& label = labels[i];
            const std::string name = "label" + std::to_string(i);
            // A label that stood for a missing record and is still that
            // record, under its own number, is still best left missing.
            const bool asMissing = label.origin == static_cast<int>(i) &&
                                   label.fields == opened_.labels[i].fields;
            const bool hasLine = slotted.count(label.origin) || asMissing;
            if (!hasLine) records.push_back({name + "=" + inFile(RecordValue(label.fields)), eol});
            if (!label.speech.empty() && !speechWritten.count(static_cast<int>(i)))
                speeches.push_back({name + "=" + inFile(IniValue(label.speech)), eol});
        }
        auto insert = [&](std::optional<std::size_t>& end, const char* name, std::vector<Line>& added,
                          std::optional<std::size_t>* other) {
            if (added.empty()) return;
            // Without the section, its header is added at the end of the file, after a blank line
            // if the last line has text.
            if (!end) {
                if (!out.empty() && out.back().end.empty()) out.back().end = eol;
                if (!out.empty() && !out.back().text.empty()) out.push_back({"", eol});
                out.push_back({std::string("[") + name + "]", eol});
                end = out.size();
            }
            // The last line of a file may lack a line end, and the first added line would
            // otherwise run on from it.
            if (*end > 0 && out[*end - 1].end.empty()) out[*end - 1].end = eol;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(*end), added.begin(), added.end());
            // Lines inserted before the other section's position push it down, so it is moved by
            // the same number.
            if (other && *other && **other >= *end) **other += added.size();
            *end += added.size();
        };
        // Labels go first and pass speechEnd along to be corrected; after the second insertion
        // neither position is used again.
        insert(labelsEnd, "labels", records, &speechEnd);
        insert(speechEnd, "speech", speeches, nullptr);
    }

    EditableText file = file_;
    file.text.clear();
    for (const Line& line : out) file.text += line.text + line.end;
    // label_num is compared with the number read at opening and left alone if the count still
    // matches it.
    if (!labelsAsOpened && newCount != labelNum_) file.text = SetIniValue(file.text, "def", "label_num", std::to_string(newCount));
    // Edits are applied in the order they were made, so the last one for a key stands, as in
    // SheetKey.
    for (const auto& [key, value] : state_.sheetKeys)
        file.text = SetIniValue(file.text, "def", key, inFile(IniValue(value)));
    return FromEditableText(file);
}

void SheetDocument::Save(const std::string& path) {
    const std::string bytes = FileBytes();
    // A failed write throws before path_ and saved_ are set, so the document still counts as
    // unsaved under its old path.
    if (!ReplaceFileBytes(path, bytes)) throw Exception(messages::CannotWrite(path));
    path_ = path;
    saved_ = state_;
}

// Gathers the load errors, the findings of the sheet check and the layout faults into one list. A
// label of -1 marks a problem of the whole sheet. Messages written here are UTF-8 and go through
// add to become Shift_JIS, while loadErrors_ and report.error are passed on unconverted.
std::vector<Problem> SheetDocument::Problems(const std::string& appDir, const ui::Rect& panel) const {
    std::vector<Problem> problems;
    for (const std::string& error : loadErrors_) problems.push_back({-1, error});
    const tool::SheetReport report = tool::CheckSheetBytes(FileBytes(), path_.empty() ? "new.ini" : path_, appDir);
    auto add = [&](int label, const std::string& utf8) { problems.push_back({label, Utf8ToCp932(utf8)}); };
    if (report.status == "refused") {
        // A refused sheet is explained in one of two ways: no labels if the count is zero or less,
        // otherwise an ID shared with another sheet.
        add(-1, report.labelNum <= 0 ? "ラベルがひとつもありません: パネルはこのシートを読み込みません"
                                     : "ID が同じシートがほかにあります: パネルはこのシートを読み込みません");
    }
    if (report.error) problems.push_back({report.errorLabel.value_or(-1), *report.error});
    for (const std::string& value : report.cutValues)
        add(-1, Cp932ToUtf8(value) + " が " + std::to_string(kMaxIniValue) + " バイトを超えています: パネルは先頭だけを読みます");
    for (const std::string& key : report.straySpeechKeys)
        add(-1, "[speech] の " + Cp932ToUtf8(key) + " はどのラベルにもグループにも当たりません");
    for (const int index : report.emptyTexts) add(index, "入力または読み上げる文字がありません");
    for (const std::string& key : report.failureLabels) {
        const auto n = LabelKeyNumber(key);
        add(n ? *n : -1, key + " がファイルにありません: パネルは「読み込み失敗」(Alt を送る) を出します");
    }
    const auto& labels = state_.labels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ui::Rect r = labels[i].Bounds();
        // Starting at i + 1 reports a pair once, under the lower index, with the other label named
        // in the message. A label that overlaps two later ones gets two entries.
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (r.Intersects(labels[j].Bounds())) add(static_cast<int>(i), "label" + std::to_string(j) + " と重なっています");
        if (r.left < panel.left || r.top < panel.top || r.Right() > panel.Right() || r.Bottom() > panel.Bottom())
            add(static_cast<int>(i), "パネルからはみ出しています");
    }
    return problems;
}

}  // namespace scankeys::edit
