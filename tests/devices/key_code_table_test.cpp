/*
 * Checks the key-code table against the code that relies on it: modifier rows first, each ordinary
 * keyboard key once, then media, system, macro and special rows, plus scan-code lookups, the Linux
 * key mapping, the names given to function codes, and the text files behind those names. The Mod
 * and Codes helpers turn rows into plain code values so that two tables can be compared by code
 * alone. Each test reads the shared tables and, where needed, the data files under
 * TALONYX_SOURCE_DIR, and none depends on another.
 */
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>
#include <linux/input-event-codes.h>

#include "devices/function_code_codec.h"
#include "devices/key_code_table.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

using namespace function_type;

// A code with no key usage and only modifier bits set; for example Mod(0x40) is KeyCode(0, 0x40),
// which the Linux map below gives to right Alt.
constexpr FunctionCode Mod(uint8_t bits) {
    return KeyCode(0, bits);
}

// Keeps only the codes of category rows, in order, so that two row lists can be compared while
// their names are ignored.
std::vector<FunctionCode> Codes(std::span<const CategoryRow> rows) {
    std::vector<FunctionCode> codes;
    for (const CategoryRow& row : rows)
        codes.push_back(row.code);
    return codes;
}

// The same projection for key-code table rows, so that a slice of the table can be compared with a
// category's rows.
std::vector<FunctionCode> Codes(std::span<const KeyCodeRow> rows) {
    std::vector<FunctionCode> codes;
    for (const KeyCodeRow& row : rows)
        codes.push_back(row.code);
    return codes;
}

TEST(KeyCodeTable, RowsAreGroupedAsTheCaptureAndTheCaptionsExpect) {
    const auto table = KeyCodeTable();
    // The fixed slice offsets used below (114, 132, 135) only hold while the table has exactly
    // kKeyCodeRows rows.
    ASSERT_EQ(table.size(), kKeyCodeRows);

    // The caption of a code with modifier bits names row `bit` for each bit.
    for (size_t bit = 0; bit < kModifierKeyRows; ++bit)
        EXPECT_EQ(table[bit].code, Mod(static_cast<uint8_t>(1u << bit))) << "row " << bit;

    // The 106 rows after the modifiers must be plain keyboard keys without modifier bits. A
    // multiset keeps repeated usages, so a key listed twice makes the comparison fail instead of
    // being merged away.
    std::multiset<uint8_t> usages;
    for (const KeyCodeRow& row : table.subspan(kModifierKeyRows, 106)) {
        EXPECT_EQ(row.code[0], kKeyboardKey) << row.name;
        EXPECT_EQ(row.code[1], 0) << row.name;
        usages.insert(row.code[2]);
    }
    // IsOrdinaryKeyUsage is checked over all 256 usages and must pick exactly the set the table
    // holds, so the predicate and the table cannot drift apart.
    std::multiset<uint8_t> ordinary;
    for (int usage = 0; usage < 256; ++usage) {
        if (IsOrdinaryKeyUsage(static_cast<uint8_t>(usage))) ordinary.insert(static_cast<uint8_t>(usage));
    }
    // Usages 0x04 to 0x65 give 98 values, and the eight international usages bring this to 106,
    // the length of the slice checked above.
    std::multiset<uint8_t> expected{0x85, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x90, 0x91};
    for (int usage = 0x04; usage <= 0x65; ++usage)
        expected.insert(static_cast<uint8_t>(usage));
    EXPECT_EQ(usages, expected) << "every ordinary key exactly once";
    EXPECT_EQ(ordinary, expected);

    // The media slice (18 rows) and the system slice (3 rows) must match the category rows code
    // for code and in order. The last seven rows are the five macro keys, 0xA2 with index 1 to 5,
    // and two special keys. That puts the table's end at 135 + 7 = 142 rows.
    EXPECT_EQ(Codes(table.subspan(114, 18)), Codes(CategoryRows(key_category::kMedia)));
    EXPECT_EQ(Codes(table.subspan(132, 3)), Codes(CategoryRows(key_category::kSystem)));
    EXPECT_EQ(Codes(table.subspan(135)), (std::vector<FunctionCode>{{kMacroKey, 0xA2, 1},
                                                                    {kMacroKey, 0xA2, 2},
                                                                    {kMacroKey, 0xA2, 3},
                                                                    {kMacroKey, 0xA2, 4},
                                                                    {kMacroKey, 0xA2, 5},
                                                                    {kSpecialKey, 0x01, 0},
                                                                    {kSpecialKey, 0x1B, 0}}));

    // Rows before kCapturableKeyRows need a non-zero scan code that is unique as a (scan code,
    // extended) pair, because FindKeyRowByScanCode returns a single row per pair. Later rows
    // cannot be captured and must carry scan code 0. Names must be unique across the whole table.
    std::set<std::pair<uint8_t, bool>> scans;
    std::set<std::string> names;
    for (size_t r = 0; r < table.size(); ++r) {
        EXPECT_TRUE(names.insert(table[r].name).second) << "name twice: " << table[r].name;
        if (r < kCapturableKeyRows) {
            EXPECT_NE(table[r].scanCode, 0) << table[r].name;
            EXPECT_TRUE(scans.insert({table[r].scanCode, table[r].extended}).second)
                << "scan code twice: " << table[r].name;
        } else {
            EXPECT_EQ(table[r].scanCode, 0) << table[r].name;
        }
    }
}

