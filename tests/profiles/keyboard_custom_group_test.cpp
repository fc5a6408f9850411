#include <gtest/gtest.h>

#include "profiles/keyboard_profile_data.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

// The custom colour group is named twice in a keyboard document; the program keeps both names equal,
// and in a document edited by hand "CustomGroup" (what the keyboard itself reports) wins.
TEST(KeyboardCustomGroup, BothNamesAgreeAndCustomGroupWins) {
    test::TempDir dir;
    CKeyboardProfiledata document;
    ASSERT_FALSE(document.Load(dir.Write("plain.Json", R"({"Device": [{}]})")).isNull());
    const auto stored = [&] {
        const Json::Value& d = document.CurrentDocument();
        return std::pair{d["LightInfo"]["CustomGroup"].asInt(),
                         d["CustomLightMode"]["CustomLightModeGroupIndex"].asInt()};
    };
    document.SetCustomGroupIndex(3);
    EXPECT_EQ(stored(), std::pair(3, 3));
    EXPECT_EQ(document.GetLightInfo().customGroup, 3);

    LightInfo light = document.GetLightInfo();
    light.customGroup = 5;
    document.SetLightInfo(light);
    EXPECT_EQ(stored(), std::pair(5, 5));
    EXPECT_EQ(document.GetCustomGroupIndex(), 5);

    ASSERT_FALSE(document
                     .Load(dir.Write("edited.Json", R"({"Device": [{"LightInfo": {"CustomGroup": 2},
                                     "CustomLightMode": {"CustomLightModeGroupIndex": 7}}]})"))
                     .isNull());
    EXPECT_EQ(document.GetCustomGroupIndex(), 2);
    EXPECT_EQ(document.GetLightInfo().customGroup, 2);
}

} // namespace
} // namespace talonyx
