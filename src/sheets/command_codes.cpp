/*
 * Looks up, by command code, which fields a label record holds after that code. Reading, writing
 * and finding positions in label_record.cpp all follow this table, so changing a row changes the
 * record format.
 */
#include "sheets/command_codes.h"

namespace scankeys {
namespace {

using enum CommandExtra;

constexpr CommandExtra kModifiedKeys[] = {kKeys};
// Order is position: the command line is field 9 of the record, the sheet file field 10.
constexpr CommandExtra kProgramAndSheet[] = {kCommandLine, kSheetFile};
constexpr CommandExtra kProgram[] = {kCommandLine};
constexpr CommandExtra kSheet[] = {kSheetFile};
constexpr CommandExtra kOneText[] = {kText};
constexpr CommandExtra kSlot[] = {kPredictionSlot};

struct CommandRecord {
    std::int32_t code;
    std::span<const CommandExtra> extras;
};

// Every command whose record goes on after the code.
constexpr CommandRecord kCommandRecords[] = {
    {CmdShiftKeys, kModifiedKeys},
    {CmdCtrlKeys, kModifiedKeys},
    {CmdAltKeys, kModifiedKeys},
    {CmdLaunchAndLoad, kProgramAndSheet},
    {CmdLaunch, kProgram},
    {CmdLoadSheet, kSheet},
    {CmdTypeText, kOneText},
    {CmdSayText, kOneText},
    {CmdPredict, kSlot},
};

}  // namespace

std::span<const CommandExtra> CommandExtrasOf(std::int32_t code) {
    for (const CommandRecord& row : kCommandRecords)
        if (row.code == code) return row.extras;
    // An unlisted code gives an empty span, so its record ends with the code.
    return {};
}

}  // namespace scankeys