// The key pictures name each position by the row of its default code; only the key beside the game
// mode key has none, and is named all the same.
TEST(KeyCodeTable, EveryKeyboardPositionWithAKeyHasAName) {
    // Empty positions are skipped. Special key 0x24 has no table row, but NameOfFunction must
    // still give it a name (keyboard_key_Mode in the naming test) rather than fall back to
    // close_text.
    for (const FunctionCode& code : KeyboardPositionDefaults()) {
        if (code == kEmptyKeyCode) continue;
        if (code != FunctionCode{kSpecialKey, 0x24, 0}) {
            EXPECT_NE(FindKeyRow(code), nullptr)
                << int(code[0]) << " " << int(code[1]) << " " << int(code[2]);
        }
        EXPECT_NE(NameOfFunction(code, {}).textIds, std::vector<std::string>{"close_text"});
    }
}

TEST(KeyCodeTable, ScanCodesFindTheirKey) {
    struct Case {
        uint8_t scan;
        bool extended;
        FunctionCode code;
    };
    // The extended flag separates keys that share a scan code. The same scan code can land on
    // unrelated usages, for example 0x37 gives keypad * when plain and Print Screen when extended.
    const Case cases[] = {
        {0x1D, false, Mod(modifier::kLeftCtrl)},
        {0x1D, true, Mod(modifier::kRightCtrl)},
        {0x38, true, Mod(modifier::kRightAlt)},
        {0x36, true, Mod(modifier::kRightShift)},
        {0x1C, false, KeyCode(0x28)},
        {0x1C, true, KeyCode(0x58)}, // Enter, keypad Enter
        {0x45, false, KeyCode(0x48)},
        {0x45, true, KeyCode(0x53)}, // Pause, Num Lock
        {0x37, false, KeyCode(0x55)},
        {0x37, true, KeyCode(0x46)}, // keypad *, Print Screen
        {0x35, true, KeyCode(0x54)},
        {0x2E, false, KeyCode(0x06)}, // keypad /, C
        {0x7D, false, KeyCode(0x89)},
        {0x72, false, KeyCode(0x90)}, // Yen, Hangul
    };
    for (const Case& c : cases) {
        const KeyCodeRow* row = FindKeyRowByScanCode(c.scan, c.extended);
        ASSERT_NE(row, nullptr) << int(c.scan) << " " << c.extended;
        EXPECT_EQ(row->code, c.code) << row->name;
    }
    // These pairs must match no row. Extended 0x1E and plain 0x36 have no key. Scan code 0 is what
    // every non-capturable row carries, so it must never find one of them.
    for (const auto& [scan, extended] : {std::pair<uint8_t, bool>{0x1E, true}, {0x36, false}, {0x00, false}})
        EXPECT_EQ(FindKeyRowByScanCode(scan, extended), nullptr) << int(scan) << " " << extended;

    // FindKeyRow looks up by code. Usage 0x66 lies just past the ordinary range, which ends at
    // 0x65, so it has no row.
    EXPECT_EQ(FindKeyRow(KeyCode(0x32))->name, std::string("keyboard_key_Non-US #"));
    EXPECT_EQ(FindKeyRow(KeyCode(0x66)), nullptr);
}

