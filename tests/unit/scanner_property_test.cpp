// The panel and the scanner driven alone, as the typing-cost search drives
// it, on random sheets, settings and switch patterns: they must agree tick by
// tick, and a copy of the scanner must continue exactly as the original.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "scan_model.h"

namespace scankeys {
namespace {

// What both sides must agree on after a tick.
struct Seen {
    std::int32_t mode, dwell, rest, rounds, active, locks;
    bool holding;
    std::vector<std::pair<std::int32_t, std::int32_t>> cursors;  // each page's, in tab order
    // Compares every member, so a field added above joins the check by itself. It must also be
    // filled in SeenIn and printed by the operator below, or a mismatch in it would not show in
    // the failure text.
    bool operator==(const Seen&) const = default;
};

// gtest finds this operator through the namespace of Seen and uses it to print both sides when an
// ASSERT_EQ on them fails.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << "mode " << s.mode << " dwell " << s.dwell << " rest " << s.rest << " rounds " << s.rounds << " active "
        << s.active << " locks " << s.locks << " holding " << s.holding << " cursors";
    for (const auto& [group, item] : s.cursors) out << " " << group << "/" << item;
    return out;
}

// The lock flags come as a separate argument because they belong to the firing state beside the
// scanner, not to the scanner itself.
Seen SeenIn(const Scanner& scanner, std::int32_t locks) {
    // Filled by position: the order here must follow the declaration of Seen, since neighbouring
    // members share a type and a swap would still compile.
    Seen seen{scanner.ScanMode, scanner.DwellCount, scanner.RestCount, scanner.RoundCount, scanner.ActivePage(), locks,
              scanner.Holding, {}};
    for (std::size_t p = 0; p < scanner.PageCount(); ++p)
        seen.cursors.emplace_back(scanner.Page(p).CurrentGroup, scanner.Page(p).ItemIndex);
    return seen;
}

class ScannerPropertyTest : public testing::ProgramFixture {
protected:
    // Records of a random sheet: mostly letters, some page and lock commands.
    std::vector<std::string> RandomSheet(std::mt19937& random, bool commands) {
        std::vector<std::string> records;
        // One to three groups with one to four labels each, so no sheet and no group is ever
        // empty.
        const int groups = 1 + static_cast<int>(random() % 3);
        for (int g = 1; g <= groups; ++g) {
            const int labels = 1 + static_cast<int>(random() % 4);
            for (int l = 0; l < labels; ++l) {
                const std::string place = "," + std::to_string(g) + ",0,0,9,9,0,";
                const int kind = static_cast<int>(random() % 10);
                if (!commands || kind < 7) {
                    // The numbers 41 to 49 are written in decimal behind "0x" and so read as
                    // hexadecimal: a draw of 8 gives "0x49", the letter I, and a draw of 0 gives
                    // "0x41", the letter A.
                    records.push_back("k" + place + "1,0x" + std::to_string(41 + static_cast<int>(random() % 9)));
                } else {
                    // The load command carries its file as one more field, so c.ini has to exist
                    // in the sheet folder before a run starts.
                    static const char* const kCommands[] = {"194", "195", "201", "198,c.ini", "199"};
                    records.push_back("c" + place + "2," + kCommands[random() % 5]);
                }
            }
        }
        return records;
    }

    // Returns the lines of the global section and hands the drawn method back through the
    // reference. Options left out by a draw keep their defaults, so those are tried as well.
    std::string RandomSettings(std::mt19937& random, int& method) {
        method = static_cast<int>(random() % 3);
        std::string global = "Timer=1000\r\nWait=" + std::to_string(1 + random() % 4) +
                             "\r\nScanMethod=" + std::to_string(method) + "\r\n";
        // Step scanning without a second switch falls back to automatic scanning, so the second
        // button is needed for the method to be tried at all.
        if (method == StepScan) global += "Switch2Button=2\r\n";
        if (random() % 2) global += "PressAtOnce=1\r\n";
        if (random() % 3 == 0) global += "LatchPress=1\r\n";
        if (random() % 3 == 0) global += "AcceptTime=" + std::to_string(random() % 2 ? 0 : 150) + "\r\n";
        // Lies between one tick interval and two, 1000 and 2000 ms.
        if (random() % 3 == 0) global += "IgnoreRepeat=1500\r\n";
        global += "FirstWait=" + std::to_string(random() % 3) + "\r\nScanLoops=" + std::to_string(random() % 3) +
                  "\r\nRepeatFire=" + std::to_string(random() % 2) + "\r\nFireOnChoose=" + std::to_string(random() % 2) +
                  "\r\nResumeAt=" + std::to_string(random() % 3) + "\r\nFirstItemWait=" + std::to_string(random() % 3) +
                  "\r\n";
        return global;
    }

    // One tick of the panel with the switches held from the last tick on.
    void PanelTick(std::uint32_t buttons) {
        services.joystickResult = 0;
        // The input is a bit mask: 1 is button 1, 2 is button 2 and 3 is both, the same numbers
        // the model takes.
        services.joystick.buttons = buttons;
        // The clock goes from one due time to the next until the wrapped handler has counted a
        // tick, so the panel is looked at only after a whole tick.
        const std::int64_t before = ticks_;
        while (ticks_ == before) backend.AdvanceTo(*backend.NextDue(*form->Timer1));
    }

