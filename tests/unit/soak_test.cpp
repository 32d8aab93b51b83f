// Many ticks with a random switch over the bundled sample sheets, commands
// included, checking the scanner's invariants after every tick. The program
// is started again whenever a command closed it or closed every sheet.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "program_fixture.h"

namespace scankeys {
namespace {

class SoakTest : public testing::ProgramFixture {
protected:
    void SetUp() override {
        for (const auto& entry : std::filesystem::directory_iterator(SCANKEYS_SAMPLES_DIR))
            std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
    }

    // One tick of the switch, nested or not, remembered for the check that
    // nothing fires without a press.
    void SoakTick(int state) {
        const bool answering = state >= 0;
        const bool press = answering && state == 1 && lastAnswered_ == 0;
        if (answering) lastAnswered_ = state;
        pressStack_.push_back(press);
        Tick(state);
        pressStack_.pop_back();
    }

    void CheckInvariants() {
        ASSERT_GE(form->ProgressBar1->Position(), 0);
        ASSERT_LE(form->ProgressBar1->Position(), 100);
        if (form->scan.scanner.ScanMode != ItemSelected) {
            ASSERT_EQ(form->scan.scanner.DwellCount, form->settings.Wait);
        }
        ASSERT_GE(form->scan.scanner.DwellCount, 1);
        ASSERT_LE(form->scan.scanner.DwellCount, form->settings.Wait);
        for (int i = 0; i < form->PageControl1->PageCount(); ++i) ASSERT_EQ(Page(i)->LockFlags, form->firing.LockFlags);
        ASSERT_EQ(form->ShiftLockLabel->Visible(), (form->firing.LockFlags & 1) != 0);
        ASSERT_EQ(form->CtrlLockLabel->Visible(), (form->firing.LockFlags & 2) != 0);
        ASSERT_EQ(form->AltLockLabel->Visible(), (form->firing.LockFlags & 4) != 0);
        ASSERT_EQ(form->TouchLabel->Visible(), form->settings.TouchOn);
        ASSERT_TRUE(services.openHandles.empty());
    }

    std::vector<bool> pressStack_;
    int lastAnswered_ = 0;
    long firingsWithoutPress_ = 0;
};

TEST_F(SoakTest, InvariantsHoldOverManyRandomTicks) {
    // A press here is the switch down at a tick after one that saw it up:
    // the polled reading. A tick fires every timer, the question to quit's
    // too, which would take it back before any press could answer it: the
    // quit at once, so that the commands that close still end a run. And no
    // hold cancels a dialog, so that a press in one acts at its tick, as
    // this check counts presses (the method soak below keeps the hold).
    std::string settings = dir.Read("scankeys.ini");
    settings.insert(settings.find("[global]") + 8, "\r\nLatchPress=0\r\nQuitConfirm=0\r\nCancelHold=0");
    dir.Write("scankeys.ini", settings);
    const char* env = std::getenv("SCANKEYS_SOAK_TICKS");
    const long ticks = env ? std::atol(env) : 1000000;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> percent(0, 99);
    auto randomState = [&] {
        const int p = percent(random);
        return p < 2 ? -1 : p < 40 ? 1 : 0;  // a silent joystick now and then
    };
    // Any action during a tick that is not a press is a firing without one.
    services.onCall = [this](const FakeCall& call) {
        // The call bell repeats on its own timer, pressed or not.
        if (call.isAction && !pressStack_.empty() && !pressStack_.back() && call.text.rfind("bell ", 0) != 0)
            ++firingsWithoutPress_;
    };
    // Dialogs let ticks run, as the real ones do, then are cancelled or answered.
    backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
        for (int i = percent(random) % 4; i > 0; --i) SoakTick(randomState());
        if (percent(random) < 50) return std::nullopt;
        return dir.File(percent(random) < 50 ? "numpad.ini" : "tools.ini");
    };
    backend.onProcessMessages = [&] {
        if (pressStack_.size() < 3 && percent(random) < 30) SoakTick(randomState());
    };
    services.windows = {{0x700, 1000, true}};
    long restarts = 0, actions = 0;
    for (long t = 0; t < ticks; ++t) {
        if (!form || app.Terminated() || form->PageControl1->PageCount() == 0) {
            NewApplication();
            Start();
            lastAnswered_ = 0;
            ++restarts;
        }
        services.windows[0].processId = services.nextProcessId;
        services.Clear();
        SoakTick(randomState());
        actions += services.Actions().size();
        if (app.Terminated()) continue;
        CheckInvariants();
        if (HasFatalFailure()) FAIL() << "after tick " << t;
    }
    EXPECT_EQ(firingsWithoutPress_, 0);
    EXPECT_GT(actions, 0);   // labels were fired
    EXPECT_GT(restarts, 1);  // the commands that close were reached
    RecordProperty("restarts", std::to_string(restarts));
    RecordProperty("actions", std::to_string(actions));
}

// Every scanning method with random input of both switches: keys going down
// and up at random moments between ticks, or joystick buttons read at the
// ticks (and every 10 ms with LatchPress or PressAtOnce), the joystick now
// and then silent, and ticks and presses nested in dialogs and
// bring-forwards. Beyond the invariants above: each firing needs a press of
// the choosing switch after the one the last firing used, so no press fires
// twice. With AcceptTime a press counts some milliseconds after it began,
// maybe after a firing that used an earlier one; there the check is only
// that the firings do not outnumber the presses.
class MethodSoak : public SoakTest {
protected:
    struct Config {
        const char* settings;
        bool keys;    // the switches are keys 32 and 13; otherwise joystick buttons 1 and 2
        int chooser;  // the switch whose press fires: 0 the first, 1 the second
        bool acceptTime = false;
    };

