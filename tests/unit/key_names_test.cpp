/*
 * Checks the table that gives keys their display names. It must hold no key or name twice, and it
 * must cover the keys that the sample sheets type. For that, the last test loads the sample INI
 * files, parses their label records and looks up the key bytes it finds.
 */
#include "text/key_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/ini_file.h"
#include "sheets/label_record.h"

namespace scankeys {
namespace {

// Gives a pointer into the table, or nullptr for a key without a row, so callers test it before
// use.
const KeyNameRow* RowOf(std::uint8_t key) {
    for (const KeyNameRow& row : KeyNameRows())
        if (row.key == key) return &row;
    return nullptr;
}

TEST(KeyNames, HankakuZenkakuIsTheKeyThatTurnsTheImeOnAndOff) {
    ASSERT_NE(RowOf(kVkKanji), nullptr);
    EXPECT_EQ(kVkKanji, 0x19);
    EXPECT_EQ(RowOf(kVkKanji)->name, "半角/全角");
}

TEST(KeyNames, EachKeyAndEachNameIsListedOnce) {
    std::set<std::uint8_t> keys;
    std::set<std::string> names;
    for (const KeyNameRow& row : KeyNameRows()) {
        EXPECT_TRUE(keys.insert(row.key).second) << int(row.key);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_FALSE(row.name.empty()) << int(row.key);
    }
}

// A mouse label's key data are an action and distances, not keys.
TEST(KeyNames, EveryKeyTheSamplesTypeHasAName) {
    int keysSeen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SCANKEYS_SAMPLES_DIR)) {
        if (entry.path().extension() != ".ini" || entry.path().filename() == "scankeys.ini") continue;
        const IniDocument sheet = IniDocument::Load(entry.path().string());
        const std::int32_t count = sheet.ReadInteger("def", "label_num", 1);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string key = "label" + std::to_string(i);
            const LabelRecord record = ParseLabelRecord(sheet.Find("labels", key).value_or(""));
            // Commands that take no key data are skipped along with mouse labels.
            if (record.kind == kMouseLabel || !KeyDataFieldOf(record.kind, record.commandCode)) continue;
            for (const std::uint8_t vk : record.keyData) {
                ++keysSeen;
                EXPECT_NE(RowOf(vk), nullptr) << entry.path().filename() << " " << key << ": " << int(vk);
            }
        }
    }
    // Without a minimum, an empty samples folder would pass unnoticed.
    EXPECT_GT(keysSeen, 100);
}

}  // namespace
}  // namespace scankeys
