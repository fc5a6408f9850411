/*
 * Exercises the page's custom controls as they come out of a fixture layout: the names they
 * register under, the attributes read from the layout, their painting, their mouse handling and
 * the notifications they send to the owning window. Most tests set the skin folder, register the
 * controls and build one recording window over page_controls.ui. They then reach each control by
 * object name through Control, which fails the test on a missing name. Pointer input is built as
 * synthetic events and sent straight to a control. Painted results are checked by grabbing the
 * widget into an image and sampling single pixels at computed points.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <string>

#include "support/temp_dir.h"
#include "ui/bar_display.h"
#include "ui/chart_view.h"
#include "ui/circle_progress.h"
#include "ui/device_key_button.h"
#include "ui/hand_img_button.h"
#include "ui/hand_img_select_button.h"
#include "ui/page_controls.h"
#include "ui/power_widget.h"
#include "ui/radio_macro_button.h"
#include "ui/select_panel.h"
#include "ui/wnd_ui.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

QString SkinFolder() {
    return QString::fromStdString((std::filesystem::path(TALONYX_SOURCE_DIR) / "skin").string());
}

// Sent straight to the control: the offscreen platform has no pointer to move.
void Mouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // Moves carry no changed button, while held says which buttons are down. Callers pass NoButton
    // as held on release because the button is already up by then.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is derived from the local one, so a control that maps between the two
    // sees consistent values.
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

class PageControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetResourceFolder(SkinFolder());
        RegisterPageControls();
        ASSERT_TRUE(window.Create());
        window.show();
        ProcessEvents();
        window.notes.clear();
    }
    template <class T> T* Control(const char* name) {
        T* control = window.FindControl<T>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, since gtest's ASSERT needs a void function. A missing control
        // fails the test and returns null.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    RecordingWindow window{FixturePath("page_controls.ui")};
};

TEST(PageControlRegistration, EveryNameCreatesItsClass) {
    CControlFactory factory;
    RegisterPageControls(factory);
    const std::pair<const char*, const char*> names[] = {
        {"DeviceKeyButton", "CDeviceKeyButtonUI"},
        {"SelectPanel", "CSelectPanelUI"},
        {"CircleProgress", "CCircleProgressUI"},
        {"HandImgButton", "CHandImgButtonUI"},
        {"HandImgSelectButton", "CHandImgSelectButtonUI"},
        {"RedioMacroButton", "CRedioMacroButtonUI"},
        {"Wnd", "CWndUI"},
        {"ZezezEzadev", "CZezezEzadevUI"},
        {"ChartView", "CChartViewUI"},
        {"MpDevicePower", "CMpDevicePowerUI"},
    };
    for (const auto& [layoutName, className] : names) {
        // Each entry must be creatable under both its layout name and its class name.
        for (const char* name : {layoutName, className}) {
            SCOPED_TRACE(name);
            std::unique_ptr<QWidget> control(factory.Create(QString::fromLatin1(name)));
            ASSERT_NE(control, nullptr);
            // The meta object's class name includes the namespace, so a name registered to the
            // wrong class shows up here.
            EXPECT_EQ(std::string(control->metaObject()->className()), std::string("talonyx::") + className);
        }
    }
}

TEST_F(PageControlsTest, LayoutBuildsTheControlsWithTheirAttributes) {
    EXPECT_NE(Control<CSelectPanelUI>("key_panel"), nullptr);
    EXPECT_NE(Control<CDeviceKeyButtonUI>("key_3"), nullptr); // named by its class name
    EXPECT_NE(Control<CZezezEzadevUI>("bars"), nullptr);
    auto* key = Control<CDeviceKeyButtonUI>("key_2");
    // Image attributes come back as written in the layout, not resolved to full paths.
    EXPECT_EQ(key->LightImage(), "images/key_light.png");
    EXPECT_EQ(key->KeySetImage(), "images/key_set.png");
    EXPECT_EQ(Control<CCircleProgressUI>("ring")->ForegroundColor(), QColor(Qt::red));
    EXPECT_FALSE(Control<CRedioMacroButtonUI>("record_btn")->icon().isNull());
    EXPECT_EQ(Control<CChartViewUI>("chart")->ViewKind(), CChartViewUI::Kind::Bars);
    // The cursor is named in words, in place of the widget's own cursor property.
    EXPECT_EQ(Control<CHandImgSelectButtonUI>("hand_select_btn")->cursor().shape(), Qt::PointingHandCursor);
}

// The colour of a key's face beside its label.
QColor Centre(QWidget* w) {
    // A quarter of the way across at mid-height. grab paints the widget afresh, so the sample
    // reflects the latest SetLight.
    return w->grab().toImage().pixelColor(w->width() / 4, w->height() / 2);
}

TEST_F(PageControlsTest, KeyShowsItsLightInColourAndLevel) {
    auto* key = Control<CDeviceKeyButtonUI>("key_1");
    const QColor unlit = Centre(key);

    key->SetLight(0x0000FF, 255, true); // packed: red in the low byte
    const QColor red = Centre(key);
    // A margin of 60 leaves room for the light being blended with the key face.
    EXPECT_GT(red.red(), red.green() + 60);

    key->SetLight(0x00FF00, 255, true);
    const QColor green = Centre(key);
    EXPECT_GT(green.green(), green.red() + 60);

    key->SetLight(0x00FF00, 40, true);
    const QColor dim = Centre(key);
    // Level 40 must be brighter than unlit but less of a change than level 255.
    EXPECT_LT(dim.green() - unlit.green(), green.green() - unlit.green());
    EXPECT_GT(dim.green(), unlit.green());

    key->SetLight(0x0000FF, 255, true);
    EXPECT_EQ(Centre(key), red) << "a colour shown before looks the same again";

    // Turning the light off restores the unlit face while keeping the colour.
    key->SetLight(0x00FF00, 255, false);
    EXPECT_EQ(Centre(key), unlit);
    EXPECT_EQ(key->LightColor(), 0x00FF00u); // the values stay for the next time it is lit
}

// A window that comes up under a resting pointer gets an "enter" at once; the key shows its hover
// look only once the pointer moves over it.
TEST_F(PageControlsTest, KeyShowsHoverOnlyAfterThePointerMovedOverIt) {
    auto* key = Control<CDeviceKeyButtonUI>("key_1");
    const QImage plain = key->grab().toImage();
    // Set by hand because the offscreen platform has no pointer to put over the key.
    key->setAttribute(Qt::WA_UnderMouse);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(key->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(key, &enter);
    EXPECT_EQ(key->grab().toImage(), plain) << "no hover before the pointer moved";
    // The old position (5,5) differs from the new one (6,6), so this counts as a real move.
    QHoverEvent move(QEvent::HoverMove, QPointF(6, 6), QPointF(key->mapToGlobal(QPoint(6, 6))),
                     QPointF(5, 5));
    QApplication::sendEvent(key, &move);
    EXPECT_NE(key->grab().toImage(), plain) << "hovered once it moved";
    // Cleared before Leave, so the key no longer sees itself under the pointer when it repaints.
    key->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(key, &leave);
    EXPECT_EQ(key->grab().toImage(), plain);
}

TEST_F(PageControlsTest, KeyDoubleClickSendsOneDbclick) {
    // mouseDClick delivers a press and release followed by a double-click, and exactly one dbclick
    // must result.
    QTest::mouseDClick(Control<QWidget>("key_1"), Qt::LeftButton);
    ASSERT_EQ(window.Of("dbclick").size(), 1u);
    EXPECT_EQ(window.Of("dbclick")[0].sender, "key_1");

    window.notes.clear();
    Control<QWidget>("key_1")->setEnabled(false);
    QTest::mouseDClick(Control<QWidget>("key_1"), Qt::LeftButton);
    // A disabled key reports no double-click.
    EXPECT_TRUE(window.Of("dbclick").empty());
}

struct Keys {
    bool k1, k2, k3, k4, hidden;
};

Keys Selection(const RecordingWindow& w) {
    auto flag = [&](const char* name) {
        return w.FindControl<CDeviceKeyButtonUI>(QString::fromLatin1(name))->IsKeySelected();
    };
    // Includes the hidden key, to check that a band over it does not select it.
    return {flag("key_1"), flag("key_2"), flag("key_3"), flag("key_4"), flag("key_hidden")};
}

TEST_F(PageControlsTest, DragSelectsExactlyTheKeysTheBandTouches) {
    auto* panel = Control<CSelectPanelUI>("key_panel");
    // Selected beforehand and outside the band, to show that a drag replaces the selection rather
    // than adding to it.
    Control<CDeviceKeyButtonUI>("key_4")->SetKeySelected(true);

    // From the empty corner below the first key to the left edge of the third.
    Mouse(panel, QEvent::MouseButtonPress, {5, 60});
    Mouse(panel, QEvent::MouseMove, {60, 45});
    // The band is normalised: a press at (5,60) and a move to (60,45) give top-left (5,45) and
    // bottom-right (60,60), with both corners inclusive.
    EXPECT_EQ(panel->SelectionRect(), QRect(QPoint(5, 45), QPoint(60, 60)));
    // The keys show the selection while the band moves; the margin round a key cap is no part of it.
    Mouse(panel, QEvent::MouseMove, {111, 30});
    // At x 111 the band covers key_2 and only the margin of key_3, which does not count.
    EXPECT_TRUE(Selection(window).k2);
    EXPECT_FALSE(Selection(window).k3);
    EXPECT_FALSE(Selection(window).k4);
    // The release is one pixel further right than the last move, and the band reaches the cap of
    // key_3 only at the release point.
    Mouse(panel, QEvent::MouseButtonRelease, {112, 30}, Qt::NoButton);

    const Keys keys = Selection(window);
    EXPECT_TRUE(keys.k1);
    EXPECT_TRUE(keys.k2);
    EXPECT_TRUE(keys.k3); // one pixel of its cap is enough, also where the button was let go
    EXPECT_FALSE(keys.k4);
    EXPECT_FALSE(keys.hidden); // under the band, but not shown
    // One click_select_end per finished drag, and the band is cleared afterwards.
    EXPECT_EQ(window.Of("click_select_end").size(), 1u);
    EXPECT_TRUE(panel->SelectionRect().isNull());
}

TEST_F(PageControlsTest, ClickWithoutDragKeepsTheSelection) {
    auto* panel = Control<CSelectPanelUI>("key_panel");
    Control<CDeviceKeyButtonUI>("key_1")->SetKeySelected(true);
    Mouse(panel, QEvent::MouseButtonPress, {5, 60});
    Mouse(panel, QEvent::MouseMove, {5, 60}); // a move that goes nowhere is no drag
    Mouse(panel, QEvent::MouseButtonRelease, {5, 60}, Qt::NoButton);

    const Keys keys = Selection(window);
    EXPECT_TRUE(keys.k1);
    EXPECT_FALSE(keys.k2);
    // A press and release without a drag keep the earlier selection and send no end notification.
    EXPECT_TRUE(window.Of("click_select_end").empty());
}

TEST_F(PageControlsTest, DisabledPanelDoesNotSelect) {
    auto* panel = Control<CSelectPanelUI>("key_panel");
    // Disabled, the panel ignores even a drag across every key.
    panel->setEnabled(false);
    Mouse(panel, QEvent::MouseButtonPress, {5, 60});
    Mouse(panel, QEvent::MouseMove, {290, 5});
    Mouse(panel, QEvent::MouseButtonRelease, {290, 5}, Qt::NoButton);
    EXPECT_FALSE(Selection(window).k1);
    EXPECT_TRUE(window.Of("click_select_end").empty());
}

// The ring's colour half-way through its width, at a clock angle (0 = twelve o'clock, clockwise).
QColor RingAt(CCircleProgressUI* ring, double degrees) {
    const QImage image = ring->grab().toImage();
    // The radius of the ring's midline: half the widget width minus half the ring width.
    const double radius = ring->width() / 2.0 - CCircleProgressUI::kRingWidth / 2.0;
    const double rad = degrees * M_PI / 180.0;
    const QPointF centre(ring->width() / 2.0, ring->height() / 2.0);
    // Sine for x and negative cosine for y put 0 degrees at the top and run clockwise. At 90
    // degrees the point lies one radius to the right of the centre.
    return image.pixelColor((centre + QPointF(radius * std::sin(rad), -radius * std::cos(rad))).toPoint());
}

TEST_F(PageControlsTest, RingFillsClockwiseFromTheTop) {
    auto* ring = Control<CCircleProgressUI>("ring");
    struct Case {
        int min, max, value;
        std::vector<double> done, open;
    };
    // Progress is measured within the range: 20..60 at 60 is full, and 50 of 100 colours up to 180
    // degrees, so 160 is red and 200 is blue. In an empty range everything stays blue.
    const Case cases[] = {
        {0, 100, 100, {5, 90, 180, 270, 355}, {}},
        {20, 60, 60, {5, 90, 180, 270, 355}, {}}, // value == range with a minimum above 0
        {0, 100, 50, {20, 90, 160}, {200, 270, 340}},
        {0, 100, 0, {}, {20, 90, 180, 270, 340}},
        {0, 0, 0, {}, {90, 270}}, // an empty range draws no progress
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " = " << c.value);
        // The range is set before the value, so the value is judged against the case's own range.
        ring->setRange(c.min, c.max);
        ring->setValue(c.value);
        for (double angle : c.done)
            EXPECT_EQ(RingAt(ring, angle), QColor(Qt::red)) << angle;
        for (double angle : c.open)
            EXPECT_EQ(RingAt(ring, angle), QColor(Qt::blue)) << angle;
    }
    // The middle stays clear.
    EXPECT_EQ(ring->grab().toImage().pixelColor(30, 30), QColor(Qt::white));
}

TEST_F(PageControlsTest, HandImageReleaseOnTheMarkDeletesElsewhereClicks) {
    auto* button = Control<CHandImgButtonUI>("hand_btn");
    // The delete mark's hit area at the default DPI.
    EXPECT_EQ(button->DeleteRect(), QRect(70, 51, 20, 20));
    struct Case {
        QPoint at;
        const char* sent;
        const char* notSent;
    };
    // The mark's top-left corner (70,51) counts as inside, while one pixel to the left of it, x
    // 69, is outside.
    const Case cases[] = {
        {{80, 61}, "click_handdelete", "click"},
        {{70, 51}, "click_handdelete", "click"},
        {{20, 20}, "click", "click_handdelete"},
        {{69, 61}, "click", "click_handdelete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        window.notes.clear();
        QTest::mouseClick(button, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(window.Of(c.sent).size(), 1u);
        EXPECT_TRUE(window.Of(c.notSent).empty());
        // No case leaves the button drawn pressed after the release.
        EXPECT_FALSE(button->isDown());
    }

    window.notes.clear();
    QEnterEvent enter(QPointF(80, 61), QPointF(80, 61), QPointF(button->mapToGlobal(QPoint(80, 61))));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(window.Of("msenter").size(), 1u); // the event bridge's, not a second one of its own
    // Entering over the mark shows it.
    EXPECT_TRUE(button->IsDeleteShown());

    window.SetDpi(192);
    // At 192 dpi the mark grows from 20 to 40 pixels and stays measured from the right and bottom
    // edges.
    EXPECT_EQ(button->DeleteRect(), QRect(button->width() - 60, button->height() - 58, 40, 40));
}

TEST_F(PageControlsTest, HandImageSelectPansInsideThePicture) {
    TempDir dir;
    // Written into a temporary folder that is removed when the test ends.
    const QString picture = QString::fromStdString((dir.path() / "wide.png").string());
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    ASSERT_TRUE(wide.save(picture));

    // The button shows a 50 by 40 window of the 200 by 100 picture, and the source rect says where
    // that window lies.
    auto* button = Control<CHandImgSelectButtonUI>("hand_select_btn"); // 50 x 40
    button->SetHandImage(picture);
    auto drag = [&](QPoint by) {
        Mouse(button, QEvent::MouseButtonPress, {25, 20});
        // Each drag starts at the button's centre. Dragging the content left and up moves the
        // window right and down.
        Mouse(button, QEvent::MouseMove, QPoint(25, 20) + by);
        Mouse(button, QEvent::MouseButtonRelease, QPoint(25, 20) + by, Qt::NoButton);
    };
    drag({-30, -10});
    EXPECT_EQ(button->SourceRect(), QRect(30, 10, 50, 40));
    drag({-1000, -1000});
    // Clamped to the picture: x at most 200 - 50 = 150 and y at most 100 - 40 = 60.
    EXPECT_EQ(button->SourceRect(), QRect(150, 60, 50, 40));
    drag({1000, 1000});
    // Clamped at the other side to 0,0.
    EXPECT_EQ(button->SourceRect(), QRect(0, 0, 50, 40));
}

TEST_F(PageControlsTest, AttachedWindowCoversTheHolderAndHidesWithIt) {
    auto* host = Control<CWndUI>("native_host");
    // A parentless top-level window, the kind the holder is given to cover.
    auto* native = new QWidget(nullptr, Qt::Window);
    host->Attach(native);
    ProcessEvents();
    // Compared in the page window's coordinates: the attached window sits exactly over its holder.
    EXPECT_EQ(native->mapTo(&window, QPoint(0, 0)), host->mapTo(&window, QPoint(0, 0)));
    EXPECT_EQ(native->size(), host->size());
    EXPECT_TRUE(native->isVisible());

    host->resize(host->width() + 20, host->height() + 10);
    // The resize is followed before any event processing.
    EXPECT_EQ(native->size(), host->size());
    host->hide();
    // Hiding and showing the holder hides and shows the attached window with it.
    EXPECT_FALSE(native->isVisible());
    host->show();
    EXPECT_TRUE(native->isVisible());
}

} // namespace
} // namespace talonyx::test
