/*
 * Checks the exact order of key and mouse events that a list of bytes turns into. SendKeys taps
 * keys inside held modifiers, while DoMouseAction reads its first byte as an action code and, for
 * moves, the next two as distances. Each case runs on fresh fake services, whose action log is
 * compared as a whole, so an extra or misplaced event fails too.
 */
#include "labels/synthesis.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_services.h"

namespace scankeys {
namespace {

using Events = std::vector<std::string>;

// Bit 1 holds 0x10, bit 2 holds 0x11 and bit 4 holds 0x12. They go down in that order and come up
// in reverse, once around the whole list rather than around each key. Bits 3 is 1 + 2, so 0x10 and
// 0x11 enclose the tap. With no keys the modifiers are still pressed and released, and 0x10 in the
// list itself is tapped like any other key.
TEST(SendKeys, HoldsTheLockedModifiersAroundEachTap) {
    const struct {
        std::vector<std::uint8_t> keys;
        std::int32_t bits;
        Events events;
    } cases[] = {
        {{0x41, 0x42}, 0, {"keydown 0x41", "keyup 0x41", "keydown 0x42", "keyup 0x42"}},
        {{0x41}, 3, {"keydown 0x10", "keydown 0x11", "keydown 0x41", "keyup 0x41", "keyup 0x11", "keyup 0x10"}},
        {{0x41, 0x42}, 7,
         {"keydown 0x10", "keydown 0x11", "keydown 0x12", "keydown 0x41", "keyup 0x41", "keydown 0x42", "keyup 0x42",
          "keyup 0x12", "keyup 0x11", "keyup 0x10"}},
        {{}, 4, {"keydown 0x12", "keyup 0x12"}},
        {{}, 0, {}},
        {{0x10, 0x41}, 0, {"keydown 0x10", "keyup 0x10", "keydown 0x41", "keyup 0x41"}},
        {{0xFF}, 9, {"keydown 0x10", "keydown 0xFF", "keyup 0xFF", "keyup 0x10"}},  // bit 8 ignored
        {{0x31}, 1, {"keydown 0x10", "keydown 0x31", "keyup 0x31", "keyup 0x10"}},
    };
    for (const auto& c : cases) {
        FakeServices services;
        SendKeys(services, c.keys, c.bits);
        EXPECT_EQ(services.Actions(), c.events) << "bits " << c.bits;
    }
}

// A double click is the single click's pair of events sent twice. Codes 8 to 13 send one half of a
// click, so a button can stay down across calls. Codes without a button event, and an empty list,
// send nothing.
TEST(DoMouseAction, SendsTheButtonEventsOfItsCode) {
    const struct {
        std::vector<std::uint8_t> keys;
        Events events;
    } cases[] = {
        {{1}, {"mouse 0x0002", "mouse 0x0004"}},
        {{2}, {"mouse 0x0002", "mouse 0x0004", "mouse 0x0002", "mouse 0x0004"}},
        {{3}, {"mouse 0x0020", "mouse 0x0040"}},
        {{4}, {"mouse 0x0020", "mouse 0x0040", "mouse 0x0020", "mouse 0x0040"}},
        {{5}, {"mouse 0x0008", "mouse 0x0010"}},
        {{6}, {"mouse 0x0008", "mouse 0x0010", "mouse 0x0008", "mouse 0x0010"}},
        {{8}, {"mouse 0x0002"}},
        {{9}, {"mouse 0x0004"}},
        {{10}, {"mouse 0x0020"}},
        {{11}, {"mouse 0x0040"}},
        {{12}, {"mouse 0x0008"}},
        {{13}, {"mouse 0x0010"}},
        {{1, 99, 99}, {"mouse 0x0002", "mouse 0x0004"}},  // further values are ignored
        {{0}, {}}, {{7}, {}}, {{14}, {}}, {{36}, {}}, {{38}, {}}, {{129}, {}}, {{0xFF}, {}},
        {{}, {}},  // no action code
    };
    for (const auto& c : cases) {
        FakeServices services;
        DoMouseAction(services, c.keys);
        // An empty list is reported as code -1, since it has no first byte to read.
        EXPECT_EQ(services.Actions(), c.events) << "code " << (c.keys.empty() ? -1 : c.keys[0]);
    }
}

// Distances are bytes read as signed: 246 is 246 - 256 = -10, so y goes from 200 to 190. The range
// is -128 to 127. With both distances missing, the move is still sent, to the place where the
// cursor already is.
TEST(DoMouseAction, MoveByReadsSignedDistances) {
    const struct {
        std::vector<std::uint8_t> keys;
        const char* moved;  // nullptr: no move
    } cases[] = {
        {{37, 10, 246}, "cursor 110,190"},
        {{37, 200, 0}, "cursor 44,200"},  // 200 is -56
        {{37, 127, 128}, "cursor 227,72"},
        {{37, 5}, "cursor 105,200"},       // a missing distance counts as 0
        {{37}, "cursor 100,200"},
    };
    for (const auto& c : cases) {
        FakeServices services;
        services.cursor = {100, 200};
        DoMouseAction(services, c.keys);
        EXPECT_EQ(services.Actions(), Events{c.moved});
    }
    // A relative move needs a starting point; when the cursor can't be read, no move is sent at
    // all.
    FakeServices unreadable;
    unreadable.cursorReadable = false;
    DoMouseAction(unreadable, {37, 10, 10});
    EXPECT_TRUE(unreadable.Actions().empty());
}

// The moves add up, since each starts where the last one ended: 50,50 to 60,50, then 246 as -10
// gives 60,40. No button event may come between down and up, or the drag would break.
TEST(DoMouseAction, AnEightDownSomeMovesAndANineUpDrag) {
    FakeServices services;
    services.cursor = {50, 50};
    for (const std::vector<std::uint8_t>& keys : {std::vector<std::uint8_t>{8}, {37, 10, 0}, {37, 0, 246}, {9}})
        DoMouseAction(services, keys);
    EXPECT_EQ(services.Actions(), (Events{"mouse 0x0002", "cursor 60,50", "cursor 60,40", "mouse 0x0004"}));
}

}  // namespace
}  // namespace scankeys