// Each Linux key and the code of the key it is: the HID usage, or the modifier bit.
std::map<uint32_t, FunctionCode> LinuxKeysAndTheirCodes() {
    // Keys whose Linux codes are not consecutive with their HID usages are listed one by one; the
    // runs are filled in by the loops below.
    std::map<uint32_t, FunctionCode> keys{
        {KEY_LEFTCTRL, Mod(0x01)},       {KEY_LEFTSHIFT, Mod(0x02)},
        {KEY_LEFTALT, Mod(0x04)},        {KEY_LEFTMETA, Mod(0x08)},
        {KEY_RIGHTCTRL, Mod(0x10)},      {KEY_RIGHTSHIFT, Mod(0x20)},
        {KEY_RIGHTALT, Mod(0x40)},       {KEY_RIGHTMETA, Mod(0x80)},
        {KEY_ENTER, KeyCode(0x28)},      {KEY_ESC, KeyCode(0x29)},
        {KEY_BACKSPACE, KeyCode(0x2A)},  {KEY_TAB, KeyCode(0x2B)},
        {KEY_SPACE, KeyCode(0x2C)},      {KEY_MINUS, KeyCode(0x2D)},
        {KEY_EQUAL, KeyCode(0x2E)},      {KEY_LEFTBRACE, KeyCode(0x2F)},
        {KEY_RIGHTBRACE, KeyCode(0x30)}, {KEY_BACKSLASH, KeyCode(0x31)},
        {KEY_SEMICOLON, KeyCode(0x33)},  {KEY_APOSTROPHE, KeyCode(0x34)},
        {KEY_GRAVE, KeyCode(0x35)},      {KEY_COMMA, KeyCode(0x36)},
        {KEY_DOT, KeyCode(0x37)},        {KEY_SLASH, KeyCode(0x38)},
        {KEY_CAPSLOCK, KeyCode(0x39)},   {KEY_F11, KeyCode(0x44)},
        {KEY_F12, KeyCode(0x45)},        {KEY_SYSRQ, KeyCode(0x46)},
        {KEY_SCROLLLOCK, KeyCode(0x47)}, {KEY_PAUSE, KeyCode(0x48)},
        {KEY_INSERT, KeyCode(0x49)},     {KEY_HOME, KeyCode(0x4A)},
        {KEY_PAGEUP, KeyCode(0x4B)},     {KEY_DELETE, KeyCode(0x4C)},
        {KEY_END, KeyCode(0x4D)},        {KEY_PAGEDOWN, KeyCode(0x4E)},
        {KEY_RIGHT, KeyCode(0x4F)},      {KEY_LEFT, KeyCode(0x50)},
        {KEY_DOWN, KeyCode(0x51)},       {KEY_UP, KeyCode(0x52)},
        {KEY_NUMLOCK, KeyCode(0x53)},    {KEY_KPSLASH, KeyCode(0x54)},
        {KEY_KPASTERISK, KeyCode(0x55)}, {KEY_KPMINUS, KeyCode(0x56)},
        {KEY_KPPLUS, KeyCode(0x57)},     {KEY_KPENTER, KeyCode(0x58)},
        {KEY_KP1, KeyCode(0x59)},        {KEY_KP2, KeyCode(0x5A)},
        {KEY_KP3, KeyCode(0x5B)},        {KEY_KP4, KeyCode(0x5C)},
        {KEY_KP5, KeyCode(0x5D)},        {KEY_KP6, KeyCode(0x5E)},
        {KEY_KP7, KeyCode(0x5F)},        {KEY_KP8, KeyCode(0x60)},
        {KEY_KP9, KeyCode(0x61)},        {KEY_KP0, KeyCode(0x62)},
        {KEY_KPDOT, KeyCode(0x63)},      {KEY_102ND, KeyCode(0x64)},
        {KEY_COMPOSE, KeyCode(0x65)},    {KEY_KPCOMMA, KeyCode(0x85)},
        {KEY_RO, KeyCode(0x87)},         {KEY_KATAKANAHIRAGANA, KeyCode(0x88)},
        {KEY_YEN, KeyCode(0x89)},        {KEY_HENKAN, KeyCode(0x8A)},
        {KEY_MUHENKAN, KeyCode(0x8B)},   {KEY_HANGEUL, KeyCode(0x90)},
        {KEY_HANJA, KeyCode(0x91)},
    };
    const uint32_t letters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    // Linux KEY_A to KEY_Z are not in alphabetical code order, hence the array. Index i maps to
    // usage 0x04 + i, so KEY_C (index 2) gives 0x06.
    for (uint8_t i = 0; i < 26; ++i)
        keys[letters[i]] = KeyCode(static_cast<uint8_t>(0x04 + i));
    // Linux numbers KEY_1 to KEY_0 and KEY_F1 to KEY_F10 in runs, and HID does the same from 0x1E
    // and 0x3A. One index therefore serves both runs. F11 and F12 break the run on the Linux side
    // and are listed above.
    for (uint8_t i = 0; i < 10; ++i) { // KEY_1 .. KEY_9, KEY_0
        keys[KEY_1 + i] = KeyCode(static_cast<uint8_t>(0x1E + i));
        keys[KEY_F1 + i] = KeyCode(static_cast<uint8_t>(0x3A + i));
    }
    return keys;
}

