#include <gtest/gtest.h>

#include <filesystem>

#include "devices/function_code.h"
#include "emulator/firmware_model.h"
#include "profiles/keyboard_profile_data.h"

namespace talonyx {
namespace {

std::filesystem::path KeyboardDefaults() {
    return std::filesystem::path(TALONYX_SOURCE_DIR) / "DefaultData" / "keyboard.Json";
}

// The program's table, the emulated keyboard's and the default profile's are kept apart on purpose (a
// slip in one must not copy itself into the others); they must agree position by position.
TEST(KeyboardPositionDefaults, AgreeWithTheEmulatedKeyboardAndTheDefaultProfile) {
    const auto& ours = KeyboardPositionDefaults();
    const auto& emulated = emu::KeyboardPositionCodes();
    CKeyboardProfiledata doc;
    doc.Load(KeyboardDefaults());
    const auto profile = doc.GetKeyList();
    ASSERT_EQ(profile.size(), kKeyboardPositions);
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(ours[j], emulated[j]);
        EXPECT_EQ(ours[j], profile[j].defaultCode);
    }
}

TEST(KeyboardPositionDefaults, LandmarksSitWhereThePictureHasThem) {
    const auto& d = KeyboardPositionDefaults();
    EXPECT_EQ(d[0], KeyCode(0x29));                                       // Esc
    EXPECT_EQ(d[16], MakeFunctionCode(function_type::kSpecialKey, 0x1B)); // game mode
    EXPECT_EQ(d[17], MakeFunctionCode(function_type::kSpecialKey, 0x24));
    EXPECT_EQ(d[84], KeyCode(0, modifier::kLeftShift));
    EXPECT_EQ(d[104], kEmptyKeyCode);
    EXPECT_EQ(d[109], KeyCode(0, modifier::kRightAlt));
    EXPECT_EQ(d[110], MakeFunctionCode(function_type::kSpecialKey, 0x01));  // Fn
    EXPECT_EQ(d[120], MakeFunctionCode(function_type::kMacroKey, 0xA2, 1)); // M1
    EXPECT_EQ(d[125], KeyCode(0, modifier::kRightWindows));
    for (size_t j = 126; j < kKeyboardPositions; ++j)
        EXPECT_EQ(d[j], kEmptyKeyCode) << j;
}

} // namespace
} // namespace talonyx
