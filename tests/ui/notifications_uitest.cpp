/*
 * Tests how the controls of a RecordingWindow turn user and code actions into notifications kept
 * in window.notes. Each note carries a sender name, a type, wParam and lParam, and Of filters them
 * by type. The fixture shows the window and drains pending events before clearing the notes, so
 * startup reports never count. The cases cover routing per control type, list and slider details,
 * changes made quietly by code, exclusive option groups, tab binding, the colour palette, focus
 * order, context menus, and controls attached at run time.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <functional>

#include "ui/color_palette.h"
#include "ui/controls.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT failure in SetUp ends the test before its body runs.
        ASSERT_TRUE(window.Create());
        window.show();
        ProcessEvents();
        // Cleared only after events are processed, so reports caused by showing the window are
        // dropped.
        window.notes.clear();
    }
    template <class T = QWidget> T* Control(const char* name) {
        T* control = window.FindControl<T>(QString::fromLatin1(name));
        // A missing control is reported by name but null is still returned, and the test goes on.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    RecordingWindow window;
};

// A click where a check box or radio button takes it: on its indicator, at the left.
void ClickOption(QWidget* option) {
    // x = 6 lies on the indicator; y is the vertical middle.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

void SendPlainEvent(QWidget* to, QEvent::Type type) {
    // A bare event with no position, enough for Enter and Leave.
    QEvent event(type);
    QCoreApplication::sendEvent(to, &event);
}

// One user action on a named control and the single note it must produce.
struct RoutingCase {
    const char* control;
    std::function<void(QWidget*)> act;
    const char* type;
    WParam wParam;
    LParam lParam;
};

TEST_F(NotificationsTest, UserActionsReachTheHandlerByNameAndType) {
    // Expected values come from the actions: the check box becomes checked (wParam 1), one Right
    // key moves the slider to 1, the combo and list report the chosen index, and the list row
    // reports lParam -1.
    const RoutingCase cases[] = {
        {"ok_btn", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, notify::kClick, 0, 0},
        {"enable_check", [](QWidget* w) { ClickOption(w); }, notify::kSelectChanged, 1, 0},
        {"volume_slider", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Right); }, notify::kValueChanged, 1, 0},
        {"rate_combo", [](QWidget* w) { SelectItem(w, 2); }, notify::kItemSelect, 2, 0},
        {"profile_list", [](QWidget* w) { SelectItem(w, 1); }, notify::kItemSelect, 1, -1},
        {"name_edit", [](QWidget* w) { QTest::keyClicks(w, "a"); }, notify::kTextChanged, 0, 0},
        {"name_edit", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, notify::kReturn, 0, 0},
        {"ok_btn", [](QWidget* w) { SendPlainEvent(w, QEvent::Enter); }, notify::kMouseEnter, 0, 0},
        {"ok_btn", [](QWidget* w) { SendPlainEvent(w, QEvent::Leave); }, notify::kMouseLeave, 0, 0},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.type);
        window.notes.clear();
        // Notes are cleared before each case, so exactly one note of the case's type must appear.
        c.act(Control(c.control));
        const std::vector<Seen> seen = window.Of(c.type);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].sender, c.control);
        EXPECT_EQ(seen[0].wParam, c.wParam);
        EXPECT_EQ(seen[0].lParam, c.lParam);
    }
}

TEST_F(NotificationsTest, ListReportsClickAndActivateWithTheRow) {
    auto* list = Control<QListWidget>("profile_list");
    const QRect row = list->visualItemRect(list->item(2));
    // The click lands on row 2's centre in viewport coordinates; activation is then emitted by
    // hand.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    emit list->activated(list->model()->index(2, 0));
    ASSERT_EQ(window.Of(notify::kItemClick).size(), 1u);
    EXPECT_EQ(window.Of(notify::kItemClick)[0].wParam, 2u);
    // The click also selects row 2; at(0) is used because the count of selection notes is not
    // asserted.
    EXPECT_EQ(window.Of(notify::kItemSelect).at(0).wParam, 2u);
    ASSERT_EQ(window.Of(notify::kItemActivate).size(), 1u);
    EXPECT_EQ(window.Of(notify::kItemActivate)[0].sender, "profile_list");
}

TEST_F(NotificationsTest, SliderDragReportsMovesThenOneValueChange) {
    auto* slider = Control<QSlider>("volume_slider");
    // While the slider is held down each position reports as a move; the release then reports one
    // value change with the final 30.
    slider->setSliderDown(true);
    slider->setSliderPosition(20);
    slider->setSliderPosition(30);
    slider->setSliderDown(false);
    const auto moves = window.Of(notify::kMoveValueChanged);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].wParam, 30u);
    const auto values = window.Of(notify::kValueChanged);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].wParam, 30u);
}

// Pages fill their controls from stored settings; those changes must not look like user edits.
TEST_F(NotificationsTest, ChangesMadeByCodeStayQuietWhereAsked) {
    auto* slider = Control<QSlider>("volume_slider");
    // The value is set by code first, then End is pressed by the user, which takes the slider to
    // its maximum.
    slider->setValue(50);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_Right); // already at the end: nothing moves
    window.notes.clear();
    // This change and the three below are made by code or with the quiet flag and must leave no
    // note.
    slider->setValue(40);
    Control<QLineEdit>("name_edit")->setText("typed by code");
    SelectItem(Control("rate_combo"), 1, false);
    SetSelected(Control("enable_check"), true, false);
    // gtest builds the failure message only when the check fails, so front is reached only on a
    // non-empty list.
    EXPECT_TRUE(window.notes.empty()) << window.notes.front().type << " " << window.notes.front().sender;
    // A quiet change still takes effect; it only does not report.
    EXPECT_TRUE(IsSelected(Control("enable_check")));

    // Emptying a list or combo is no selection a page could act on.
    Control<QComboBox>("rate_combo")->clear();
    Control<QListWidget>("profile_list")->clear();
    EXPECT_TRUE(window.Of(notify::kItemSelect).empty());
    // The combo is refilled so that index 2 exists below.
    Control<QComboBox>("rate_combo")->addItems({"a", "b", "c"});
    window.notes.clear();

    // Without the quiet flag a selection made by code reports, as the routing of pages expects.
    SelectItem(Control("rate_combo"), 2);
    ASSERT_EQ(window.Of(notify::kItemSelect).size(), 1u);
    EXPECT_EQ(window.Of(notify::kItemSelect)[0].wParam, 2u);
    // A combo selection always reports lParam 0 here, unlike the list's -1 above.
    EXPECT_EQ(window.Of(notify::kItemSelect)[0].lParam, 0);
}

TEST_F(NotificationsTest, OptionGroupIsExclusiveAndOnlyTheNewSelectionReports) {
    auto* a = Control<QAbstractButton>("mode_a");
    auto* b = Control<QAbstractButton>("mode_b");
    // Each click on an unchecked option reports once; mode_a losing its check when mode_b is
    // clicked is not reported.
    ClickOption(a);
    ClickOption(b);
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    const auto changes = window.Of(notify::kSelectChanged);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].sender, "mode_a");
    EXPECT_EQ(changes[1].sender, "mode_b");
    EXPECT_EQ(changes[1].wParam, 1u);

    window.notes.clear();
    ClickOption(b); // the selected option stays selected
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(window.Of(notify::kSelectChanged).empty());
    // The click on an already selected option still reports as a click.
    EXPECT_EQ(window.Of(notify::kClick).size(), 1u);

    // Another group of the same window is untouched.
    EXPECT_TRUE(IsSelected(Control("tab_btn_0")));

    // Code may clear a group entirely.
    SetSelected(b, false);
    EXPECT_FALSE(a->isChecked() || b->isChecked() || Control<QAbstractButton>("mode_c")->isChecked());
    EXPECT_EQ(Group(b), "mode");
}

TEST_F(NotificationsTest, GroupsAreExclusivePerWindow) {
    RecordingWindow other;
    ASSERT_TRUE(other.Create());
    // Exclusivity is per window: selecting mode_b in the other window leaves mode_a here selected.
    SetSelected(Control("mode_a"), true);
    SetSelected(other.FindControl("mode_b"), true);
    EXPECT_TRUE(IsSelected(Control("mode_a")));
    EXPECT_TRUE(IsSelected(other.FindControl("mode_b")));
}

TEST_F(NotificationsTest, ButtonBoundToATabPageSwitchesIt) {
    auto* pages = Control<QStackedWidget>("pages");
    // Clicking a tab button switches the stack to its page. Selecting the other button by code
    // switches it back and unselects this one.
    QTest::mouseClick(Control("tab_btn_1"), Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 1);
    SetSelected(Control("tab_btn_0"), true);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_FALSE(IsSelected(Control("tab_btn_1")));

    LogCapture log;
    // A button whose binding cannot be resolved leaves the page unchanged and logs its name.
    QTest::mouseClick(Control("broken_bind_btn"), Qt::LeftButton);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(log.Contains("broken_bind_btn")) << log.All().toStdString();
}

TEST_F(NotificationsTest, PaletteReportsAUserPickWithTheColour) {
    auto* palette = Control<CColorPaletteUI>("palette");
    palette->resize(240, 160);
    // A colour set by code is stored but does not report a change.
    palette->SetSelectColor(0xFF00FF00);
    EXPECT_EQ(palette->SelectColor(), 0xFF00FF00u);
    EXPECT_TRUE(window.Of(notify::kColorChanged).empty());

    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(1, 1)); // top-left: red at full saturation
    const auto changes = window.Of(notify::kColorChanged);
    ASSERT_EQ(changes.size(), 1u);
    // wParam carries the picked colour, and the checks allow small tolerances on hue and
    // saturation.
    EXPECT_EQ(changes[0].wParam, palette->SelectColor());
    const QColor picked = QColor::fromRgb(palette->SelectColor());
    EXPECT_LE(picked.hsvHue(), 5);
    EXPECT_GE(picked.hsvSaturation(), 250);
    EXPECT_EQ(picked.value(), 255);
}

TEST_F(NotificationsTest, FocusChangesReportAndTheEditRangeAppliesFirst) {
    // Focus changes need an active window, so the test waits for activation first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* number = Control<QLineEdit>("number_edit");
    QString textAtKillFocus;
    // The hook runs as each note arrives, capturing the edit's text at the moment it loses focus.
    window.onNotify = [&](TNotifyUI& msg) {
        if (msg.Is(notify::kKillFocus) && msg.sender == "number_edit") textAtKillFocus = number->text();
    };
    number->setFocus();
    QTest::keyClicks(number, "5");
    Control("name_edit")->setFocus();
    // The typed "5" has already been raised to the minimum of 10 when the kill-focus note is
    // reported.
    EXPECT_EQ(textAtKillFocus, "10");
    const auto focus = window.Of(notify::kSetFocus);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].sender, "number_edit");
    EXPECT_EQ(focus[1].sender, "name_edit");
}

TEST_F(NotificationsTest, ContextMenuReportsOnlyWhereAskedFor) {
    QWidget* ok = Control("ok_btn");
    // Local position (1,1) and global position (30,40); the report carries the global x in wParam
    // and y in lParam.
    QContextMenuEvent plain(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(30, 40));
    QCoreApplication::sendEvent(ok, &plain);
    EXPECT_TRUE(window.Of(notify::kMenu).empty());

    // The contextmenu property opts the control into menu reports.
    ok->setProperty("contextmenu", true);
    QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(30, 40));
    QCoreApplication::sendEvent(ok, &asked);
    const auto menus = window.Of(notify::kMenu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].wParam, 30u);
    EXPECT_EQ(menus[0].lParam, 40);
}

TEST_F(NotificationsTest, ControlsAddedAtRunTimeReportOnceAttached) {
    auto* added = new QPushButton(window.Root());
    added->setObjectName("late_btn");
    // AttachControls hooks the new button's signals; a second call must not hook them again.
    window.AttachControls(added);
    window.AttachControls(added); // attaching twice must not double the reports
    QTest::mouseClick(added, Qt::LeftButton);
    ASSERT_EQ(window.Of(notify::kClick).size(), 1u);
    EXPECT_EQ(window.Of(notify::kClick)[0].sender, "late_btn");
}

} // namespace
} // namespace talonyx::test