TEST(KeyCodeTable, LinuxKeysReachEveryCapturableRowAndNoOtherKey) {
    const auto expected = LinuxKeysAndTheirCodes();
    std::set<const KeyCodeRow*> reached;
    // The loop goes one past KEY_MAX so that the first code beyond the range is also checked to
    // yield no scan code. Every unmapped key must give nothing, and every mapped key must land on
    // the row with its expected code.
    for (uint32_t key = 0; key <= KEY_MAX + 1; ++key) {
        const auto scan = ScanCodeOfLinuxKey(key);
        const auto wanted = expected.find(key);
        if (wanted == expected.end()) {
            EXPECT_FALSE(scan.has_value()) << "Linux key " << key << " is no key of the table";
            continue;
        }
        ASSERT_TRUE(scan.has_value()) << "Linux key " << key;
        const KeyCodeRow* row = FindKeyRowByScanCode(scan->code, scan->extended);
        ASSERT_NE(row, nullptr) << "Linux key " << key;
        EXPECT_EQ(row->code, wanted->second) << "Linux key " << key << " lands on " << row->name;
        reached.insert(row);
    }
    // Each mapped key inserts the row it reached, so this count shows that every capturable row
    // can be reached from some Linux key.
    EXPECT_EQ(reached.size(), kCapturableKeyRows);
}

