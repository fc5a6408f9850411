/*
 * Drives the device power widget through its own skin layout by feeding it raw status bytes, then
 * checks the bar, the percentage text and the pictures it shows. The fixture builds a recording
 * window over the widget's layout file and finds the widget and its named children by the names
 * the widget class publishes. It then clears the notes recorded during creation. As the cases use
 * them, the status bytes are percent first, charging state second, link type fourth and phone type
 * sixth. SetType sets which of the logo and phone button can appear, and the status sent after it
 * decides what they show.
 */
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <array>
#include <cstdint>

#include "ui/page_controls.h"
#include "ui/power_widget.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

QString SkinFolder() {
    // The skin folder of the source tree, found through a compile-time macro, so the tests read
    // the real skin pictures.
    return QString::fromStdString((std::filesystem::path(TALONYX_SOURCE_DIR) / "skin").string());
}

using Status = std::array<std::uint8_t, 6>;
// Values for the fourth status byte, the link type, as the cases pass them.
constexpr std::uint8_t kWired = 0;
constexpr std::uint8_t kWireless = 1;

// The power widget's own layout shown as a window, as the main window shows it in its power tab.
class PowerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Create and registration before the layout is built, so relative picture names
        // resolve to the skin and the layout's custom class names can be instantiated.
        SetResourceFolder(SkinFolder());
        RegisterPageControls();
        ASSERT_TRUE(window.Create());
        window.show();
        ProcessEvents();
        power = window.FindControl<CMpDevicePowerUI>(QStringLiteral("device_power"));
        ASSERT_NE(power, nullptr);
        progress = window.FindControl<QProgressBar>(QString::fromLatin1(CMpDevicePowerUI::kProgressName));
        value = window.FindControl<QLabel>(QString::fromLatin1(CMpDevicePowerUI::kValueName));
        picture = window.FindControl<QLabel>(QString::fromLatin1(CMpDevicePowerUI::kStatusName));
        logo = window.FindControl<QLabel>(QString::fromLatin1(CMpDevicePowerUI::kWirelessLogoName));
        phone = window.FindControl<QToolButton>(QString::fromLatin1(CMpDevicePowerUI::kPhoneTypeName));
        ASSERT_TRUE(progress && value && picture && logo && phone);
        // Drops what creation and the first show reported, so each test counts only its own notes.
        window.notes.clear();
    }

    void Show(Status status) { power->SetPowerStatus(status.data(), status.size()); }
    static QString Image(const QWidget* control) {
        // The picture name the widget recorded on the control, as written relative to the skin
        // folder.
        return control->property(CMpDevicePowerUI::kImageProperty).toString();
    }

    RecordingWindow window{SkinFolder() + QStringLiteral("/") +
                           QString::fromLatin1(CMpDevicePowerUI::kLayoutFile)};
    CMpDevicePowerUI* power = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* value = nullptr;
    QLabel* picture = nullptr;
    QLabel* logo = nullptr;
    QToolButton* phone = nullptr;
};

TEST_F(PowerWidgetTest, PercentFillsTheBarFromTheEmptySide) {
    struct Case {
        std::uint8_t percent;
        int progress;
        const char* text;
    };
    // A device that answers garbage may report more than 100 %: shown as full, never as a negative bar.
    const Case cases[] = {
        {100, 0, "100%"}, {0, 100, "0%"}, {37, 63, "37%"}, {101, 0, "100%"}, {255, 0, "100%"}};
    // The bar holds the empty part: its value is 100 minus the percent, so 37 gives 63. Percents
    // over 100 are clamped first, so 101 and 255 both give 0 and the text 100%.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Show({c.percent, 2, 0, kWired, 0, 0});
        EXPECT_EQ(progress->value(), c.progress);
        EXPECT_EQ(value->text(), c.text);
    }
}

