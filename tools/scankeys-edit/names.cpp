#include "names.h"

#include <cstdio>

#include "base/integer_syntax.h"
#include "base/text.h"
#include "labels/synthesis.h"

namespace scankeys::edit {
namespace {

// The tables are written in UTF-8 and held in Shift_JIS.
std::vector<Named> Sjis(std::vector<Named> list) {
    for (Named& named : list) named.name = Utf8ToCp932(named.name);
    return list;
}

}  // namespace

const std::vector<Named>& KeyNames() {
    static const std::vector<Named> list = Sjis({
        {0x08, "BackSpace (後退)"},
        {0x09, "Tab"},
        {0x0D, "Enter (改行)"},
        {0x1B, "Esc"},
        {0x20, "スペース"},
        {0x10, "Shift"},
        {0x11, "Ctrl"},
        {0x12, "Alt"},
        {0x5B, "Windows"},
        {0x5D, "アプリケーション"},
        {0x14, "英数 (Caps Lock)"},
        {0xF3, "半角/全角"},
        {0x1D, "無変換"},
        {0x1C, "変換"},
        {0xF2, "カタカナ/ひらがな"},
        {0x25, "← (左)"},
        {0x26, "↑ (上)"},
        {0x27, "→ (右)"},
        {0x28, "↓ (下)"},
        {0x24, "Home"},
        {0x23, "End"},
        {0x21, "Page Up"},
        {0x22, "Page Down"},
        {0x2D, "Insert (挿入)"},
        {0x2E, "Delete (削除)"},
        {0x2C, "Print Screen"},
        {0x90, "Num Lock"},
        {0x30, "0"},
        {0x31, "1"},
        {0x32, "2"},
        {0x33, "3"},
        {0x34, "4"},
        {0x35, "5"},
        {0x36, "6"},
        {0x37, "7"},
        {0x38, "8"},
        {0x39, "9"},
        {0x41, "A"},
        {0x42, "B"},
        {0x43, "C"},
        {0x44, "D"},
        {0x45, "E"},
        {0x46, "F"},
        {0x47, "G"},
        {0x48, "H"},
        {0x49, "I"},
        {0x4A, "J"},
        {0x4B, "K"},
        {0x4C, "L"},
        {0x4D, "M"},
        {0x4E, "N"},
        {0x4F, "O"},
        {0x50, "P"},
        {0x51, "Q"},
        {0x52, "R"},
        {0x53, "S"},
        {0x54, "T"},
        {0x55, "U"},
        {0x56, "V"},
        {0x57, "W"},
        {0x58, "X"},
        {0x59, "Y"},
        {0x5A, "Z"},
        {0xBD, "- (ほ)"},
        {0xDE, "^ (へ)"},
        {0xDC, "￥ (ー)"},
        {0xC0, "@ (゛)"},
        {0xDB, "[ (゜)"},
        {0xBB, "; (れ)"},
        {0xBA, ": (け)"},
        {0xDD, "] (む)"},
        {0xBC, ", (ね)"},
        {0xBE, ". (る)"},
        {0xBF, "/ (め)"},
        {0xE2, "\\ (ろ)"},
        {0x70, "F1"},
        {0x71, "F2"},
        {0x72, "F3"},
        {0x73, "F4"},
        {0x74, "F5"},
        {0x75, "F6"},
        {0x76, "F7"},
        {0x77, "F8"},
        {0x78, "F9"},
        {0x79, "F10"},
        {0x7A, "F11"},
        {0x7B, "F12"},
        {0x60, "テンキー 0"},
        {0x61, "テンキー 1"},
        {0x62, "テンキー 2"},
        {0x63, "テンキー 3"},
        {0x64, "テンキー 4"},
        {0x65, "テンキー 5"},
        {0x66, "テンキー 6"},
        {0x67, "テンキー 7"},
        {0x68, "テンキー 8"},
        {0x69, "テンキー 9"},
        {0x6A, "テンキー *"},
        {0x6B, "テンキー +"},
        {0x6D, "テンキー -"},
        {0x6E, "テンキー ."},
        {0x6F, "テンキー /"},
    });
    return list;
}

const std::vector<Named>& MouseActionNames() {
    static const std::vector<Named> list = Sjis({
        {0x01, "左クリック"},
        {0x02, "左ダブルクリック"},
        {0x03, "中クリック"},
        {0x04, "中ダブルクリック"},
        {0x05, "右クリック"},
        {0x06, "右ダブルクリック"},
        {0x08, "左ボタンを押す"},
        {0x09, "左ボタンを離す"},
        {0x0A, "中ボタンを押す"},
        {0x0B, "中ボタンを離す"},
        {0x0C, "右ボタンを押す"},
        {0x0D, "右ボタンを離す"},
        {0x25, "カーソルを動かす"},
    });
    return list;
}

const std::vector<Named>& CommandNames() {
    static const std::vector<Named> list = Sjis({
        {0x10, "Shift を押しながらキーを打つ"},
        {0x11, "Ctrl を押しながらキーを打つ"},
        {0x12, "Alt を押しながらキーを打つ"},
        {0xC1, "パネルを終わる"},
        {0xC2, "次のシートへ"},
        {0xC3, "前のシートへ"},
        {0xC4, "プログラムを起動してシートを開く"},
        {0xC5, "プログラムを起動する"},
        {0xC6, "シートを開く"},
        {0xC7, "このシートを閉じる"},
        {0xC8, "前面のウィンドウを閉じる"},
        {0xC9, "Shift を固定/解除"},
        {0xCA, "Ctrl を固定/解除"},
        {0xCB, "Alt を固定/解除"},
        {0xCC, "起動したプログラムを前面に出す"},
        {0xCD, "シートを選んで開く"},
        {0xCE, "ファイルを選んで開く"},
        {0xCF, "タッチ入力の切り替え"},
        {0xD0, "スキャンを速く"},
        {0xD1, "スキャンを遅く"},
        {0xD2, "一時停止"},
        {0xD3, "呼び出しベルを鳴らす"},
        {0xD4, "文字を入力する"},
        {0xD5, "文字を読み上げる"},
        {0xD6, "書いたメッセージを読み上げる"},
        {0xD7, "書いたメッセージを消す"},
        {0xD8, "予測の言葉を打つ (文字に何番目か)"},
    });
    return list;
}

std::string NameOf(const std::vector<Named>& list, std::int32_t code) {
    for (const Named& named : list)
        if (named.code == code) return named.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(code) & 0xFFu);
    return hex;
}

std::string KeyName(std::int32_t vk) { return NameOf(KeyNames(), vk); }

std::string MoveDistancesText(const std::vector<std::uint8_t>& keys) {
    auto at = [&](std::size_t i) { return i < keys.size() ? static_cast<std::int8_t>(keys[i]) : 0; };
    return std::to_string(at(1)) + ", " + std::to_string(at(2));
}

std::optional<std::vector<std::uint8_t>> MoveKeysFromText(std::string_view text) {
    std::vector<std::uint8_t> keys{static_cast<std::uint8_t>(MouseMoveBy)};
    std::size_t i = 0;
    for (int n = 0; n < 2; ++n) {
        while (i < text.size() && (text[i] == ' ' || (n == 1 && text[i] == ','))) ++i;
        const std::size_t end = text.find_first_of(", ", i);
        const auto value = TryParseInteger(text.substr(i, end == std::string_view::npos ? text.size() - i : end - i));
        if (!value || *value < -128 || *value > 127) return std::nullopt;
        keys.push_back(static_cast<std::uint8_t>(*value));
        i = end == std::string_view::npos ? text.size() : end;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return std::nullopt;
    return keys;
}

}  // namespace scankeys::edit