TEST(KeyCodeTable, NamesOfFunctions) {
    // A macro's name is its entry in this list and comes back as a literal, not a text id. Indices
    // past the list's two entries (2 and 0xFF) name close_text.
    const std::vector<std::string> macros{"Reload", "Build"};
    using Ids = std::vector<std::string>;
    struct Case {
        FunctionCode code;
        FunctionName name;
    };
    // Modifier bits name their modifier rows before the key, lower bit first (Left Shift 0x02
    // before Right Ctrl 0x10). Swing direction follows the top bit of the third byte (0x85 is
    // left, 0x05 is right). Wheel 0xFF is down and 0x03 is up. Unknown usage 0x66 gives close_text
    // even when it comes with a modifier.
    const Case cases[] = {
        {KeyCode(0x06, modifier::kLeftCtrl), {Ids{"keyboard_key_Left Ctrl", "keyboard_key_C"}, ""}},
        {KeyCode(0x04, modifier::kLeftShift | modifier::kRightCtrl),
         {Ids{"keyboard_key_Left Shift", "keyboard_key_Right Ctrl", "keyboard_key_A"}, ""}},
        {Mod(modifier::kRightAlt), {Ids{"keyboard_key_Right Alt"}, ""}},
        {KeyCode(0x58), {Ids{"keyboard_key_Num Enter"}, ""}},
        {kEmptyKeyCode, {Ids{"close_text"}, ""}},
        {KeyCode(0x66), {Ids{"close_text"}, ""}},
        {KeyCode(0x66, modifier::kLeftCtrl), {Ids{"close_text"}, ""}},
        {{kMouseSwing, 0x35, 0x85}, {Ids{"mouse_key_left_Swing"}, ""}},
        {{kMouseSwing, 0x35, 0x05}, {Ids{"mouse_key_right_Swing"}, ""}},
        {{kMouseWheel, 0x00, 0xFF}, {Ids{"mouse_key_down_Swing"}, ""}},
        {{kMouseWheel, 0x00, 0x03}, {Ids{"mouse_key_up_Swing"}, ""}},
        {{kFire, 0x10, 0x05}, {Ids{"mouse_key_fire_key"}, ""}},
        {{kMacro, 1, 2}, {Ids{}, "Build"}},
        {{kMacroRepeat, 0, 9}, {Ids{}, "Reload"}},
        {{kMacro, 2, 0}, {Ids{"close_text"}, ""}},
        {{kMacroRepeat, 0xFF, 1}, {Ids{"close_text"}, ""}},
        {{kGunKey, 2, 0}, {Ids{"gun_3_txt"}, ""}},
        {{kGunKey, 4, 0}, {Ids{"close_text"}, ""}},
        {{kConsumer, 0xCD, 0x00}, {Ids{"media_play"}, ""}},
        {{kConsumer, 0x00, 0xCD}, {Ids{"close_text"}, ""}},
        {{kSystem, 0x02, 0}, {Ids{"system_sleep"}, ""}},
        {{kMouseButton, 0x02, 0}, {Ids{"mouse_key_right"}, ""}},
        {{kMouseButton, 0x03, 0}, {Ids{"close_text"}, ""}},
        {{kSensitivity, 3, 0}, {Ids{"mouse_key_DPI_loop"}, ""}},
        {{kMacroKey, 0xA2, 3}, {Ids{"keyboard_key_M3"}, ""}},
        {{kSpecialKey, 0x1B, 0}, {Ids{"keyboard_key_Game Mode"}, ""}},
        {{kSpecialKey, 0x24, 0}, {Ids{"keyboard_key_Mode"}, ""}},
        {{kNone, 0, 0}, {Ids{"close_text"}, ""}},
        {{kCombination, 0, 0}, {Ids{"close_text"}, ""}},
    };
    for (const Case& c : cases) {
        const FunctionName name = NameOfFunction(c.code, macros);
        EXPECT_EQ(name.textIds, c.name.textIds)
            << int(c.code[0]) << " " << int(c.code[1]) << " " << int(c.code[2]);
        EXPECT_EQ(name.literal, c.name.literal) << int(c.code[0]) << " " << int(c.code[1]);
    }
    // Each combination row is named Left Ctrl followed by the row's own name, which matches the
    // combination codes built with modifier::kLeftCtrl.
    for (const CategoryRow& row : CategoryRows(key_category::kCombination))
        EXPECT_EQ(NameOfFunction(row.code, macros).textIds, (Ids{"keyboard_key_Left Ctrl", row.name}));
}