    void StartPanel() {
        Start();
        form->Clock = [this] { return backend.Now(); };
        // The handler is copied before it is replaced; the lambda keeps that copy and runs it
        // first, so the count rises only after the tick's work is done.
        auto tick = form->Timer1->onTimer;
        form->Timer1->onTimer = [this, tick] {
            tick();
            ++ticks_;
        };
    }

    std::int64_t ticks_ = 0;
};

TEST_F(ScannerPropertyTest, ThePanelAndTheScannerAloneAgreeTickByTick) {
    // Fixed seeds make a failure repeatable: the seed in the message brings back the same sheets,
    // settings and inputs.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        NewApplication();
        ticks_ = 0;
        WriteSheet("a.ini", "a", RandomSheet(random, true), random() % 3 == 0 ? "RepeatFire=0\r\n" : "");
        WriteSheet("b.ini", "b", RandomSheet(random, true));
        WriteSheet("c.ini", "c", RandomSheet(random, false));
        int method = 0;
        WriteSettings({"a.ini", "b.ini"}, RandomSettings(random, method));
        // The model reads the same folder as the panel, so sheets and settings must be written
        // before this.
        const tool::ScanModel model = tool::BuildScanModel(dir.Path().string() + "/");
        tool::TypingState alone = tool::StartState(model);
        StartPanel();

        const int inputs = tool::InputCount(model);
        std::string pattern;
        for (int t = 0; t < 120; ++t) {
            // Held for one to three ticks, as a person holds a switch.
            const int input = random() % 2 == 0 ? static_cast<int>(random() % inputs) : pattern.empty() ? 0 : pattern.back() - '0';
            // Serves twice: its last character is the input still held when no new one is drawn,
            // and the whole string goes into the failure message.
            pattern += static_cast<char>('0' + input);
            std::u32string typed;
            int fired = -1;
            // The model ticks first, so when it gives up the panel is not ticked and no
            // half-followed state is compared.
            if (!tool::Tick(model, alone, input, typed, fired)) break;  // a label the model does not follow
            PanelTick(static_cast<std::uint32_t>(input));
            ASSERT_EQ(SeenIn(form->scan.scanner, form->firing.LockFlags), SeenIn(alone.scanner, alone.firing.LockFlags))
                << "seed " << seed << ", ticks " << pattern;
        }
    }
}

// Both a copy and a scanner made again from the key (as the typing-cost
// search keeps its states) must go on exactly as the original.
TEST_F(ScannerPropertyTest, ACopyContinuesExactlyAsTheOriginal) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        WriteSheet("a.ini", "a", RandomSheet(random, true));
        WriteSheet("b.ini", "b", RandomSheet(random, true));
        WriteSheet("c.ini", "c", RandomSheet(random, false));
        int method = 0;
        WriteSettings({"a.ini", "b.ini"}, RandomSettings(random, method));
        const tool::ScanModel model = tool::BuildScanModel(dir.Path().string() + "/");
        tool::TypingState original = tool::StartState(model);
        std::vector<int> inputs;
        for (int t = 0; t < 60; ++t) inputs.push_back(static_cast<int>(random() % tool::InputCount(model)));
        // Can be 0, which copies the untouched start state, and is at most 59, the last tick.
        const std::size_t copyAt = random() % inputs.size();
        std::optional<tool::TypingState> copy, restored;
        std::u32string typedByOriginal, typedByCopy, typedByRestored;
        for (std::size_t t = 0; t < inputs.size(); ++t) {
            // The copies are made before tick t runs, so they take that tick along with the
            // original.
            if (t == copyAt) {
                copy = original;
                ASSERT_EQ(copy->Key(), original.Key());
                EXPECT_EQ(ScannerHash{}(copy->scanner), ScannerHash{}(original.scanner));
                // Restoring works on a state already started from the same model; the key then
                // overwrites its progress.
                restored = tool::StartState(model);
                const std::string key = original.Key();
                KeyReader reader(key, 12345);  // another moment: only ages are kept
                restored->RestoreKey(reader);
                ASSERT_EQ(restored->Key(), original.Key());
            }
            // Reset on each tick, so a tick that fires nothing compares -1 with -1.
            int fired = -1, firedByCopy = -1, firedByRestored = -1;
            const bool followed = tool::Tick(model, original, inputs[t], typedByOriginal, fired);
            if (copy) {
                // The copies must also give up on the same tick as the original, which is why the
                // break waits until after these checks.
                ASSERT_EQ(tool::Tick(model, *copy, inputs[t], typedByCopy, firedByCopy), followed) << "seed " << seed;
                ASSERT_EQ(tool::Tick(model, *restored, inputs[t], typedByRestored, firedByRestored), followed);
                ASSERT_EQ(copy->Key(), original.Key()) << "seed " << seed << ", tick " << t;
                ASSERT_EQ(restored->Key(), original.Key()) << "seed " << seed << ", tick " << t;
                ASSERT_EQ(firedByCopy, fired);
                ASSERT_EQ(firedByRestored, fired);
            }
            if (!followed) break;
        }
        // The original also typed before the copy was made, so the copy's text is only its tail:
        // with copyAt 40 the copy holds what ticks 40 to 59 typed. If the run stopped earlier,
        // both copied texts are empty and the checks hold trivially.
        EXPECT_TRUE(typedByOriginal.ends_with(typedByCopy)) << "seed " << seed;
        EXPECT_EQ(typedByRestored, typedByCopy) << "seed " << seed;
    }
}

}  // namespace
}  // namespace scankeys
