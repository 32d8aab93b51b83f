#pragma once
// The main window TForm1: its fixed layout, the creation and close sequences,
// the settings, and the state that the scanner and the commands share.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "panel/firing.h"
#include "panel/panel_commands.h"
#include "panel/prediction_session.h"
#include "panel/scan_session.h"
#include "panel/settings.h"
#include "panel/switches.h"
#include "platform/services.h"
#include "predict/predictor.h"
#include "scan/scanner.h"
#include "text/user_message.h"
#include "ui/forms.h"
#include "ui/nonvisual.h"

namespace scankeys {

class IniDocument;
class ULabel;
class UTabSheet;

class TForm1 : public ui::Form, public PanelCommands {
public:
    // kRun: builds the layout, then runs FormCreate; an error there is shown
    // in the error display and the window opens with what was built so far.
    // kLayoutOnly: the layout and the folders, nothing read (for tools that
    // load sheets of their own choosing).
    enum class Creation { kRun, kLayoutOnly };
    TForm1(ui::Component* owner, Services& services, const std::string& exePath, Creation creation = Creation::kRun);
    ~TForm1() override;

    // FormCreate, with an error shown in the error display as the class
    // library shows one from the creation handler (kRun does this).
    void RunFormCreate();
    void FormCreate();
    // Raises the write error, with everything left as it was, when the
    // settings cannot be written.
    void FormClose();
    void Timer1Timer();