// The caption must tell the direction the key editor's combo shows for the same code.
TEST(KeyCodeTable, DirectionNamesFollowTheEditorsComboRows) {
    // An empty record and zero macros are enough, because swing and wheel codes depend only on the
    // state. Counts are non-zero so that a direction is actually encoded; a wheel count of 0 in
    // direction 1 has no wire form. Combo row 0 must caption as right or up, and row 1 as left or
    // down.
    const KeyAssignmentRecord record{};
    const std::pair<int, const char*> swings[] = {{0, "mouse_key_right_Swing"}, {1, "mouse_key_left_Swing"}};
    const std::pair<int, const char*> wheels[] = {{0, "mouse_key_up_Swing"}, {1, "mouse_key_down_Swing"}};
    for (const auto& [row, id] : swings) {
        KeyPageState state;
        state.category = key_category::kSwing;
        state.swingDirection = row;
        state.fireCount = 3;
        EXPECT_EQ(NameOfFunction(EncodeFunctionCode(state, record, 0).code, {}).textIds,
                  std::vector<std::string>{id});
    }
    for (const auto& [row, id] : wheels) {
        KeyPageState state;
        state.category = key_category::kWheel;
        state.wheelDirection = row;
        state.wheelCount = 1;
        EXPECT_EQ(NameOfFunction(EncodeFunctionCode(state, record, 0).code, {}).textIds,
                  std::vector<std::string>{id});
    }
}

// The DefaultData folder under the source tree that the TALONYX_SOURCE_DIR macro points at; it
// holds the language files read below.
std::filesystem::path DataFolder() {
    return std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData";
}

// A name without a text shows the bare id on the key pictures and in the key editor.
TEST(KeyCodeTable, EveryNameAndEditorTextHasATextInBothLanguages) {
    // Collects every text id that captions and the key editor can show: fixed ids, category ids 0
    // to 11, macro mode ids 0 to 4, every table row name and every category row name. A std::set
    // drops the names that appear in more than one place.
    std::set<std::string> ids{"close_text",
                              "Key_Set",
                              "mouse_key_right_Swing",
                              "mouse_key_left_Swing",
                              "mouse_key_down_Swing",
                              "mouse_key_up_Swing",
                              "mouse_key_fire_key",
                              "keyset_direction_left",
                              "keyset_direction_right",
                              "keyset_direction_up",
                              "keyset_direction_down",
                              "keyset_delay_text",
                              "keyset_speed_text",
                              "keyset_count_text",
                              "keyset_interval_text",
                              "keyset_modifier_none",
                              "keyset_key_hint_text",
                              "key_butt_keysave_text",
                              "key_butt_keydefalut_text",
                              "key_butt_keycancel_text",
                              "key_butt_prosave_text"};
    for (int i = 0; i <= 11; ++i)
        ids.insert("keyset_category_" + std::to_string(i));
    for (int i = 0; i <= 4; ++i)
        ids.insert("keyset_macro_mode_" + std::to_string(i));
    for (const KeyCodeRow& row : KeyCodeTable())
        ids.insert(row.name);
    // Walks every category from kDefault to kCombination inclusive; categories without rows add
    // nothing.
    for (int category = key_category::kDefault; category <= key_category::kCombination; ++category) {
        for (const CategoryRow& row : CategoryRows(category))
            ids.insert(row.name);
    }
    // Each id must map to a non-empty string in both files. A missing key reads as null through a
    // const Json::Value's operator[], so isString fails and the id is reported.
    for (const char* file : {"lan_en.json", "lan_zh_CN.json"}) {
        const Json::Value texts = ReadJsonFile(DataFolder() / file);
        ASSERT_TRUE(texts.isObject()) << file;
        for (const std::string& id : ids) {
            const Json::Value& text = texts[id];
            EXPECT_TRUE(text.isString() && !text.asString().empty()) << file << " has no text for " << id;
        }
    }
}

} // namespace
} // namespace talonyx
