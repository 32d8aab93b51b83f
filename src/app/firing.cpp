// The panel's side of firing: the firing core (panel/firing.h) decides what a
// label does, and this carries it out on the desktop, the pages and the
// status panel, then follows what it left.
#include "app/main_window.h"
#include "app/main_window_sheets.h"
#include "base/ini_file.h"
#include "commands/launcher.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "sheets/label_record.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"

namespace scankeys {

// The label goes along with its action because Command fires the label object itself.
void TForm1::Fire(ULabel& label) { FireThroughCore(ActionOf(label), &label); }

// A null label is allowed: the action still runs, but a Command then does nothing. The label is
// not used again after FireAction, since firing may have deleted it with its sheet.
void TForm1::FireThroughCore(const LabelAction& action, ULabel* label) {
    if (onFiring) onFiring();
    PanelFiring effects(*this, label);
    FireAction(action, firing, effects);  // may close the sheet, or the whole window
    // Asked of the application and not of a member, because the form may already be closing. This
    // check has to come before any of the form's own state is used.
    const ui::Application* app = ui::Application::Instance();
    if (app && app->Terminated()) return;
    // The pages as the firing left them, with the IME as the active one says;
    // then what was written shown.
    SyncScannerPages();
    if (prediction.InUse()) {
        prediction.Learn(firing.words);
        ShowPredictions();
    }
    // Wrote and WroteText only collect what was written; showing it here means one update per
    // firing, however many keys it sent.
    if (messageInUse_) ShowMessage();
}

// Returns nothing when the dialog is not accepted, so a caller can tell that from a chosen name.
std::optional<std::string> TForm1::ChooseFile(FileChoice choice) {
    ui::OpenDialog& dialog = choice == FileChoice::kSheet ? *OpenDialog1 : *OpenDialog2;
    if (!ExecuteInFront(services, dialog, [this](ui::OpenDialog& shown) { return ExecuteDialog(shown); }))
        return std::nullopt;
    return dialog.fileName;
}

// The setting changes even when there is no TouchLabel to show it.
void TForm1::ToggleKeyTouch() {
    settings.TouchOn = !settings.TouchOn;
    if (TouchLabel) TouchLabel->SetVisible(settings.TouchOn);
}

bool TForm1::PanelFiring::SendKeys(const std::vector<std::uint8_t>& keys, std::int32_t modifiers) {
    // Qualified, since the member of the same name would otherwise hide the free function.
    scankeys::SendKeys(form_.services, keys, modifiers);
    return true;
}

bool TForm1::PanelFiring::TypeText(std::string_view cp932) {
    form_.services.TypeText(std::string(cp932));
    return true;
}

bool TForm1::PanelFiring::Mouse(const std::vector<std::uint8_t>& data) {
    DoMouseAction(form_.services, data);
    return true;
}

bool TForm1::PanelFiring::Command(const LabelAction&) {
    if (!label_) return true;
    // The lock flags come from the sheet the label sits on, or from the firing state if its parent
    // is not a UTabSheet.
    const UTabSheet* sheet = dynamic_cast<const UTabSheet*>(label_->Parent());
    label_->FireLabel(form_.services, sheet ? sheet->LockFlags : form_.firing.LockFlags, form_);
    // Forgotten once fired, so a second Command in the same firing does nothing and still returns
    // true.
    label_ = nullptr;
    return true;
}

bool TForm1::PanelFiring::Wrote(const KeyStep& step) {
    if (form_.messageInUse_) form_.message_.Key(step);
    return true;
}

bool TForm1::PanelFiring::WroteText(std::u32string_view text) {
    if (form_.messageInUse_) form_.message_.Append(text);
    return true;
}

std::int32_t TForm1::PanelFiring::PageCount() { return form_.PageControl1->PageCount(); }

std::int32_t TForm1::PanelFiring::ActivePage() {
    return form_.PageControl1->IndexOf(form_.PageControl1->ActivePage());
}

std::string TForm1::PanelFiring::PageName(std::int32_t page) { return form_.PageControl1->Page(page)->Name(); }

void TForm1::PanelFiring::SetActivePage(std::int32_t page) {
    form_.PageControl1->SetActivePage(form_.PageControl1->Page(page));
}

void TForm1::PanelFiring::ReturnToGroupScan() { form_.ReturnToGroupScan(); }

// Reads the name from the file alone, without making a page for it.
std::optional<std::string> TForm1::PanelFiring::SheetNameOf(const std::string& file) {
    return SheetName(IniDocument::Load(file));
}

bool TForm1::PanelFiring::AddSheet(const std::string& file) {
    // The page has to exist before loading, as the loader fills it. If no label was loaded it is
    // deleted again, so a failed load leaves no empty page behind.
    auto* sheet = new UTabSheet(&form_, form_.PageControl1);
    if (LoadWatchedSheet(form_, *sheet, file) == 0) {
        delete sheet;
        return false;
    }
    BindCommands(*sheet, form_);
    // LocksChanged reaches only the pages there at the time, so a new sheet must be given the
    // current locks here.
    sheet->LockFlags = form_.firing.LockFlags;
    return true;
}

bool TForm1::PanelFiring::ClosePage(std::int32_t page) {
    delete form_.PageControl1->Page(page);
    return true;
}

// Each indicator shows its own bit: with LockShift and LockAlt set, those two are visible and the
// Ctrl one is hidden. An indicator may be null. Each sheet also keeps a copy of the flags, which
// Command reads when it fires a label, so both must be updated together.
void TForm1::PanelFiring::LocksChanged(std::int32_t locks) {
    const std::pair<std::int32_t, ULabel*> indicators[] = {
        {LockShift, form_.ShiftLockLabel}, {LockCtrl, form_.CtrlLockLabel}, {LockAlt, form_.AltLockLabel}};
    for (const auto& [bit, indicator] : indicators)
        if (indicator) indicator->SetVisible((locks & bit) != 0);
    ui::PageControl& pages = *form_.PageControl1;
    for (int i = 0; i < pages.PageCount(); ++i)
        if (auto* sheet = dynamic_cast<UTabSheet*>(pages.Page(i))) sheet->LockFlags = locks;
}

void TForm1::PanelFiring::Pause() { form_.PauseScanning(); }

void TForm1::PanelFiring::Bell() { form_.RingBell(); }

// Null means there is no dictionary for this kind of text, which differs from an empty list. The
// result points into the form, so it outlives this object but is overwritten by the next call that
// finds a dictionary.
const std::vector<Prediction>* TForm1::PanelFiring::Offered(bool kana, const WordTracker& words) {
    if (!form_.prediction.HasDictionary(kana)) return nullptr;
    form_.offered_ = form_.prediction.Offered(kana, words, form_.firing.ime);
    return &form_.offered_;
}

// Asking also stores the answer, so each change is reported once: with window 5 remembered, seeing
// 5, 7, 7 gives false, true, false. A second call in a row would therefore miss the change.
bool TForm1::PanelFiring::ForegroundChanged() {
    const WindowHandle now = form_.services.GetForegroundWindow();
    const bool changed = now != form_.lastForeground_;
    form_.lastForeground_ = now;
    return changed;
}

}  // namespace scankeys
