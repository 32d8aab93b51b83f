#pragma once
// What a carer reads in the editor for the codes of a record: keys, mouse
// actions and commands by their Japanese names (Shift_JIS).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys::edit {

struct Named {
    std::int32_t code;
    std::string name;  // Shift_JIS
};

// The keys of the Japanese keyboard (KeyNameRows), in list order.
const std::vector<Named>& KeyNames();
// The mouse actions a mouse label starts with.
const std::vector<Named>& MouseActionNames();
// Every command the panel has.
const std::vector<Named>& CommandNames();

// The distances of a "カーソルを動かす" label's keys (MouseMoveBy, across, down) as
// the property pane shows them: "across, down", a missing one as 0.
std::string MoveDistancesText(const std::vector<std::uint8_t>& keys);
// The keys of a cursor move by the distances typed as "across, down" (or
// with blanks between), each -128 to 127; nothing for any other text.
std::optional<std::vector<std::uint8_t>> MoveKeysFromText(std::string_view text);

// The name in the list, or the code in hexadecimal ("0x5F").
std::string KeyName(std::int32_t vk);
std::string NameOf(const std::vector<Named>& list, std::int32_t code);

}  // namespace scankeys::edit
