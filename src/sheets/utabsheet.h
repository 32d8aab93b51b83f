#pragma once
// A sheet: one tab page built from a label data file, its labels filed into
// groups by group number. Its scan cursor is the scanner's (scan/scanner.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/services.h"
#include "ui/forms.h"

namespace scankeys {

class IniDocument;
class ULabel;

class UTabSheet : public ui::TabSheet {
public:
    using Groups = std::map<std::int32_t, std::vector<ULabel*>>;

    // An empty sheet that joins no page control.
    explicit UTabSheet(ui::Component* owner);
    // An empty sheet added as the last page of pageControl.
    UTabSheet(ui::Component* owner, ui::PageControl* pageControl);
    // Empties GroupMap, leaves the page control (which picks its next active
    // page), then destroys every label on the sheet, last created first.
    ~UTabSheet() override;

    // The labels, by ascending group number; each group in record order.
    // Holds references: the labels are the sheet's child controls.
    Groups GroupMap;
    // The scanner's name for this sheet, given when it first shows on a page
    // (0: not yet).
    std::int32_t ScanId = 0;
    std::int32_t LockFlags = 0;
    ui::Font SheetFont;
    ui::Color HiColor = 0;
    ui::Color NormalColor = 0;
    WindowHandle LaunchedWindow = 0;
    // "RepeatFire" of section "def", 0 or 1: whether a chosen label of this
    // sheet fires again on every press; absent, the setting decides.
    std::optional<bool> RepeatFire;
    // Likewise "FireOnChoose" (0 or 1), "ResumeAt" (0 to 2) and
    // "FirstItemWait" (0 to 100 ticks).
    std::optional<bool> FireOnChoose;
    std::optional<std::int32_t> ResumeAt, FirstItemWait;
    // "Prediction" of section "def": the language of its prediction labels,
    // "en" (the default) or "ja".
    bool PredictsKana = false;
    // "ImeOn" of section "def", 0 or 1: the IME turned off or on when the
    // sheet becomes the active page; absent, it stays as it is.
    std::optional<bool> ImeOn;
    // The values of the keys "group<N>" of section "speech": what the panel
    // says for group N. Keys of that section that name no label or group
    // are kept, as the file spells them, for scankeys-sheet check.
    std::map<std::int32_t, std::string> GroupNames;
    std::vector<std::string> StraySpeechKeys;
    // The label data file the sheet came from, and its stamp when it was
    // read ("" and nothing: a sheet the panel does not watch).
    std::string FilePath;
    std::optional<FileStamp> Stamp;

    // Destroys every label and forgets what the file set, keeping the page,
    // the locks and the launched window: the sheet is ready to load again.
    void Empty();

    // What the panel says when the group is highlighted: its name, or else
    // the captions of its first three labels joined by blanks.
    std::string GroupTextToSay(Groups::const_iterator group) const;
    // Group number index in scanning order (0 the first), which must exist.
    Groups::iterator GroupAt(std::int32_t index);

private:
    std::vector<Groups::iterator> groupOrder_;  // GroupMap's groups by index
};

// How many failure labels beyond the file's own records a label_num may ask
// for before it counts as a mistake.
constexpr std::size_t kSpareFailureLabels = 1000;

// Fills a new sheet from the label data file at path, its labels owned by
// owner and its file names joined to appDir. Returns the file's label_num,
// or 0 when the sheet is refused (its name is taken, or label_num is 0 or
// less); the caller destroys a refused sheet. Raises the component name
// errors, the record errors, the error of a character Shift_JIS cannot hold,
// and, at the first missing record, the error of a label_num that exceeds
// the keys of section "labels" by more than kSpareFailureLabels. A sheet
// whose load stopped keeps what it got, with its cursor on its first group
// if it has any; the label of the failing record stands outside GroupMap.
// Section "speech" is read last, once every record has loaded: "label<N>"
// gives record N its spoken text, "group<N>" names group N (N in decimal as
// the record and the group number are written).
std::int32_t LoadSheet(UTabSheet& sheet, const std::string& path, ui::Component& owner, const std::string& appDir);
// The same from the file's text, read already (IniDocument::FromFileBytes);
// path only names the file in errors.
std::int32_t LoadSheet(UTabSheet& sheet, const IniDocument& ini, const std::string& path, ui::Component& owner,
                       const std::string& appDir);

// Loads the file at path again into a sheet on a page, in place: the page,
// its locks and its launched window stay. Only a file that loads whole (no
// error, label_num above 0, a name no other page has) replaces what the
// sheet shows; otherwise the sheet is left as it was and false returned.
bool ReloadSheet(UTabSheet& sheet, const std::string& path, ui::Component& owner, const std::string& appDir);

// Whether another page of the sheet's page control has exactly this name.
bool SheetExists(const UTabSheet& sheet, const std::string& name);

}  // namespace scankeys
