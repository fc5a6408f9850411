// The counts per inch a stage shows and the step a typed value gives back.
#include <gtest/gtest.h>

#include <string>

#include "devices/mouse_sensitivity.h"

namespace talonyx {
namespace {

// After the sensor id come the step size, the step count and the value at step 0: step 48 shows
// 200 + 48 × 100 = 5000.
constexpr SensitivityScale kTwoSlope{0x3325, 100, 72, 200}; // the emulated mouse's sensor
constexpr SensitivityScale kOneSlope{0x3389, 50, 520, 100};
constexpr SensitivityScale kTwoSlopeOddStep{0x3325, 75, 90, 150};

TEST(MouseSensitivity, EveryShownValueTypedBackGivesItsOwnStep) {
    for (const SensitivityScale& scale : {kTwoSlope, kOneSlope, kTwoSlopeOddStep}) {
        SCOPED_TRACE(scale.sensor);
        // The loop includes step `steps` itself, the top of the scale.
        for (int s = 0; s <= scale.steps; ++s) {
            const int shown = scale.CountsPerInch(s);
            ASSERT_EQ(scale.StepsFor(shown), s) << "step " << s << " shows " << shown;
            ASSERT_EQ(scale.StepsForText(std::to_string(shown)), s);
            // Between two steps the lower one is taken.
            if (s < scale.steps) {
                // One below the next step's value must still give step s.
                ASSERT_EQ(scale.StepsFor(scale.CountsPerInch(s + 1) - 1), s);
            }
        }
    }
}

TEST(MouseSensitivity, TheTwoSlopeSensorStepsBy200AboveStep48) {
    EXPECT_EQ(kTwoSlope.CountsPerInch(48), 5000);
    EXPECT_EQ(kTwoSlope.CountsPerInch(49), 5200);
    EXPECT_EQ(kTwoSlope.StepsFor(5200), 49);
    // Above step 48 each step adds 200: the 72 − 48 = 24 remaining steps reach 9800.
    EXPECT_EQ(kTwoSlope.MaximumCountsPerInch(), 5000 + 24 * 200);
    EXPECT_EQ(kOneSlope.CountsPerInch(49), 49 * 50 + 100); // other sensors keep one slope
}

TEST(MouseSensitivity, TypedValuesOutsideTheRangeAndOddTextStayOnTheScale) {
    struct Case {
        std::string text;
        int steps;
    };
    // Values below 200 or unreadable give step 0; leading spaces and trailing letters are
    // tolerated, so "400dpi" gives (400 − 200) / 100 = 2; anything above the top, even past int
    // range, gives 72.
    const Case cases[] = {
        {"", 0},       {"0", 0},      {"150", 0},
        {"-400", 0},   {"abc", 0},    {"  400", 2},
        {"400dpi", 2}, {"99999", 72}, {"99999999999999999999", 72},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kTwoSlope.StepsForText(c.text), c.steps) << '"' << c.text << '"';
}

TEST(MouseSensitivity, ABlockWithoutStepsGivesNoUsableScale) {
    for (const SensitivityScale& scale :
         {SensitivityScale{0x3325, 0, 72, 200}, SensitivityScale{0x3325, 100, 0, 200}}) {
        EXPECT_FALSE(scale.Usable());
        EXPECT_EQ(scale.StepsFor(5000), 0);
    }
    // Bytes 9 and 10 carry the sensor id low byte first, 11 the step size, 12 the step count and
    // 14 the value at step 0.
    std::array<uint8_t, 34> info{};
    info[9] = 0x25;
    info[10] = 0x33;
    info[11] = 100;
    info[12] = 72;
    info[14] = 200;
    EXPECT_EQ(SensitivityScaleFrom(info), kTwoSlope);
}

} // namespace
} // namespace talonyx
