// The panel's side of scanning: each tick reads the switches' sources and
// runs the scanner (scan/scan.scanner.h) on the pages' sheets, carrying out what
// it asks: colours, the bar, speech and firings.
#include <iterator>

#include "app/main_window.h"
#include "app/main_window_sheets.h"
#include "base/files.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "sheets/utabsheet.h"
#include "text/key_names.h"
#include "base/text.h"
#include "ui/application.h"

namespace scankeys {

UTabSheet* TForm1::ActiveSheet() const { return dynamic_cast<UTabSheet*>(PageControl1->ActivePage()); }

void TForm1::ShowJoystickState(bool answering) {
    if (!JoystickLabel) return;
    // The question is the indicator's longest text, and fonts draw it wider
    // than its measure: while it is asked nothing is typed, so it takes the
    // key-touch indicator's place too.
    const bool asking = switches.Learning() && !(HasEventSwitch() && !switchesTaken_);
    if (TouchLabel && ShiftLockLabel) {
        JoystickLabel->SetBounds(0, 2, asking ? ShiftLockLabel->Left() : TouchLabel->Left(), 20);
        TouchLabel->SetVisible(settings.TouchOn && !asking);
    }
    // A switch that is not taken reaches the user's window: that comes first.
    if (HasEventSwitch() && !switchesTaken_) {
        const bool key = switches.WatchesAKey();
        JoystickLabel->SetCaption(key ? SJIS_TEXT("スイッチキー停止") : SJIS_TEXT("スイッチ停止"));
        JoystickLabel->SetColor(settings.NormalColor);
        return;
    }
    if (switches.Learning()) {
        JoystickLabel->SetCaption(SJIS_TEXT("スイッチを2回押してください"));
        JoystickLabel->SetColor(settings.NormalColor);
        return;
    }
    if (!SwitchKept) {
        JoystickLabel->SetCaption(SJIS_TEXT("スイッチを保存できません"));
        JoystickLabel->SetColor(settings.NormalColor);
        return;
    }
    // A key or mouse switch is named when the joystick is not the switch.
    if (!answering && (settings.SwitchKey != 0 || settings.SwitchMouse != 0)) {
        JoystickLabel->SetCaption(settings.SwitchKey != 0
                                      ? SwitchName({SwitchSource::kKey, static_cast<std::uint8_t>(settings.SwitchKey)})
                                      : SwitchName({SwitchSource::kMouseButton,
                                                    static_cast<std::uint8_t>(settings.SwitchMouse)}));
        JoystickLabel->SetColor(settings.LockedColor);
        return;
    }
    JoystickLabel->SetCaption(answering ? SJIS_TEXT("ジョイスティック接続") : SJIS_TEXT("ジョイスティック未接続"));
    JoystickLabel->SetColor(answering ? settings.LockedColor : settings.NormalColor);
}

std::string TForm1::SwitchName(const SwitchSource& source) {
    std::string name;
    if (source.kind == SwitchSource::kMouseButton) {
        static const char* const kButtons[] = {"", "マウス左ボタン", "マウス右ボタン", "マウス中ボタン",
                                               "マウスXボタン1", "マウスXボタン2"};
        name = source.code < std::size(kButtons) ? kButtons[source.code] : "";
    } else {
        for (const KeyNameRow& row : KeyNameRows())
            if (row.key == source.code) name = row.name;
    }
    if (name.empty()) {
        static const char kHex[] = "0123456789ABCDEF";
        name = std::string("0x") + kHex[source.code >> 4] + kHex[source.code & 15];
    }
    return SJIS_TEXT("スイッチ: ") + Utf8ToCp932(name);
}

void TForm1::SyncScannerPages() {
    const UTabSheet* shown = scan.Sync(*PageControl1);
    // A sheet that says how the IME is sets it as it becomes the active page.
    PanelFiring effects(*this, nullptr);
    FollowActivePage(firing, shown ? shown->ScanId : FiringState::kNoSheet, shown ? shown->ImeOn : std::nullopt,
                     effects);
}

ScanPage* TForm1::ScanCursorOf(const UTabSheet& sheet) {
    SyncScannerPages();
    return scan.CursorOf(sheet);
}

void TForm1::ScanTick() {
    if (HasEventSwitch()) CheckSwitchHooks();
    JoystickInfo joystick;
    const bool answering = switches.ReadJoystick(joystick);
    // A joystick that answers is the switch: nothing is learned.
    if (answering && switches.Learning()) switches.StopLearning();
    ShowJoystickState(answering);
    // Frozen in place until the joystick answers again, unless a key or a
    // mouse button is a switch.
    if (!answering && !HasEventSwitch()) return;

    // Both switches count presses alike; the plain poll needs no clock.
    const std::int64_t now = scan.scanner.switches[0].UsesTime() ? Clock() : 0;
    SyncScannerPages();
    scan.scanner.ScanTick(output_, answering ? joystick.buttons : 0, now);
    ReloadSavedSheet();
}

void TForm1::ReloadSavedSheet() {
    if (!WatchSheetFiles) return;
    // The scanner has the pages as the tick left them (a firing syncs them).
    UTabSheet* sheet = ActiveSheet();
    ScanPage* cursor = sheet && sheet->ScanId != 0 ? scan.scanner.CursorOf(sheet->ScanId) : nullptr;
    if (!cursor || scan.scanner.ScanMode != ScanGroups || scan.scanner.Paused) {
        checkedGroup_ = -1;
        return;
    }
    // The highlight has just come to this sheet, back to its groups from
    // inside one, or to its first group: what the next press acts on is what
    // the panel shows from now on.
    const bool arrived =
        sheet->ScanId != checkedSheet_ || checkedGroup_ < 0 || (cursor->CurrentGroup == 0 && checkedGroup_ != 0);
    checkedSheet_ = sheet->ScanId;
    checkedGroup_ = cursor->CurrentGroup;
    if (!arrived || sheet->FilePath.empty()) return;
    const std::optional<FileStamp> stamp = FileStampOf(sheet->FilePath);
    if (!stamp || stamp == sheet->Stamp) return;
    // A file that does not load whole is tried again only once it changes.
    sheet->Stamp = stamp;
    if (!ReloadSheet(*sheet, sheet->FilePath, *this, UserDir)) return;
    BindCommands(*sheet, *this);
    if (prediction.InUse()) ShowPredictions();
    cursor->CurrentGroup = 0;
    cursor->ItemIndex = 0;
    checkedGroup_ = 0;
    if (sheet->GroupMap.empty()) return;
    output_.PaintGroup(*cursor, true);
    output_.SayGroup(*cursor);
}

void TForm1::EnterItemScan() {
    SyncScannerPages();
    scan.scanner.EnterItemScan(output_);
}

void TForm1::ReturnToGroupScan() {
    SyncScannerPages();
    scan.scanner.ReturnToGroupScan(output_);
}

void TForm1::PauseScanning() {
    SyncScannerPages();
    scan.scanner.Pause(output_);
}

void TForm1::RingBell() {
    SyncScannerPages();
    scan.scanner.Ring(output_);
}

UTabSheet& TForm1::PanelOutput::Sheet(std::int32_t id) { return form_.scan.Sheet(id); }

ULabel& TForm1::PanelOutput::Item(const ScanPage& page) { return form_.scan.Item(page); }

std::int32_t TForm1::PanelOutput::GroupCount(std::int32_t sheet) {
    return static_cast<std::int32_t>(Sheet(sheet).GroupMap.size());
}

std::int32_t TForm1::PanelOutput::GroupSize(std::int32_t sheet, std::int32_t group) {
    return static_cast<std::int32_t>(Sheet(sheet).GroupAt(group)->second.size());
}

SheetScanSettings TForm1::PanelOutput::SheetSettings(std::int32_t id) {
    const UTabSheet& sheet = Sheet(id);
    return {sheet.RepeatFire ? *sheet.RepeatFire : -1, sheet.FireOnChoose ? *sheet.FireOnChoose : -1,
            sheet.ResumeAt.value_or(-1), sheet.FirstItemWait.value_or(-1)};
}

void TForm1::PanelOutput::PaintGroup(const ScanPage& page, bool highlighted) {
    UTabSheet& sheet = Sheet(page.sheet);
    for (ULabel* label : sheet.GroupAt(page.CurrentGroup)->second)
        label->SetColor(highlighted ? sheet.HiColor : sheet.NormalColor);
}

void TForm1::PanelOutput::PaintItem(const ScanPage& page, bool highlighted) {
    UTabSheet& sheet = Sheet(page.sheet);
    Item(page).SetColor(highlighted ? sheet.HiColor : sheet.NormalColor);
}

void TForm1::PanelOutput::SetBar(std::int32_t position) { form_.ProgressBar1->SetPosition(position); }

void TForm1::PanelOutput::SayGroup(const ScanPage& page) { form_.SayGroup(Sheet(page.sheet), page.CurrentGroup); }

void TForm1::PanelOutput::SayItem(const ScanPage& page) { form_.SayItem(Item(page)); }

bool TForm1::PanelOutput::Fire(const ScanPage& page) {
    const PanelSettings& settings = form_.settings;
    if (settings.TouchOn)
        form_.services.Beep(static_cast<std::uint32_t>(settings.Frequency), static_cast<std::uint32_t>(settings.Duration));
    form_.Fire(Item(page));
    const ui::Application* app = ui::Application::Instance();
    return !(app && app->Terminated());
}

void TForm1::PanelOutput::ShowPaused(bool paused) { form_.ShowPaused(paused); }

void TForm1::PanelOutput::Bell(bool on) { form_.SetBell(on); }

bool TForm1::PanelOutput::TakePress() {
    // A box of the panel's waits for an answer: the switch gives it.
    ui::Application* app = ui::Application::Instance();
    if (app && app->AnswerError()) return true;
    if (!form_.QuitAnsweredNow()) return false;
    // The answer to the question to quit. A close that cannot write the
    // settings raises: the error display shows it and the panel scans on.
    form_.Close();
    return true;
}

bool TForm1::PanelOutput::PressesWaitForRelease() {
    // A hold may yet cancel the open dialog: its press must then do nothing.
    ui::Application* app = ui::Application::Instance();
    return app && app->DialogOpen() && form_.settings.CancelHold > 0;
}

void TForm1::PanelOutput::ActingAtOnce() {
    // The next step comes a whole interval after the press.
    form_.Timer1->RestartInterval();
}

}  // namespace scankeys
