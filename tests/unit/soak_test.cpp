// Many ticks with a random switch over the bundled sample sheets, commands
// included, checking the scanner's invariants after every tick. The program
// is started again whenever a command closed it or closed every sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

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
        if (form->ScanMode != ItemSelected) {
            ASSERT_EQ(form->DwellCount, form->Wait);
        }
        ASSERT_GE(form->DwellCount, 1);
        ASSERT_LE(form->DwellCount, form->Wait);
        for (int i = 0; i < form->PageControl1->PageCount(); ++i) ASSERT_EQ(Page(i)->LockFlags, form->LockFlags);
        ASSERT_EQ(form->ShiftLockLabel->Visible(), (form->LockFlags & 1) != 0);
        ASSERT_EQ(form->CtrlLockLabel->Visible(), (form->LockFlags & 2) != 0);
        ASSERT_EQ(form->AltLockLabel->Visible(), (form->LockFlags & 4) != 0);
        ASSERT_EQ(form->TouchLabel->Visible(), form->TouchOn);
        ASSERT_TRUE(services.openHandles.empty());
    }

    std::vector<bool> pressStack_;
    int lastAnswered_ = 0;
    long firingsWithoutPress_ = 0;
};

TEST_F(SoakTest, InvariantsHoldOverManyRandomTicks) {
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
        if (call.isAction && !pressStack_.empty() && !pressStack_.back()) ++firingsWithoutPress_;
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

}  // namespace
}  // namespace scankeys
