#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devices/function_code_codec.h"

namespace talonyx {
namespace {

namespace cat = key_category;
namespace ft = function_type;

constexpr size_t kMacros = 3;

KeyPageState State(int category, const std::function<void(KeyPageState&)>& set = {}) {
    KeyPageState s;
    s.category = category;
    if (set) set(s);
    return s;
}

// A key whose default is Esc, currently assigned F1.
KeyAssignmentRecord Record() {
    return {7, KeyCode(0x3A), 0, 3, KeyCode(0x29), 0};
}

FunctionCode Encoded(const KeyPageState& s) {
    return EncodeFunctionCode(s, Record(), kMacros).code;
}

// Codes that the page shows and stores back unchanged.
struct RoundTrip {
    std::string name;
    FunctionCode code;
    KeyPageState state;
};

class LosslessCodes : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LosslessCodes, DecodeThenEncode) {
    const auto& row = GetParam();
    const auto decoded = DecodeFunctionCode(row.code, kMacros);
    EXPECT_EQ(decoded.state, row.state);
    EXPECT_EQ(decoded.code, row.code);
    EXPECT_EQ(Encoded(row.state), row.code);
}

std::vector<RoundTrip> LosslessRows() {
    return {
        RoundTrip{"MouseMiddle",
                  {ft::kMouseButton, 0x04, 0},
                  State(cat::kMouseButton, [](auto& s) { s.mouseButtonRow = 1; })},
        RoundTrip{"MouseBack",
                  {ft::kMouseButton, 0x08, 0},
                  State(cat::kMouseButton, [](auto& s) { s.mouseButtonRow = 4; })},
        RoundTrip{"SwingDirection1",
                  {ft::kMouseSwing, 0x5A, 0x83},
                  State(cat::kSwing,
                        [](auto& s) {
                            s.swingDelay = 5, s.swingSpeed = 10, s.fireCount = 3, s.swingDirection = 1;
                        })},
        RoundTrip{"SwingDirection0",
                  {ft::kMouseSwing, 0xF0, 0x7F},
                  State(cat::kSwing, [](auto& s) { s.swingDelay = 15, s.fireCount = 127; })},
        // Count 1 in direction 1 is 0xFF on the wire.
        RoundTrip{"WheelCount1Direction1",
                  {ft::kMouseWheel, 0x21, 0xFF},
                  State(cat::kWheel,
                        [](auto& s) {
                            s.wheelDelay = 2, s.wheelSpeed = 1, s.wheelCount = 1, s.wheelDirection = 1;
                        })},
        RoundTrip{"WheelCount100Direction1",
                  {ft::kMouseWheel, 0x00, 0x9C},
                  State(cat::kWheel, [](auto& s) { s.wheelCount = 100, s.wheelDirection = 1; })},
        RoundTrip{"WheelCount5Direction0",
                  {ft::kMouseWheel, 0x33, 0x05},
                  State(cat::kWheel, [](auto& s) { s.wheelDelay = 3, s.wheelSpeed = 3, s.wheelCount = 5; })},
        RoundTrip{"SensitivityCycle",
                  {ft::kSensitivity, 3, 0},
                  State(cat::kSensitivity, [](auto& s) { s.sensitivityRow = 2; })},
        RoundTrip{"Fire",
                  {ft::kFire, 40, 9},
                  State(cat::kFire, [](auto& s) { s.fireInterval = 40, s.fireCount = 9; })},
        RoundTrip{"PlainKey", KeyCode(0x04),
                  State(cat::kKeyboardKey, [](auto& s) { s.modifierOption = 0, s.keyUsage = 0x04; })},
        RoundTrip{"InternationalKey", KeyCode(0x91),
                  State(cat::kKeyboardKey, [](auto& s) { s.modifierOption = 0, s.keyUsage = 0x91; })},
        RoundTrip{"ShiftAlone", KeyCode(0, modifier::kLeftShift),
                  State(cat::kKeyboardKey, [](auto& s) { s.modifierOption = 2; })},
        RoundTrip{"WindowsPlusE", KeyCode(0x08, modifier::kLeftWindows),
                  State(cat::kKeyboardKey, [](auto& s) { s.modifierOption = 4, s.keyUsage = 0x08; })},
        // Left Ctrl with a key is a keyboard key with the Ctrl option, not a key combination.
        RoundTrip{"CtrlPlusC", KeyCode(0x06, modifier::kLeftCtrl),
                  State(cat::kKeyboardKey, [](auto& s) { s.modifierOption = 1, s.keyUsage = 0x06; })},
        RoundTrip{
            "MediaMail", {ft::kConsumer, 0x8A, 0x01}, State(cat::kMedia, [](auto& s) { s.mediaRow = 17; })},
        RoundTrip{
            "MediaPlay", {ft::kConsumer, 0xCD, 0x00}, State(cat::kMedia, [](auto& s) { s.mediaRow = 1; })},
        RoundTrip{
            "SystemWake", {ft::kSystem, 0x04, 0}, State(cat::kSystem, [](auto& s) { s.systemRow = 2; })},
        RoundTrip{"MacroMode2",
                  {ft::kMacro, 2, 2},
                  State(cat::kMacro, [](auto& s) { s.macroRow = 2, s.macroMode = 2; })},
        RoundTrip{"MacroTimes",
                  {ft::kMacroRepeat, 1, 25},
                  State(cat::kMacro,
                        [](auto& s) {
                            s.macroRow = 1, s.macroMode = 4, s.macroRepeat = 25, s.macroRepeatShown = true;
                        })},
        RoundTrip{"GunKey", {ft::kGunKey, 3, 0}, State(cat::kGunKey, [](auto& s) { s.gunKeyRow = 3; })}};
}

INSTANTIATE_TEST_SUITE_P(Categories, LosslessCodes, ::testing::ValuesIn(LosslessRows()),
                         [](const auto& info) { return info.param.name; });

// Codes the page shows but cannot store back as they were.
TEST(FunctionCodeCodec, LossyDecodes) {
    // Right and left modifiers share an option; the page stores the left one.
    const auto rightAlt = DecodeFunctionCode(KeyCode(0, modifier::kRightAlt), kMacros);
    EXPECT_EQ(rightAlt.state.modifierOption, modifier_option::kAlt);
    EXPECT_EQ(Encoded(rightAlt.state), KeyCode(0, modifier::kLeftAlt));
    EXPECT_EQ(DecodeFunctionCode(KeyCode(0x05, modifier::kRightCtrl), kMacros).state.modifierOption, 1);
    EXPECT_EQ(DecodeFunctionCode(KeyCode(0, modifier::kRightWindows), kMacros).state.modifierOption, 4);

    // Several modifiers have no option of their own: no modifier, the key stays.
    const auto ctrlShift = DecodeFunctionCode(KeyCode(0x04, 0x03), kMacros).state;
    EXPECT_EQ(ctrlShift.modifierOption, modifier_option::kNoModifier);
    EXPECT_EQ(ctrlShift.keyUsage, 0x04);

    // A plain key without a name in the key-code table shows as the empty key.
    const auto unknown = DecodeFunctionCode(KeyCode(0xE0), kMacros);
    EXPECT_EQ(unknown.state, State(cat::kKeyboardKey));
    EXPECT_EQ(unknown.code, kEmptyKeyCode);

    // From 129 on, p1 is read as a key combination, which the combination rows do not hold.
    const auto high = DecodeFunctionCode(KeyCode(0x04, 0x81), kMacros);
    EXPECT_EQ(high.state, State(cat::kCombination));

    // A wheel count of 0 in direction 1 has no wire form: 128 - 0 needs eight bits.
    EXPECT_EQ(DecodeFunctionCode(Encoded(State(cat::kWheel, [](auto& s) { s.wheelDirection = 1; })), kMacros)
                  .state.wheelCount,
              128);
}

TEST(FunctionCodeCodec, CategoriesWithoutAPageOrCode) {
    EXPECT_EQ(DecodeFunctionCode({ft::kNone, 0, 0}, kMacros).state, State(cat::kDefault));
    EXPECT_EQ(DecodeFunctionCode({ft::kCombination, 1, 2}, kMacros).state, State(cat::kCombination));
    for (uint8_t type : {uint8_t{0x16}, uint8_t{0x22}, uint8_t{0xA0}, uint8_t{0xD0}, uint8_t{0xFF}})
        EXPECT_EQ(DecodeFunctionCode({type, 1, 1}, kMacros).state.category, cat::kNone) << int(type);
    // Codes not in a category's table select its tab with no row.
    EXPECT_EQ(DecodeFunctionCode({ft::kMouseButton, 0x03, 0}, kMacros).state, State(cat::kMouseButton));
    EXPECT_EQ(DecodeFunctionCode({ft::kConsumer, 0x01, 0x02}, kMacros).state, State(cat::kMedia));
}

// An index the list does not have (the list holds 0..2) selects no macro.
TEST(FunctionCodeCodec, MacrosPastTheListSelectNothing) {
    EXPECT_EQ(DecodeFunctionCode({ft::kMacro, 3, 1}, kMacros).state, State(cat::kMacro));
    EXPECT_EQ(DecodeFunctionCode({ft::kMacro, 200, 1}, kMacros).state, State(cat::kMacro));
    EXPECT_EQ(DecodeFunctionCode({ft::kMacroRepeat, 3, 9}, kMacros).state,
              State(cat::kMacro, [](auto& s) { s.macroMode = 4, s.macroRepeat = 9; }));
    // A mode past the play modes is no mode; stored back it plays in mode 0.
    const auto odd = DecodeFunctionCode({ft::kMacro, 1, 9}, kMacros).state;
    EXPECT_EQ(odd.macroMode, -1);
    EXPECT_EQ(Encoded(odd), (FunctionCode{ft::kMacro, 1, 0}));
}

TEST(FunctionCodeCodec, EncodeFallbacks) {
    const KeyAssignmentRecord record = Record();
    // Category 0 stores the key's default, id included, not 00 00 00.
    const auto def = EncodeFunctionCode(State(cat::kDefault), record, kMacros);
    EXPECT_EQ(def.code, KeyCode(0x29));
    EXPECT_EQ(def.row, 3);
    EXPECT_EQ(def.defaultCode, record.defaultCode);
    EXPECT_EQ(EncodeFunctionCode(State(cat::kNone), record, kMacros).code, KeyCode(0x29));
    // Other categories keep the record's id.
    EXPECT_EQ(EncodeFunctionCode(State(cat::kFire), record, kMacros).row, 7);
    // Nothing chosen: the current assignment stays.
    EXPECT_EQ(EncodeFunctionCode(State(cat::kMedia), record, kMacros), record);
    EXPECT_EQ(EncodeFunctionCode(State(cat::kMacro, [](auto& s) { s.macroMode = 1; }), record, kMacros),
              record);
    EXPECT_EQ(EncodeFunctionCode(State(cat::kMacro, [](auto& s) { s.macroRow = 0; }), record, 0), record);
    // The key text empty: the modifier alone; no option: no modifier.
    EXPECT_EQ(Encoded(State(cat::kKeyboardKey)), kEmptyKeyCode);
    // Edits hold more than the fields take: nibbles and 7-bit counts are cut.
    EXPECT_EQ(Encoded(State(cat::kSwing,
                            [](auto& s) { s.swingDelay = 0x1F, s.swingSpeed = 0x12, s.fireCount = 0x85; })),
              (FunctionCode{ft::kMouseSwing, 0xF2, 0x05}));
}

TEST(FunctionCodeCodec, CombinationRowsEncodeTheirCode) {
    const auto rows = CategoryRows(cat::kCombination);
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(Encoded(State(cat::kCombination, [](auto& s) { s.combinationRow = 0; })),
              KeyCode(0x12, modifier::kLeftCtrl));
    EXPECT_EQ(Encoded(State(cat::kCombination, [](auto& s) { s.combinationRow = 10; })),
              KeyCode(0x2E, modifier::kLeftCtrl));
    EXPECT_EQ(CategoryRows(cat::kMedia).size(), 18u);
    EXPECT_TRUE(CategoryRows(cat::kSwing).empty());
}

// The key capture: a modifier picks its option (right and left alike) and empties the key text; a key
// keeps the option chosen.
TEST(FunctionCodeCodec, CapturedKeys) {
    KeyPageState s = State(cat::kKeyboardKey, [](auto& st) { st.keyUsage = 0x04; });
    s = CaptureKey(s, KeyCode(0, modifier::kRightAlt));
    EXPECT_EQ(s.modifierOption, modifier_option::kAlt);
    EXPECT_EQ(s.keyUsage, 0);
    EXPECT_EQ(Encoded(s), KeyCode(0, 0x04));

    s = CaptureKey(s, KeyCode(0x1D));
    EXPECT_EQ(Encoded(s), KeyCode(0x1D, modifier::kLeftAlt));

    const KeyPageState none = State(cat::kKeyboardKey);
    EXPECT_EQ(CaptureKey(none, KeyCode(0x28)).modifierOption, modifier_option::kNoModifier);
    // Keys outside the key-code table's keys are ignored.
    EXPECT_EQ(CaptureKey(s, {ft::kConsumer, 0xCD, 0}), s);
    EXPECT_EQ(CaptureKey(s, KeyCode(0xE0)), s);
}

TEST(FunctionCodeCodec, ModifierOptionsOfTheEightModifierRows) {
    const int expected[] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(ModifierOptionFor(static_cast<uint8_t>(1 << r)), expected[r]) << r;
    EXPECT_EQ(ModifierOptionFor(0), 0);
    EXPECT_EQ(ModifierOptionFor(0x11), 0);
}

} // namespace
} // namespace talonyx