    void ReadSettings();
    void WriteSettings();
    // StartAtLogon: the user's Run entry written or removed, or left alone;
    // a refusal is only told in the caption, and the start goes on.
    void ApplyStartAtLogon();
    // The label data file of start-up sheet index, as section "Sheet" of
    // the settings names it.
    std::string StartupSheetPath(const IniDocument& file, std::int32_t index) const;
    // Hands each start-up sheet's file to `each`, in order, reading each key
    // only when its turn comes. Once every key left is missing and the file
    // they default to has had its turn, each of them would only load that
    // file again and be refused as the same sheet: the list stops there, and
    // the index where it stopped is returned (-1: it did not).
    std::int32_t ForEachStartupSheet(const IniDocument& file,
                                     const std::function<void(const std::string&)>& each) const;
    // A sheet whose file raises an error is refused like a bad file, and
    // the others still load; the errors are shown once the creation is done.
    void LoadStartupSheets();
    void BuildStatusPanel();
    // The scanner's tick, with the switches as read now.
    void ScanTick();
    void EnterItemScan();
    void ReturnToGroupScan();
    void PauseScanning();
    void RingBell();
    // The message (214, 215): kept, and shown on a second line of the
    // status panel, once a sheet with a label that says or clears it loads.
    void UseMessage();
    bool MessageInUse() const { return messageInUse_; }
    // The message as the user has written it, with romaji the IME has not
    // made into kana yet at its end.
    std::u32string MessageText() const { return message_.Text(firing.ime); }
    // What a say label (213) or 214 says, shown large for ShowSeconds in a
    // strip of its own between the status panel and the sheets, with a voice
    // or without one. The strip is made once a sheet with such a label loads
    // and the window grows by it: the sheets never move as a text comes and goes.
    void UseShownText();
    // Shows the text (Shift_JIS) until ShowSeconds have passed.
    void ShowText(const std::string& text);
    // The text as said while the strip shows it, else "".
    const std::string& ShownText() const { return shownText_; }
    // How many texts the strip has shown.
    std::int64_t ShownCount() const { return shownCount_; }
    // Word prediction (216): the dictionary of a language (dictionary-en.txt,
    // dictionary-ja.txt beside the program) and the user's words
    // (user-words.txt beside the settings), loaded once a sheet with
    // prediction labels loads; nothing before.
    void UsePrediction(bool kana);
    bool PredictionInUse() const { return prediction.InUse(); }
    // The words of the slots (from 1) as the active sheet's language has
    // them, "" for a blank slot.
    const std::vector<std::u32string>& PredictionCaptions() const { return prediction.Captions(); }
    const UserWords& LearnedWords() const { return prediction.LearnedWords(); }
    // The dictionary of a language once in use, or null.
    const Dictionary* DictionaryOf(bool kana) const { return prediction.DictionaryOf(kana); }
    // For the sheet tool's measures: no user's words yet, learning or not,
    // whatever the file and settings say.
    void PredictFromNothing(bool learn);
    // The commands' side of the panel (PanelCommands).
    Services& Desktop() override { return services; }
    void Fire(ULabel& label) override;
    void LoadSheetFile(const std::string& path) override;
    std::optional<std::string> ChooseFile(FileChoice choice) override;
    // 193: with QuitConfirm the panel asks (AskToQuit) and the next press
    // closes it; otherwise it closes at once.
    void Quit() override;
    // 200: the window in front asked to close. When that is the panel itself,
    // its close request comes back at once and is taken as 193's.
    void CloseForeground() override;
    // Shows "もう一度押すと終了します" for kQuitConfirmMs: a press meanwhile,
    // in any mode, closes the panel and does nothing else.
    void AskToQuit();
    bool QuitAsked() const { return quitAsked_; }
    // How many times the panel has asked, for the simulation's report.
    std::int32_t QuitQuestions() const { return quitQuestions_; }
    static constexpr std::int32_t kQuitConfirmMs = 5000;
    // The file named by the label's SheetFile loaded as a new, active sheet,
    // and the active sheet closed, as the commands do them.
    void OpenSheetFile(ULabel& label);
    void CloseActiveSheet();
    void ChangePace(PaceChange change) override;
    void ToggleKeyTouch() override;
    void SayText(const std::string& text) override;
    void SayMessage() override;
    void ClearMessage() override;
    // The active page as a sheet, or null.
    UTabSheet* ActiveSheet() const;
    // The scan cursor of a sheet on a page, as the scanner has it (null when
    // the sheet is on no page).
    ScanPage* ScanCursorOf(const UTabSheet& sheet);
    // True when the switch's joystick answers a position read.
    bool JoystickConnected();
    // Takes the switch keys and mouse buttons and starts sampling the
    // switches between ticks, as the settings ask.
    void StartSwitchInput();
    // The switch learned at the first start becomes the first switch: kept
    // in the settings file at once, and scanning starts.
    void UseLearnedSwitch(const SwitchSource& source);
    // What the switch indicator says of a key or mouse switch: "スイッチ: "
    // and its name (Shift_JIS).
    static std::string SwitchName(const SwitchSource& source);
    // Every 10 ms with LatchPress or PressAtOnce, where the services do not
    // sample the joystick on their own thread: the joystick's buttons into
    // the switches, while the joystick answered on the last tick (asking an
    // absent one can be slow); then, with PressAtOnce, a press acts.
    void SampleSwitch();
    // The second switch of a simulation (SimulatedSecondSwitch) goes down or up.
    void SetSimulatedSecondSwitch(bool down);
    // With Speech: makes the voice; without one the panel scans silently and
    // its caption says so (no box, which would stop the scanning).
    void StartSpeech();
    // The voice once, for scanning speech or a sheet with labels that say
    // things (213, 214), also with Speech=0.
    void MakeVoice();
    // Scanning paused (210) or going on: the status panel says so.
    void ShowPaused(bool paused);
    // The call bell (211) sounds every BellInterval ms, or stops.
    void SetBell(bool on);
    // Shows one of the panel's open-file dialogs modally (commands 205 and
    // 206); false when the user cancels, or at once while another is open.
    // Meanwhile a switch held for CancelHold ms cancels it.
    bool ExecuteDialog(ui::OpenDialog& dialog);
    // While a dialog is open: cancels it once a switch has been held down
    // for CancelHold ms.
    void CheckCancelHold();
    // On every tick with a key or a mouse button among the switches: whether
    // the hooks still take them; hooks that do not are put in again at once,
    // and the switch indicator says so until a tick finds them working.
    void CheckSwitchHooks();

