/*
 * Gives the editor readable names for numeric codes and converts a cursor move between its key
 * bytes and typed text. The name tables are static locals: the first call of an accessor builds
 * the list and converts it to Shift_JIS, and later calls hand out the same vector by reference.
 * NameOf searches whichever table it is given, and KeyName is that search over the key table.
 * MoveDistancesText and MoveKeysFromText are counterparts over a byte list that holds the action
 * code and then two signed distances.
 */
#include "names.h"

#include <cstdio>

#include "base/integer_syntax.h"
#include "base/text.h"
#include "labels/synthesis.h"
#include "sheets/command_codes.h"
#include "text/key_names.h"

namespace scankeys::edit {
namespace {

// The tables are written in UTF-8 and held in Shift_JIS.
std::vector<Named> Sjis(std::vector<Named> list) {
    for (Named& named : list) named.name = Utf8ToCp932(named.name);
    return list;
}

}  // namespace

const std::vector<Named>& KeyNames() {
    static const std::vector<Named> list = [] {
        std::vector<Named> names;
        for (const KeyNameRow& row : KeyNameRows()) names.push_back({row.key, row.name});
        return Sjis(std::move(names));
    }();
    return list;
}

const std::vector<Named>& MouseActionNames() {
    static const std::vector<Named> list = Sjis({
        {MouseLeftClick, "左クリック"},
        {MouseLeftDouble, "左ダブルクリック"},
        {MouseMiddleClick, "中クリック"},
        {MouseMiddleDouble, "中ダブルクリック"},
        {MouseRightClick, "右クリック"},
        {MouseRightDouble, "右ダブルクリック"},
        {MouseLeftDown, "左ボタンを押す"},
        {MouseLeftUp, "左ボタンを離す"},
        {MouseMiddleDown, "中ボタンを押す"},
        {MouseMiddleUp, "中ボタンを離す"},
        {MouseRightDown, "右ボタンを押す"},
        {MouseRightUp, "右ボタンを離す"},
        {MouseMoveBy, "カーソルを動かす"},
    });
    return list;
}

const std::vector<Named>& CommandNames() {
    static const std::vector<Named> list = Sjis({
        {CmdShiftKeys, "Shift を押しながらキーを打つ"},
        {CmdCtrlKeys, "Ctrl を押しながらキーを打つ"},
        {CmdAltKeys, "Alt を押しながらキーを打つ"},
        {CmdQuit, "パネルを終わる"},
        {CmdNextSheet, "次のシートへ"},
        {CmdPrevSheet, "前のシートへ"},
        {CmdLaunchAndLoad, "プログラムを起動してシートを開く"},
        {CmdLaunch, "プログラムを起動する"},
        {CmdLoadSheet, "シートを開く"},
        {CmdCloseSheet, "このシートを閉じる"},
        {CmdCloseForeground, "前面のウィンドウを閉じる"},
        {CmdShiftLock, "Shift を固定/解除"},
        {CmdCtrlLock, "Ctrl を固定/解除"},
        {CmdAltLock, "Alt を固定/解除"},
        {CmdShowLaunched, "起動したプログラムを前面に出す"},
        {CmdChooseSheet, "シートを選んで開く"},
        {CmdShellOpen, "ファイルを選んで開く"},
        {CmdKeyTouch, "タッチ入力の切り替え"},
        {CmdFaster, "スキャンを速く"},
        {CmdSlower, "スキャンを遅く"},
        {CmdPause, "一時停止"},
        {CmdCallBell, "呼び出しベルを鳴らす"},
        {CmdTypeText, "文字を入力する"},
        {CmdSayText, "文字を読み上げる"},
        {CmdSayMessage, "書いたメッセージを読み上げる"},
        {CmdClearMessage, "書いたメッセージを消す"},
        {CmdPredict, "予測の言葉を打つ (文字に何番目か)"},
    });
    return list;
}

// The first entry with the code wins. A code without an entry is shown by its low byte in two
// digits, so 5 gives "0x05" and -1 gives "0xFF".
std::string NameOf(const std::vector<Named>& list, std::int32_t code) {
    for (const Named& named : list)
        if (named.code == code) return named.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code) & 0xFFu);
    return hex;
}

std::string KeyName(std::int32_t vk) { return NameOf(KeyNames(), vk); }

std::string MoveDistancesText(const std::vector<std::uint8_t>& keys) {
    // The cast reads a stored byte as signed: 0xFB shows as -5.
    auto at = [&](std::size_t i) { return i < keys.size() ? static_cast<std::int8_t>(keys[i]) : 0; };
    return std::to_string(at(1)) + ", " + std::to_string(at(2));
}

std::optional<std::vector<std::uint8_t>> MoveKeysFromText(std::string_view text) {
    std::vector<std::uint8_t> keys{static_cast<std::uint8_t>(MouseMoveBy)};
    std::size_t i = 0;
    // For "5, -3" the first pass takes 5; the second skips the comma and the blank and stores -3
    // as 0xFD. A comma is skipped before the second number but not before the first.
    for (int n = 0; n < 2; ++n) {
        while (i < text.size() && (text[i] == ' ' || (n == 1 && text[i] == ','))) ++i;
        const std::size_t end = text.find_first_of(", ", i);
        const auto value = TryParseInteger(text.substr(i, end == std::string_view::npos ? text.size() - i : end - i));
        // The range is checked before the cast, or 200 would be stored as the byte that reads back
        // as -56.
        if (!value || *value < -128 || *value > 127) return std::nullopt;
        keys.push_back(static_cast<std::uint8_t>(*value));
        i = end == std::string_view::npos ? text.size() : end;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Anything but blanks after the second number, as in "1, 2, 3", rejects the whole input.
    if (i != text.size()) return std::nullopt;
    return keys;
}

}  // namespace scankeys::edit
