#include "app/main_window.h"

#include <chrono>

#include "base/errors.h"
#include "base/messages.h"
#include "base/sjis.h"
#include "labels/ulabel.h"
#include "ui/application.h"

namespace scankeys {

TForm1* Form1 = nullptr;

TForm1::TForm1(ui::Component* owner, Services& services_, const std::string& exePath_, Creation creation)
    : ui::Form(owner), services(services_), exePath(exePath_) {
    Form1 = this;
    // The layout, as the form designer left it.
    SetCaption("scankeys");
    SetBounds(190, 123, 514, 380);
    stayOnTop = true;
    sizeable = true;
    minimizeBox = maximizeBox = false;
    SetColor(ui::kColorBtnFace);
    ui::Font font;
    font.name = SJIS_TEXT("ＭＳ Ｐゴシック");
    font.size = 9;  // 12 pixels at 96 pixels per inch
    font.charset = ui::kShiftJisCharset;
    font.color = ui::kColorWindowText;
    SetFont(font);
    ApplyStyle();

    PageControl1 = new ui::PageControl(this);
    PageControl1->SetAlign(Align::kClient);
    PageControl1->SetBounds(0, 24, 506, 329);
    PageControl1->SetFont(font);
    PageControl1->SetParent(this);

    Panel1 = new ui::Panel(this);
    Panel1->SetAlign(Align::kTop);
    Panel1->SetBounds(0, 0, 506, 24);
    Panel1->SetFont(font);
    Panel1->SetParent(this);

    ProgressBar1 = new ui::ProgressBar(this);
    ProgressBar1->smooth = true;
    ProgressBar1->SetBounds(383, 5, 116, 14);
    ProgressBar1->SetParent(Panel1);

    Timer1 = new ui::Timer(this);
    Timer1->onTimer = [this] { Timer1Timer(); };

    OpenDialog1 = new ui::OpenDialog(this);
    OpenDialog1->filter = SJIS_TEXT("ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini");
    OpenDialog2 = new ui::OpenDialog(this);
    OpenDialog2->filter = SJIS_TEXT("すべてのファイル(*.*)|*.*");

    BellTimer = new ui::Timer(this);
    BellTimer->onTimer = [this] { services.PlayBell(static_cast<std::uint32_t>(settings.BellFrequency)); };
    PaceShownTimer = new ui::Timer(this);
    PaceShownTimer->SetInterval(2000);
    PaceShownTimer->onTimer = [this] {
        PaceShownTimer->SetEnabled(false);
        ShowScanState("");
    };

    HoldTimer = new ui::Timer(this);
    HoldTimer->SetInterval(50);
    HoldTimer->onTimer = [this] { CheckCancelHold(); };

    QuitTimer = new ui::Timer(this);
    QuitTimer->SetInterval(kQuitConfirmMs);
    QuitTimer->onTimer = [this] { EndQuitQuestion(); };

    SampleTimer = new ui::Timer(this);
    SampleTimer->SetInterval(10);
    SampleTimer->onTimer = [this] { SampleSwitch(); };
    Clock = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };

    onCloseQuery = [this] { return CloseQuery(); };
    onClose = [this] { FormClose(); };
    if (creation == Creation::kLayoutOnly) {
        AppDir = ExtractFilePath(exePath);
        if (UserDir.empty()) UserDir = AppDir;
        SettingsPath = UserDir + "scankeys.ini";
        return;
    }

    WatchSheetFiles = true;
    RunFormCreate();
}

void TForm1::RunFormCreate() {
    // The class library shows an error of the creation handler and goes on.
    try {
        FormCreate();
    } catch (...) {
        startupErrors_.insert(startupErrors_.begin(), std::current_exception());
    }
    // Shown once the switch is taken and scanning runs, so that the switch
    // can answer each box; one after another, never stacked.
    std::vector<std::exception_ptr> errors = std::move(startupErrors_);
    startupErrors_.clear();
    auto* app = ui::Application::Instance();
    for (const std::exception_ptr& error : errors) {
        if (!app) std::rethrow_exception(error);
        app->ShowException(error);
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
    AppDir = ExtractFilePath(exePath);
    if (UserDir.empty()) UserDir = AppDir;
    SettingsPath = UserDir + "scankeys.ini";
    SetCaption("scankeys ver.1.0");
    scan.scanner.ScanMode = ScanGroups;
    scan.scanner.switches[0].PrevButton = 0;
    ReadSettings();
    StartSpeech();
    ApplyStartAtLogon();
    LoadStartupSheets();
    BuildStatusPanel();
    StartSwitchInput();
    Timer1->SetEnabled(true);
}

void TForm1::FormClose() {
    WriteSettings();
    // After the settings, and never stopping the close: a refused word file is only told.
    WriteUserWords();
    switches.Stop();
    SampleTimer->SetEnabled(false);
    for (int i = PageControl1->PageCount() - 1; i >= 0; --i) delete PageControl1->Page(i);
    for (ULabel** indicator : {&JoystickLabel, &ShiftLockLabel, &CtrlLockLabel, &AltLockLabel, &TouchLabel}) {
        delete *indicator;
        *indicator = nullptr;
    }
}

void TForm1::Timer1Timer() { ScanTick(); }

void TForm1::Quit() {
    if (settings.QuitConfirm) {
        AskToQuit();
        return;
    }
    Close();
}

void TForm1::CloseForeground() {
    const WindowHandle window = services.GetForegroundWindow();
    if (!window) return;
    struct Asking {
        bool& flag;
        explicit Asking(bool& f) : flag(f) { flag = true; }
        ~Asking() { flag = false; }
    } asking{closeIsQuit_};
    services.SendWindowMessage(window, kWmSysCommand, kScClose, 0);
}

bool TForm1::CloseQuery() {
    // Only the request 200 sends: the close box, Alt+F4 and a carer's own
    // close go at once.
    const bool fromCommand = closeIsQuit_;
    closeIsQuit_ = false;
    if (!fromCommand || !settings.QuitConfirm) return true;
    AskToQuit();
    return false;
}

void TForm1::AskToQuit() {
    quitAsked_ = true;
    quitAskedAt_ = Clock();
    ++quitQuestions_;
    // The timer only takes the text away: the press's own time decides, as
    // a timer's message may come late. Without a timer the text stays.
    try {
        QuitTimer->SetEnabled(false);  // the whole time again
        QuitTimer->SetEnabled(true);
    } catch (const Exception&) {
    }
    ShowScanState("");
    Say(SJIS_TEXT("もう一度押すと終了します"));
}

bool TForm1::QuitAnsweredNow() {
    if (!quitAsked_) return false;
    const bool inTime = Clock() - quitAskedAt_ <= kQuitConfirmMs;
    EndQuitQuestion();
    return inTime;
}

void TForm1::EndQuitQuestion() {
    quitAsked_ = false;
    QuitTimer->SetEnabled(false);
    ShowScanState("");
}


}  // namespace scankeys