    Services& services;
    const std::string exePath;
    // The executable's folder, with its trailing separator: the program's
    // own files (the dictionaries).
    std::string AppDir;
    // The user's folder: the settings, the sheets they name and the words
    // learned. The executable's folder unless a caller sets it first.
    std::string UserDir;
    std::string SettingsPath;  // UserDir + "scankeys.ini"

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
    ULabel* ScanStateLabel = nullptr;  // "一時停止", "呼び出し中", or the new pace for a moment
    ULabel* MessageLabel = nullptr;    // the end of the message, once it is in use
    // What the message's line added to the window's height: the sheets keep
    // their room, and the settings get the height without it.
    std::int32_t MessageLineHeight = 0;
    ui::Panel* ShownPanel = nullptr;  // the strip of what was said, once in use
    ULabel* ShownLabel = nullptr;     // on it: the text, hidden when there is none
    ui::Timer* ShownTimer = nullptr;  // takes the text away after ShowSeconds
    // What the strip added to the window's height, as MessageLineHeight.
    std::int32_t ShownStripHeight = 0;
    // The settings as ReadSettings took them; TouchOn as it is now.
    PanelSettings settings = DefaultSettings();
    // What firing labels changes: the master LockFlags, the one IME state,
    // the word being written.
    FiringState firing;
    // The scanning state machine and the pages it scans; its settings are
    // taken from `settings`.
    ScanSession scan;
    // Where the scanner's switches come from.
    PanelSwitches switches{services, settings, scan.scanner.switches, Clock};
    bool TimerChanged = false;  // a pace command changed Timer: it is written back
    ui::Timer* BellTimer = nullptr;
    ui::Timer* PaceShownTimer = nullptr;  // takes the pace off the status panel again
    ui::Timer* HoldTimer = nullptr;  // looks at the switches while a dialog is open
    ui::Timer* QuitTimer = nullptr;  // takes the question to quit back
    SpeechStart SpeechState;          // what StartSpeech made of it
    // What ReadSettings took otherwise than written, for scankeys-sheet check.
    std::vector<SettingNote> SettingNotes;
    // Set before FormCreate by a simulation that drives a second switch of
    // its own (SetSimulatedSecondSwitch): step scanning then needs no other.
    bool SimulatedSecondSwitch = false;
    ui::Timer* SampleTimer = nullptr;
    // The switch learned at this start, if any, and whether the settings
    // file took it.
    std::optional<SwitchSource> LearnedSwitch;
    bool SwitchKept = true;
    // The switch learned is written to the settings file; off for the tools,
    // whose files stay.
    bool WriteLearnedSwitch = true;
    // Milliseconds of a monotonic clock; a test or simulation may set its own.
    std::function<std::int64_t()> Clock;
    // Runs after a switch acted between ticks (PressAtOnce).
    std::function<void()> onSwitchAction;
    // Runs as a label is about to fire, before anything of it has happened.
    std::function<void()> onFiring;
    // The running panel shows a sheet saved while it runs (by the sheet
    // editor, say) once the user comes to it: at a page change, when group
    // scanning comes back from inside a group, or when it comes to the first
    // group. Off for the tools, whose files stay.
    bool WatchSheetFiles = false;

private:
    // Carries out what the scanner asks on the pages' sheets.
    class PanelOutput final : public ScanOutput {
    public:
        explicit PanelOutput(TForm1& form) : form_(form) {}
        std::int32_t GroupCount(std::int32_t sheet) override;
        std::int32_t GroupSize(std::int32_t sheet, std::int32_t group) override;
        SheetScanSettings SheetSettings(std::int32_t sheet) override;
        void PaintGroup(const ScanPage& page, bool highlighted) override;
        void PaintItem(const ScanPage& page, bool highlighted) override;
        void SetBar(std::int32_t position) override;
        void SayGroup(const ScanPage& page) override;
        void SayItem(const ScanPage& page) override;
        bool Fire(const ScanPage& page) override;
        void ActingAtOnce() override;
        bool TakePress() override;
        bool PressesWaitForRelease() override;
        void ShowPaused(bool paused) override;
        void Bell(bool on) override;

