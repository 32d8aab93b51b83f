#pragma once
// The main window TForm1: its fixed layout, the creation and close sequences,
// the settings, and the state that the scanner and the commands share.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/services.h"
#include "scan/switch_latch.h"
#include "ui/forms.h"
#include "ui/nonvisual.h"

namespace scankeys {

class ULabel;
class UTabSheet;

enum ScanModeValue : std::int32_t { ScanGroups = 0, ScanItems = 1, ItemSelected = 2 };

class TForm1 : public ui::Form {
public:
    // kRun: builds the layout, then runs FormCreate; an error there is shown
    // in the error display and the window opens with what was built so far.
    // kLayoutOnly: the layout and the folders, nothing read (for tools that
    // load sheets of their own choosing).
    enum class Creation { kRun, kLayoutOnly };
    TForm1(ui::Component* owner, Services& services, const std::string& exePath, Creation creation = Creation::kRun);
    ~TForm1() override;

    void FormCreate();
    // Raises the write error, with everything left as it was, when the
    // settings cannot be written.
    void FormClose();
    void Timer1Timer();

    void ReadSettings();
    void WriteSettings();
    void LoadStartupSheets();
    void BuildStatusPanel();
    void ScanTick();
    void EnterItemScan();
    void ReturnToGroupScan();
    // The active page as a sheet, or null.
    UTabSheet* ActiveSheet() const;
    // True when joystick 0 answers a position read.
    bool JoystickConnected();
    // Takes the switch key and starts sampling the switch between ticks, as
    // the settings ask.
    void StartSwitchInput();
    // Every 10 ms with LatchPress: the joystick's button into the latch,
    // while the joystick answered the last time it was asked.
    void SampleSwitch();
    // On every tick with a key switch: whether its hook still takes the key;
    // a hook that does not is put in again at once, and the switch indicator
    // says so until a tick finds the key taken.
    void CheckSwitchKey();

    Services& services;
    const std::string exePath;
    std::string AppDir;        // the executable's folder, with its trailing separator
    std::string SettingsPath;  // AppDir + "scankeys.ini"

    ui::PageControl* PageControl1 = nullptr;
    ui::Panel* Panel1 = nullptr;
    ui::ProgressBar* ProgressBar1 = nullptr;
    ui::Timer* Timer1 = nullptr;
    ui::OpenDialog* OpenDialog1 = nullptr;
    ui::OpenDialog* OpenDialog2 = nullptr;
    ULabel* JoystickLabel = nullptr;
    ULabel* ShiftLockLabel = nullptr;
    ULabel* CtrlLockLabel = nullptr;
    ULabel* AltLockLabel = nullptr;
    ULabel* TouchLabel = nullptr;
    std::int32_t SheetCount = 0;
    std::int32_t LockFlags = 0;
    ui::Color NormalColor = 0;
    ui::Color LockedColor = 0;
    std::int32_t ScanMode = ScanGroups;
    std::int32_t PrevButton = 0;
    std::int32_t DwellCount = 0;
    std::int32_t Wait = 0;
    bool TouchOn = false;
    std::int32_t Frequency = 0;
    std::int32_t Duration = 0;
    // The switch beyond the joystick poll: a key that works as the switch
    // (0: none), short taps kept between ticks, the hold a press needs.
    std::int32_t SwitchKey = 0;
    bool LatchPress = false;
    std::int32_t AcceptTime = 0;
    ui::Timer* SampleTimer = nullptr;
    // Milliseconds of a monotonic clock; a test or simulation may set its own.
    std::function<std::int64_t()> Clock;

private:
    void ShowJoystickState(bool answering);
    bool TakeSwitchKey();
    bool switchKeyDown_ = false;
    bool switchKeyTaken_ = true;  // the key's hook worked when last asked
    bool joystickDown_ = false;
    bool joystickAnswered_ = false;  // on the last read of a tick or of the status panel
    SwitchLatch latch_;
};

// The one main window while the program runs.
extern TForm1* Form1;

}  // namespace scankeys