TEST_F(PowerWidgetTest, ChargingStateChoosesPictureAndBar) {
    struct Case {
        std::uint8_t charging, link;
        const char* picture;
        bool barShown;
    };
    // The charging byte picks the picture. The link byte matters only while charging: charging
    // over wireless gets its own picture and is the one case here that hides the bar.
    const Case cases[] = {
        {0, kWired, "power/powered.svg", true},
        {1, kWired, "power/powering.svg", true},
        {1, kWireless, "power/wuxian_powering.svg", false},
        {2, kWireless, "power/power.svg", true},
        {0, kWireless, "power/powered.svg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Show({50, c.charging, 0, c.link, 0, 0});
        EXPECT_EQ(Image(picture), c.picture);
        EXPECT_FALSE(picture->pixmap().isNull()) << "picture missing from the skin";
        EXPECT_EQ(progress->isVisible(), c.barShown);
    }
    // A state this program does not know keeps what is shown.
    Show({50, 7, 0, kWired, 0, 0});
    // An unknown charging state 7 leaves the picture of the previous case, charging 0, in place.
    EXPECT_EQ(Image(picture), "power/powered.svg");
    EXPECT_EQ(value->text(), "50%");
}

TEST_F(PowerWidgetTest, WirelessLogoOnlyForTypeTwoOverTheAir) {
    // Before any SetType, a wireless link alone does not bring up the logo.
    Show({80, 2, 0, kWireless, 0, 0});
    EXPECT_FALSE(logo->isVisible()); // no type yet

    // The status is sent again after SetType, so the logo is judged against the new type.
    power->SetType(CMpDevicePowerUI::kTypeWireless, 0);
    Show({80, 2, 0, kWireless, 0, 0});
    EXPECT_TRUE(logo->isVisible());
    EXPECT_FALSE(logo->pixmap().isNull());
    Show({80, 2, 0, kWired, 0, 0});
    EXPECT_FALSE(logo->isVisible());
    // The phone button stays hidden for the wireless type.
    EXPECT_FALSE(phone->isVisible());
}

TEST_F(PowerWidgetTest, PhoneTypeShowsItsTextIdAndPicture) {
    // The phone type shows its button at once, before any status arrives.
    power->SetType(CMpDevicePowerUI::kTypePhone, 0);
    EXPECT_TRUE(phone->isVisible());
    struct Case {
        std::uint8_t type;
        const char* id;
    };
    // The sixth byte picks the text id. Values outside 1 to 3, such as 0 and 200, fall back to the
    // no-device id, and the picture name is that id under power/.
    const Case cases[] = {{1, "Phone_type_iphone"},
                          {2, "Phone_type_samsung"},
                          {3, "Phone_type_other"},
                          {0, "Phone_type_no_device"},
                          {200, "Phone_type_no_device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Show({60, 2, 0, kWired, 0, c.type});
        EXPECT_EQ(phone->property("textid").toString(), c.id);
        EXPECT_EQ(Image(phone), QStringLiteral("power/%1.svg").arg(QLatin1String(c.id)));
        EXPECT_FALSE(phone->icon().pixmap(16, 16).isNull()) << "picture missing from the skin";
    }
}

TEST_F(PowerWidgetTest, StatusIsKeptToSixtyFourBytes) {
    // Eighty bytes are more than are kept. Byte 63, the last kept one, must still hold the fill
    // pattern.
    std::array<std::uint8_t, 80> many{};
    many.fill(0xAB);
    power->SetPowerStatus(many.data(), many.size());
    EXPECT_EQ(power->PowerStatus()[63], 0xAB);

    // A two-byte status replaces the whole buffer, so byte 5 reads 0 rather than the 0xAB written
    // by the longer status.
    const std::uint8_t few[] = {42, 2};
    power->SetPowerStatus(few, sizeof few);
    EXPECT_EQ(power->PowerStatus()[0], 42);
    EXPECT_EQ(power->PowerStatus()[5], 0); // not left over from before
    EXPECT_EQ(value->text(), "42%");

    // A null pointer with a nonzero size is accepted and ends with the text at 0%.
    power->SetPowerStatus(nullptr, 6);
    EXPECT_EQ(value->text(), "0%");
}

TEST_F(PowerWidgetTest, ClickSelectsAndLayoutCanBeHidden) {
    // Anywhere on it, also on its pictures.
    QTest::mouseClick(picture, Qt::LeftButton);
    // Near the top-right corner of the widget itself, away from its children.
    QTest::mouseClick(power, Qt::LeftButton, {}, QPoint(power->width() - 2, 2));
    // One selectchanged per click, whether the click lands on a child picture or on the widget.
    EXPECT_EQ(window.Of("selectchanged").size(), 2u);

    power->ShowPowerLayout(false);
    // Hiding the layout hides the named layout widget; showing it again brings the bar back.
    EXPECT_FALSE(window.FindControl(QString::fromLatin1(CMpDevicePowerUI::kPowerLayoutName))->isVisible());
    power->ShowPowerLayout(true);
    EXPECT_TRUE(progress->isVisible());
}

// A widget built without its layout has no children to update, yet every setter must still run and
// store the bytes.
TEST(PowerWidgetWithoutLayout, ShowsNothingAndStillKeepsTheBytes) {
    CMpDevicePowerUI bare;
    const std::uint8_t status[] = {90, 1, 0, 1, 0, 0};
    bare.SetPowerStatus(status, sizeof status);
    bare.ShowPowerLayout(false);
    bare.SetType(3, 0);
    EXPECT_EQ(bare.PowerStatus()[0], 90);
}

TEST(PowerWidgetFromLayout, BuildsWithoutRegistration) {
    SetResourceFolder(SkinFolder());
    // FromLayout needs the resource folder but no registration or window; the unique_ptr takes
    // ownership of the returned widget.
    std::unique_ptr<CMpDevicePowerUI> widget(CMpDevicePowerUI::FromLayout());
    ASSERT_NE(widget, nullptr);
    const std::uint8_t status[] = {25, 2, 0, 0, 0, 0};
    widget->SetPowerStatus(status, sizeof status);
    EXPECT_EQ(widget->findChild<QLabel*>(QString::fromLatin1(CMpDevicePowerUI::kValueName))->text(), "25%");
}

} // namespace
} // namespace talonyx::test
