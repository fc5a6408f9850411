/*
 * Tests popup menus built from layout files and the tray icon. It covers where a menu is placed
 * for each alignment, and the delivery of item clicks to the owner as kMsgMenuClick with a
 * MenuItemRecord pointer in wParam. It also checks that a shown menu is deleted once closed, that
 * layouts without a menu are logged, and that each tray activation reason maps to one kMsgTrayIcon
 * message carrying a mouse message.
 */
#include <QAction>
#include <QMenu>

#include "ui/popup_menu.h"
#include "ui/tray_icon.h"
#include "ui_test_support.h"

namespace talonyx::test {
namespace {

TEST(PopupMenuTest, AlignmentPutsTheChosenCornerOnThePoint) {
    const QPoint at(500, 400);
    const QSize size(120, 80);
    struct Case {
        unsigned align;
        QPoint topLeft;
    };
    // At point (500,400) with a 120x80 menu: 6 puts the top-left on the point, 12 moves it left by
    // the width to 380, 18 moves it up by the height to 320, and 24 does both.
    for (const Case& c :
         {Case{6, {500, 400}}, Case{12, {380, 400}}, Case{18, {500, 320}}, Case{24, {380, 320}}}) {
        EXPECT_EQ(MenuTopLeft(at, size, c.align), c.topLeft) << c.align;
    }
}

TEST(PopupMenuTest, ClickReachesTheOwnerAsMenuMessageWithTheItemRecord) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create());
    std::vector<MenuItemRecord> records;
    owner.onMessage = [&](unsigned msg, WParam wParam, LParam) -> LResult {
        // The record is copied at once from the pointer in wParam rather than kept as a pointer.
        if (msg == kMsgMenuClick) records.push_back(*reinterpret_cast<const MenuItemRecord*>(wParam));
        return 0;
    };
    std::unique_ptr<QMenu> menu(BuildMenu(FixturePath("menu.ui")));
    ASSERT_NE(menu, nullptr);
    ConnectMenu(menu.get(), &owner);
    const QList<QAction*> actions = menu->actions();
    // Index 1 is the separator and is never triggered.
    ASSERT_EQ(actions.size(), 4); // with the separator
    actions[0]->trigger();
    // Both clicks are expected to be queued until events are processed.
    actions[2]->trigger();        // checkable and checked: the click unchecks it
    EXPECT_TRUE(records.empty()); // delivered after the menu is done with the click
    ProcessEvents();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "about_menu");
    EXPECT_EQ(records[0].userData, "about-data");
    // The text is the raw id because no language is loaded in this test.
    EXPECT_EQ(records[0].text, "about_text");
    EXPECT_FALSE(records[0].checked);
    EXPECT_EQ(records[1].name, "light_menu");
    EXPECT_FALSE(records[1].checked);
    // owner.messages records every message the owner got, not only the ones handled above.
    EXPECT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(owner.messages[0].msg, kMsgMenuClick);
}

TEST(PopupMenuTest, ShownMenuDeliversToo) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create());
    QString clicked;
    owner.onMessage = [&](unsigned msg, WParam wParam, LParam) -> LResult {
        if (msg == kMsgMenuClick) clicked = reinterpret_cast<const MenuItemRecord*>(wParam)->name;
        return 0;
    };
    // With alignment 24 the menu's bottom-right corner sits on (100,100), as the first test shows.
    QPointer<QMenu> menu = ShowPopupMenu(&owner, FixturePath("menu.ui"), QPoint(100, 100), 24);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->actions().last()->trigger();
    menu->close();
    ProcessEvents();
    EXPECT_EQ(clicked, "exit");
    // The closed menu's deletion is deferred, so deferred-delete events are sent explicitly before
    // checking the guard.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()); // deleted once closed
}

TEST(PopupMenuTest, LayoutWithoutAMenuGivesNoneWithALogLine) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create());
    // A missing file, an unparsable one and a layout without a menu each give null and a log line
    // naming the file.
    for (const char* file : {"absent.ui", "broken.ui", "sample.ui"}) {
        LogCapture log;
        EXPECT_EQ(ShowPopupMenu(&owner, FixturePath(file), QPoint()), nullptr) << file;
        EXPECT_TRUE(log.Contains(file)) << log.All().toStdString();
    }
}

TEST(TrayIconTest, ClicksReachTheOwnerAsTrayMessageWithTheMouseMessage) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create());
    CTrayIcon tray;
    // Create reports whether a system tray exists, yet the icon counts as created either way.
    EXPECT_EQ(tray.Create(&owner, QIcon(), "TALONYX"), CTrayIcon::IsSystemTrayAvailable());
    ASSERT_TRUE(tray.IsCreated());
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        LParam mouse;
    };
    for (const Case& c :
         {Case{QSystemTrayIcon::Trigger, kMouseLButtonUp}, Case{QSystemTrayIcon::Context, kMouseRButtonUp},
          Case{QSystemTrayIcon::DoubleClick, kMouseLButtonDblClk},
          Case{QSystemTrayIcon::MiddleClick, kMouseMButtonUp}}) {
        owner.messages.clear();
        // The signal is emitted directly, so each reason is expected to yield exactly one message
        // in turn.
        emit tray.Icon()->activated(c.reason);
        ASSERT_EQ(owner.messages.size(), 1u);
        EXPECT_EQ(owner.messages[0].msg, kMsgTrayIcon);
        EXPECT_EQ(owner.messages[0].lParam, c.mouse);
    }
    tray.Delete();
    EXPECT_FALSE(tray.IsCreated());
}

} // namespace
} // namespace talonyx::test