    private:
        UTabSheet& Sheet(std::int32_t id);
        ULabel& Item(const ScanPage& page);
        TForm1& form_;
    };

    // Carries out what the firing core asks, for the label being fired.
    class PanelFiring final : public FiringOutput {
    public:
        PanelFiring(TForm1& form, ULabel* label) : form_(form), label_(label) {}
        bool SendKeys(const std::vector<std::uint8_t>& keys, std::int32_t modifiers) override;
        bool TypeText(std::string_view cp932) override;
        bool Mouse(const std::vector<std::uint8_t>& data) override;
        bool Command(const LabelAction& action) override;
        bool Wrote(const KeyStep& step) override;
        bool WroteText(std::u32string_view text) override;
        std::int32_t PageCount() override;
        std::int32_t ActivePage() override;
        std::string PageName(std::int32_t page) override;
        void SetActivePage(std::int32_t page) override;
        void ReturnToGroupScan() override;
        std::optional<std::string> SheetNameOf(const std::string& file) override;
        bool AddSheet(const std::string& file) override;
        bool ClosePage(std::int32_t page) override;
        void LocksChanged(std::int32_t locks) override;
        void Pause() override;
        void Bell() override;
        const std::vector<Prediction>* Offered(bool kana, const WordTracker& words) override;
        bool ForegroundChanged() override;

    private:
        TForm1& form_;
        ULabel* label_;  // the label fired, if any; dead once a command has run: only Command touches it
    };
    // Fires the action through the core, then follows what it left: the
    // words learned, the slots, the message, the pages.
    void FireThroughCore(const LabelAction& action, ULabel* label);

    // The scanner's pages as the page control has them now, and the IME
    // state as the active one says.
    void SyncScannerPages();
    // After a tick or a press between ticks: the active sheet loaded again
    // when its file has changed and the highlight has just come to it.
    void ReloadSavedSheet();
    std::int32_t checkedSheet_ = 0;  // the sheet ReloadSavedSheet last saw scanning its groups
    std::int32_t checkedGroup_ = -1;  // and its group then; -1: not scanning groups
    void ShowJoystickState(bool answering);
    void ShowScanState(const std::string& pace);
    // Says a text with the voice, when there is one.
    void Say(const std::string& text);
    bool HasEventSwitch() const { return switches.HasEventSwitch(); }
    void ActAtOnce();
    // What the highlight moved to, said (with a voice).
    void SayGroup(UTabSheet& sheet, std::int32_t group);
    void SayItem(const ULabel& label);

    PanelOutput output_{*this};
    bool switchesTaken_ = true;      // the hooks worked when last asked
    bool quitAsked_ = false;         // the next press closes the panel
    std::int64_t quitAskedAt_ = 0;   // Clock() when it was asked
    std::int32_t quitQuestions_ = 0;
    bool closeIsQuit_ = false;       // 200 is asking the window in front to close
    // Takes the question back (the press came, or the time ran out).
    void EndQuitQuestion();
    // A press now answers the question.
    bool QuitAnsweredNow();
    // Every close request: false when it is 200's on the panel and asks first.
    bool CloseQuery();
    bool voiceMade_ = false;
    bool voiceTried_ = false;
    bool messageInUse_ = false;
    std::string shownText_;
    std::int64_t shownCount_ = 0;
    void HideShownText();
    UserMessage message_;
    void ShowMessage();
    PredictionSession prediction;
    WindowHandle lastForeground_ = 0;  // the window the last firing wrote into
    std::vector<Prediction> offered_;  // what the slots of a language offer, for a firing
    std::string UserWordsPath() const;
    void ShowPredictions();
    void WriteUserWords();
    // Errors of the start-up sheets, shown once the creation has ended.
    std::vector<std::exception_ptr> startupErrors_;
};

// The one main window while the program runs. Nothing reaches the window
// through it: the commands are given the panel they act on.
extern TForm1* Form1;

}  // namespace scankeys