    void StartWith(const Config& config) {
        std::ifstream in(SCANKEYS_SAMPLES_DIR "/scankeys.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string settings = text.str();
        settings.insert(settings.find("[global]") + 8, std::string("\r\nTimer=100\r\n") + config.settings);
        // The tools sheet first, where the commands that close are: a walk
        // from the keyboards seldom gets that far.
        const auto kana = settings.find("DefFile0=kana.ini"), tools = settings.find("DefFile3=tools.ini");
        if (kana != std::string::npos && tools != std::string::npos) {
            settings.replace(tools, 18, "DefFile3=kana.ini");
            settings.replace(kana, 17, "DefFile0=tools.ini");
        }
        dir.Write("scankeys.ini", settings);
        NewApplication();
        Start();
        form->Clock = [this] { return backend.Now(); };
        for (ui::Timer* timer : {form->Timer1, form->SampleTimer}) {
            timer->onTimer = [this, inner = timer->onTimer] { InFrame(inner); };
        }
        config_ = config;
        presses_ = allPresses_ = configFirings_ = 0;
        down_[0] = down_[1] = false;
        silent_ = false;
        services.joystickResult = 0;
        services.joystick.buttons = 0;
    }

    // Every dispatch (a tick, a sample, a key event) is a frame; the first
    // action in it is a firing.
    struct Frame {
        bool fired = false;
        bool nested = false;  // something happened inside it before it fired
        long pressesAtStart = 0;
    };
    void InFrame(const std::function<void()>& dispatch) {
        if (!frames_.empty()) frames_.back().nested = true;
        frames_.push_back({false, false, presses_});
        dispatch();
        frames_.pop_back();
    }
    void OnAction() {
        if (frames_.empty() || frames_.back().fired) return;
        Frame& frame = frames_.back();
        frame.fired = true;
        ++firings_;
        if (config_.acceptTime) {
            if (++configFirings_ > allPresses_) ++firingsWithoutPress_;
            return;
        }
        // A firing that let other things happen first (a dialog, a
        // bring-forward) is only held to a press before it began; any other
        // needs a press since the last firing.
        if (frame.nested) {
            if (frame.pressesAtStart == 0) ++firingsWithoutPress_;
        } else {
            if (presses_ == 0) ++firingsWithoutPress_;
            // Latched, presses between two ticks wait for a tick each (at
            // most three): a firing uses one of them. Polled, it uses all.
            const bool queued = form->settings.LatchPress && !form->settings.PressAtOnce;
            presses_ = queued ? std::max<long>(presses_ - 1, 0) : 0;
        }
    }

    void Pressed() {
        ++presses_;
        ++allPresses_;
    }

    // Switch which goes down or up, as the user presses or lets go.
    void Toggle(int which) {
        down_[which] = !down_[which];
        if (down_[which] && which == config_.chooser) Pressed();
        if (config_.keys) {
            if (which == 1 && form->settings.ScanMethod != StepScan) return;  // no second switch is watched
            const auto key = static_cast<std::uint8_t>(which == 0 ? 32 : 13);
            InFrame([&] { services.PressSource({SwitchSource::kKey, key}, down_[which]); });
        } else {
            services.joystick.buttons = (down_[0] ? 1u : 0u) | (down_[1] ? 2u : 0u);
        }
    }

    // One random thing: time passes, a switch changes, the joystick goes
    // silent or answers again.
    void Step(std::mt19937& random) {
        if (!frames_.empty()) frames_.back().nested = true;
        const int p = std::uniform_int_distribution<int>(0, 99)(random);
        if (p < 50) {
            backend.AdvanceTo(backend.Now() + std::uniform_int_distribution<int>(1, 70)(random));
        } else if (p < 75) {
            Toggle(0);
        } else if (p < 97) {
            Toggle(1);
        } else {
            silent_ = !silent_;
            services.joystickResult = silent_ ? 165 : 0;
            // A joystick that answers again with the button down may show a press.
            if (!silent_ && !config_.keys && down_[config_.chooser]) Pressed();
        }
    }

    void CheckMethodInvariants() {
        if (form->scan.scanner.Holding) {
            ASSERT_NE(form->scan.scanner.ScanMode, ItemSelected);
        }
        ASSERT_GE(form->scan.scanner.RestCount, 0);
        // A round's first label rests FirstWait ticks; the first after entering a group FirstItemWait more.
        const UTabSheet* sheet = form->ActiveSheet();
        const std::int32_t firstItem = sheet && sheet->FirstItemWait ? *sheet->FirstItemWait : form->settings.FirstItemWait;
        ASSERT_LE(form->scan.scanner.RestCount, form->settings.FirstWait + firstItem);
        ASSERT_GE(form->scan.scanner.RoundCount, 0);
        ASSERT_LE(form->scan.scanner.RoundCount, form->settings.ScanLoops);
        ASSERT_TRUE(form->scan.scanner.switches[0].PrevButton == 0 || form->scan.scanner.switches[0].PrevButton == 1);
        ASSERT_TRUE(form->scan.scanner.switches[1].PrevButton == 0 || form->scan.scanner.switches[1].PrevButton == 1);
    }

    Config config_{};
    bool down_[2] = {false, false};
    bool silent_ = false;
    std::vector<Frame> frames_;
    long presses_ = 0;  // of the choosing switch, since the last firing
    long allPresses_ = 0, configFirings_ = 0;  // since the configuration started
    long firings_ = 0, firingsWithoutPress_ = 0;
};

TEST_F(MethodSoak, EveryMethodHoldsTheInvariants) {
    // Those that name no latching trace the polled reading.
    const Config configs[] = {
        {"LatchPress=0\r\nSwitchKey=32\r\n", true, 0},
        {"SwitchKey=32\r\nPressAtOnce=1\r\nRepeatFire=0\r\nTouchOn=1\r\n", true, 0},
        {"FirstWait=2\r\nScanLoops=1\r\nLatchPress=1\r\nAcceptTime=20\r\n", false, 0, true},
        {"FirstWait=1\r\nScanLoops=2\r\nLatchPress=1\r\n", false, 0},
        {"LatchPress=0\r\nScanMethod=1\r\nSwitch2Button=2\r\nWait=3\r\n", false, 1},
        {"ScanMethod=1\r\nSwitchKey=32\r\nSwitch2Key=13\r\nPressAtOnce=1\r\nIgnoreRepeat=40\r\n", true, 1},
        {"ScanMethod=1\r\nSwitchKey=32\r\nSwitch2Key=13\r\nLatchPress=1\r\nRepeatFire=0\r\n", true, 1},
        {"LatchPress=0\r\nScanMethod=2\r\nSwitchKey=32\r\n", true, 0},
        {"ScanMethod=2\r\nPressAtOnce=1\r\nAcceptTime=30\r\nRepeatFire=0\r\n", false, 0, true},
        {"ScanMethod=2\r\nPressAtOnce=1\r\nSwitchKey=32\r\n", true, 0},
        {"ScanMethod=2\r\nSwitchKey=32\r\nLatchPress=1\r\nIgnoreRepeat=50\r\nFirstWait=1\r\n", true, 0},
        {"FireOnChoose=1\r\nResumeAt=1\r\nFirstItemWait=2\r\nLatchPress=1\r\n", false, 0},
        {"SwitchKey=32\r\nFireOnChoose=1\r\nRepeatFire=0\r\nResumeAt=2\r\nFirstItemWait=1\r\nPressAtOnce=1\r\n", true, 0},
    };
    const char* env = std::getenv("SCANKEYS_SOAK_STEPS");
    const long steps = env ? std::atol(env) : 200000;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> percent(0, 99);
    services.onCall = [this](const FakeCall& call) {
        if (call.isAction) OnAction();
    };
    // Dialogs and bring-forwards let things happen, as the real ones do.
    backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
        for (int i = percent(random) % 6; i > 0; --i) Step(random);
        if (percent(random) < 50) return std::nullopt;
        return dir.File(percent(random) < 50 ? "numpad.ini" : "tools.ini");
    };
    backend.onProcessMessages = [&] {
        if (frames_.size() < 4 && percent(random) < 30) Step(random);
    };
    services.windows = {{0x700, 1000, true}};
    long restarts = 0;
    for (const Config& config : configs) {
        StartWith(config);
        ASSERT_TRUE(form->SettingNotes.empty()) << config.settings;
        const long firingsBefore = firings_;
        for (long t = 0; t < steps; ++t) {
            if (app.Terminated() || form->PageControl1->PageCount() == 0) {
                StartWith(config);
                ++restarts;
            }
            services.windows[0].processId = services.nextProcessId;
            Step(random);
            services.Clear();
            if (app.Terminated()) continue;
            CheckInvariants();
            CheckMethodInvariants();
            if (HasFatalFailure()) FAIL() << config.settings << " after step " << t;
        }
        EXPECT_GT(firings_ - firingsBefore, 100) << config.settings;
    }
    EXPECT_EQ(firingsWithoutPress_, 0);
    EXPECT_GT(restarts, 0);  // the commands that close were reached
    RecordProperty("firings", std::to_string(firings_));
    RecordProperty("restarts", std::to_string(restarts));
}

}  // namespace
}  // namespace scankeys
