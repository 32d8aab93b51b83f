#pragma once
// A label data file open for editing: its labels and the sheet's own keys as
// values that edits change and undo takes back, and the file made again from
// them with every byte that no edit touched kept as it was.
//
// Texts here are Shift_JIS, the program's own; the file may be in any
// encoding the panel reads and is saved in the one it came in.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "sheets/label_record.h"
#include "ui/graphics.h"

namespace scankeys::edit {

// One label: its record as split into fields, its spoken text and the record
// it was opened from.
struct EditLabel {
    std::vector<std::string> fields;
    std::string speech;  // the value of "label<N>" in section "speech"; "" for none
    int origin = -1;     // its record's number in the opened file; -1 for a new label

    // What the record says; a field that is missing or not a number reads as 0.
    const std::string& Caption() const;
    std::int32_t Number(std::size_t field) const;
    bool IsNumber(std::size_t field) const;
    std::int32_t Group() const { return Number(kGroupField); }
    ui::Rect Bounds() const {
        return {Number(kLeftField), Number(kTopField), Number(kWidthField), Number(kHeightField)};
    }
    std::int32_t FontSize() const { return Number(kFontSizeField); }
    std::int32_t Kind() const { return Number(kKindField); }
    std::int32_t CommandCode() const { return Kind() == kCommandLabel ? Number(kCommandCodeField) : CmdNone; }
    // The key data of a keys or mouse label, or of a command that types
    // keys: each value's low 8 bits, as the panel stores them.
    std::vector<std::uint8_t> Keys() const;
    // The fields after a command label's code: command line, sheet file, text.
    std::vector<std::string> CommandExtras() const;
    // The field of the extra when the label's command has it ("" when the
    // record stops short of it); nothing when it has none.
    std::optional<std::string> Extra(CommandExtra extra) const;

    bool operator==(const EditLabel&) const = default;
};

enum class Align { kLeft, kRight, kTop, kBottom, kCenterH, kCenterV };
enum class Axis { kHorizontal, kVertical };

// Something the panel would make of the sheet otherwise than meant.
struct Problem {
    int label = -1;    // the label it concerns, or -1 for the sheet
    std::string text;  // Japanese, Shift_JIS
};

class SheetDocument {
public:
    // A new sheet, saved as UTF-8 with a byte order mark.
    static SheetDocument New();
    // The file's bytes in any encoding the panel reads; path names it in
    // messages. What cannot be loaded is in LoadErrors; the rest is open.
    static SheetDocument Open(std::string bytes, const std::string& path);

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    TextEncoding Encoding() const { return file_.encoding; }
    const std::vector<std::string>& LoadErrors() const { return loadErrors_; }

    const std::vector<EditLabel>& Labels() const { return state_.labels; }
    const EditLabel& Label(std::size_t i) const { return state_.labels.at(i); }
    // A key of section "def" as it is now, or nothing when the file lacks it.
    std::optional<std::string> SheetKey(const std::string& key) const;

    // Edits. Each that changes something is one step of undo; labels are
    // given by their indexes, which Delete and Paste renumber.
    void Move(const std::vector<int>& labels, int dx, int dy);
    void SetBounds(int label, const ui::Rect& bounds);
    // Left, top, width and height to the nearest multiple of grid.
    void SnapToGrid(const std::vector<int>& labels, int grid = 4);
    // To the first label's edge or centre.
    void AlignTo(const std::vector<int>& labels, Align how);
    // Equal gaps between the labels, the outermost two staying where they are.
    void Space(const std::vector<int>& labels, Axis axis);
    // Copies are new labels; Paste adds them at the end, moved by (dx, dy),
    // and returns their indexes.
    std::vector<EditLabel> Copy(const std::vector<int>& labels) const;
    std::vector<int> Paste(const std::vector<EditLabel>& copies, int dx, int dy);
    std::vector<int> Duplicate(const std::vector<int>& labels, int dx, int dy);
    void Delete(std::vector<int> labels);
    // A keys label with no keys yet, in group `group`; returns its index.
    int AddLabel(const ui::Rect& bounds, const std::string& caption, std::int32_t group);
    void SetCaption(int label, const std::string& caption);
    void SetGroup(int label, std::int32_t group);
    void SetFontSize(int label, std::int32_t size);
    // Kind 0 (mouse), 1 (keys) or 2 (command): what the label did is
    // emptied unless the kind stays.
    void SetKind(int label, std::int32_t kind);
    // Keys of a keys label, a mouse label's action code and moves, or the
    // keys a command types (CmdShiftKeys ...).
    void SetKeys(int label, const std::vector<std::uint8_t>& keys);
    // Makes the label a command label.
    void SetCommand(int label, std::int32_t code, const std::vector<std::string>& extras);
    void SetSpeech(int label, const std::string& text);
    void SetSheetKey(const std::string& key, const std::string& value);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();
    // Whether the sheet differs from the file as last opened or saved.
    bool IsModified() const { return !(state_ == saved_); }

    // The file as it is now, in its own encoding.
    std::string FileBytes() const;
    // Replaces the file at path in one go, or leaves it as it was and raises
    // Exception saying why. The document then counts as saved.
    void Save(const std::string& path);

    // What the sheet tool's check finds in the file as it is now, then labels
    // that overlap and labels that do not fit within panel. appDir: the
    // folder the sheet's file names are in.
    std::vector<Problem> Problems(const std::string& appDir, const ui::Rect& panel) const;

private:
    struct State {
        std::vector<EditLabel> labels;
        std::vector<std::pair<std::string, std::string>> sheetKeys;  // edited keys of "def", last wins
        bool operator==(const State&) const = default;
    };
    template <typename Edit>
    void Change(Edit edit);
    EditLabel& At(int label);

    EditableText file_;
    std::string path_;
    std::int32_t labelNum_ = 0;  // label_num as the file says
    std::vector<std::string> loadErrors_;
    State opened_;  // as the file was opened, for what Save keeps
    State state_, saved_;
    std::vector<State> undo_, redo_;
};

}  // namespace scankeys::edit
