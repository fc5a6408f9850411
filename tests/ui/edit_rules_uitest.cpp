/*
 * Tests CNumberValidator's validate states and fixup results with and without a range. It then
 * checks the edit rules a RecordingWindow's layout sets: numbers only, maximum length, range
 * clamping, and switching numbers-only off again.
 */
#include <QLineEdit>
#include <QTest>

#include "ui/edit_rules.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

TEST(EditRulesTest, NumberValidatorStates) {
    struct Case {
        bool range;
        qint64 min, max;
        const char* input;
        QValidator::State state;
        const char* fixed; // after fixup, for states other than Invalid
    };
    // Without a range any run of digits is acceptable, including empty text and leading zeros.
    // With 200..6500, "5" is Intermediate and fixup raises it to 200, while "6501" is Invalid. The
    // 23-digit input is past the qint64 maximum and is Invalid.
    const Case cases[] = {
        {false, 0, 0, "", QValidator::Acceptable, ""},
        {false, 0, 0, "0042", QValidator::Acceptable, "0042"},
        {false, 0, 0, "12a", QValidator::Invalid, nullptr},
        {false, 0, 0, "-1", QValidator::Invalid, nullptr},
        {false, 0, 0, "1.5", QValidator::Invalid, nullptr},
        {true, 200, 6500, "", QValidator::Intermediate, "200"},
        {true, 200, 6500, "5", QValidator::Intermediate, "200"},
        {true, 200, 6500, "6500", QValidator::Acceptable, "6500"},
        {true, 200, 6500, "6501", QValidator::Invalid, nullptr},
        {true, 0, 65535, "99999999999999999999999", QValidator::Invalid, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        CNumberValidator validator;
        if (c.range) validator.SetRange(c.min, c.max);
        QString text = QString::fromLatin1(c.input);
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state);
        // Invalid cases carry a null fixed value, so fixup is not checked for them.
        if (c.fixed) {
            validator.fixup(text);
            EXPECT_EQ(text, c.fixed);
        }
    }
}

TEST(EditRulesTest, LayoutPropertiesMakeEditsNumericLimitedAndBounded) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create());
    auto* number = window.FindControl<QLineEdit>("number_edit");
    auto* digits = window.FindControl<QLineEdit>("digits_edit");
    auto* name = window.FindControl<QLineEdit>("name_edit");
    EXPECT_TRUE(IsNumbersOnly(number));
    EXPECT_TRUE(IsNumbersOnly(digits));
    EXPECT_FALSE(IsNumbersOnly(name));

    // The letter and the minus sign are refused while the digits are kept.
    QTest::keyClicks(digits, "4x2-");
    EXPECT_EQ(digits->text(), "42");
    QTest::keyClicks(number, "6007"); // 600 is past the maximum, 7 past the length
    EXPECT_EQ(number->text(), "60");
    number->setText("3");
    // "3" lies below number_edit's layout minimum, so applying the range raises it to 10.
    ApplyNumberRange(number);
    EXPECT_EQ(number->text(), "10");

    SetMaxLength(name, 4);
    QTest::keyClicks(name, "abcdef");
    EXPECT_EQ(name->text(), "abcd");
    // A range whose minimum exceeds its maximum is refused and does not make the edit numeric.
    EXPECT_FALSE(SetNumberRange(name, 9, 1));
    EXPECT_FALSE(IsNumbersOnly(name));
    // With numbers-only off, letters are accepted again and appended to the "42" typed earlier.
    SetNumbersOnly(digits, false);
    QTest::keyClicks(digits, "x");
    EXPECT_EQ(digits->text(), "42x");
}

} // namespace
} // namespace talonyx::test
