/*
 * Tests the settings window, the skin picker, the autostart checkbox and the About window by
 * driving a main window over emulated devices. SetUp points the update checker at a loopback HTTP
 * server through an environment variable, so every update request can be answered and inspected.
 * Windows that stay open while a button or message is handled are reached through a zero-delay
 * timer queued before the click; the callback runs once events are processed while that window is
 * open, and it closes the window so the click can return. Skin tests read the skin file again
 * after each step to see what was written to disk.
 */
#include <chrono>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>

#include "app/about_window.h"
#include "app/main_messages.h"
#include "app/set_window.h"
#include "app/skin_file.h"
#include "app/skin_frame.h"
#include "app/update_list_item.h"
#include "connection_test_support.h"
#include "net/app_version.h"
#include "support/test_http_server.h"
#include "ui/popup_menu.h"

namespace talonyx::test {
namespace {

using Clock = std::chrono::steady_clock;

// Looks the button up by object name. A failed ASSERT returns from this void helper before any
// click and reports the missing name.
void Click(QWidget* window, const QString& name) {
    auto* button = window ? window->findChild<QAbstractButton*>(name) : nullptr;
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

// A main window with emulated devices whose settings window asks a server on loopback.
class SettingsWindowTest : public ConnectionFixture {
protected:
    // The base fixture is set up first; only then is the server's base address published for the
    // update checker to read.
    void SetUp() override {
        ConnectionFixture::SetUp();
        qputenv("TALONYX_UPDATE_SERVER", QByteArray::fromStdString(server_.Base()));
    }
    void TearDown() override { qunsetenv("TALONYX_UPDATE_SERVER"); }

    // Clicks "setbtn" and runs `inside` while the modal window is open; the window is closed after.
    void WithSettingsOpen(CMainWnd& main, const std::function<void(CSetWnd&)>& inside) {
        // ran stays false when no settings window was found, so the EXPECT after the click reports
        // that `inside` never ran.
        bool ran = false;
        QTimer::singleShot(0, &main, [&] {
            if (auto* settings = qobject_cast<CSetWnd*>(main.Children().Find(ChildWindow::Settings))) {
                ran = true;
                inside(*settings);
            }
            // Closing here also happens after an ASSERT inside `inside` has returned early, so the
            // click that opened the window still returns.
            if (CWindowBase* open = main.Children().Find(ChildWindow::Settings)) open->Close(0);
        });
        Click(&main, QStringLiteral("setbtn"));
        EXPECT_TRUE(ran);
    }

    // A new QSettings is built on each call, so values reflect what the window last wrote to the
    // skin file.
    static QSettings SkinIni(const CMainWnd& main) {
        return QSettings(main.SkinFile(), QSettings::IniFormat);
    }
    // Returns the first visible top-level CSkinFrame after the click, or null when no picker
    // appeared.
    static CSkinFrame* OpenPicker(CMainWnd& main) {
        Click(&main, QStringLiteral("skinbtn"));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* picker = qobject_cast<CSkinFrame*>(top); picker && picker->isVisible()) return picker;
        return nullptr;
    }
    // The result of FindControl is dereferenced directly, so the main window must have a "root"
    // control.
    static QVariant Root(const CMainWnd& main, const char* property) {
        return main.FindControl(QStringLiteral("root"))->property(property);
    }

    TestHttpServer server_;
};

TEST_F(SettingsWindowTest, ListsTheApplicationAndTheConnectedDevicesAndOpensTheDownloadPage) {
    // The handler gives the record with a download path only to a body containing "PL72R03C",
    // which the first expected body holds. Every other request gets the application record.
    server_.SetHandler([](const httplib::Request& request, httplib::Response& response) {
        const bool mouse = request.body.find("PL72R03C") != std::string::npos;
        response.set_content(mouse ? R"({"name":"MS","version":"0103","path":"https://example.org/ms"})"
                                   : R"({"name":"AP","version":"1"})",
                             "application/json");
    });
    emulator_.Plug(emu::EmuKind::Mouse, "ms");
    auto main = MakeShown();
    ASSERT_TRUE(WaitUntil([&] { return Shown(*main, 0); }, 5000));

    std::vector<QUrl> opened;
    CSetWnd::SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    WithSettingsOpen(*main, [&](CSetWnd& settings) {
        // The check runs asynchronously, so the rows exist only once the status reaches
        // kUpdatesAvailable.
        ASSERT_TRUE(WaitUntil([&] { return settings.Status() == update_status::kUpdatesAvailable; }, 5000));
        const auto rows = settings.Rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]->Check()->text(), "MS");
        EXPECT_EQ(rows[0]->State(), 1);
        EXPECT_TRUE(rows[0]->IsChecked());
        EXPECT_EQ(rows[0]->findChild<QWidget*>(QStringLiteral("OldRev"))->property("text"), "V0102");
        EXPECT_EQ(rows[0]->findChild<QWidget*>(QStringLiteral("updateRev"))->property("text"), "V0103");
        EXPECT_EQ(rows[1]->Check()->text(), "AP");
        EXPECT_EQ(rows[1]->State(), 7);
        EXPECT_FALSE(rows[1]->Check()->isEnabled());

        QWidget* install = settings.FindControl(QStringLiteral("update_fw_and_ap"));
        EXPECT_TRUE(install->isVisibleTo(&settings));
        // Installing switches the stacked layout to page 1. Confirming then hands the mouse
        // record's path to the URL opener instead of a browser.
        Click(&settings, QStringLiteral("update_fw_and_ap"));
        EXPECT_EQ(
            settings.FindControl<QStackedWidget>(QStringLiteral("get_update_tab_layout"))->currentIndex(), 1);
        Click(&settings, QStringLiteral("update_OK_btn"));
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/ms"))});
        EXPECT_EQ(rows[0]->State(), 1); // nothing was downloaded, so the window can still be closed
    });
    // The opener is replaced before `opened` goes out of scope, because the previous lambda
    // captured that local vector by reference.
    CSetWnd::SetUrlOpener([](const QUrl&) {});
    const auto bodies = server_.Requests();
    // One request is expected per row, and the mouse's comes first with its installed version in
    // the body.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].body, "app_key=ORVEL_1_PL72R03C_MS_1&version=102");
}

TEST_F(SettingsWindowTest, ClosingDuringASlowRequestClosesAtOnce) {
    // Because this server never answers, the request stays in flight for the whole callback.
    server_.SetHandler(server_.NeverAnswer());
    auto main = MakeShown();
    Clock::time_point clicked;
    WithSettingsOpen(*main, [&](CSetWnd& settings) {
        // The request is in flight and its status shown.
        ASSERT_TRUE(WaitUntil(
            [&] { return server_.Requests().size() == 1 && settings.Status() == update_status::kChecking; },
            5000));
        // Time is taken just before the close button is clicked. The check after WithSettingsOpen
        // then measures how long closing took while the request was still unanswered.
        clicked = Clock::now();
        Click(&settings, QStringLiteral("closebtn"));
        EXPECT_FALSE(settings.CheckRunning());
    });
    // Closing must not wait for the request that never gets an answer. The two-second limit is
    // what shows this.
    EXPECT_LT(Clock::now() - clicked, std::chrono::seconds(2));
    EXPECT_EQ(main->Children().Find(ChildWindow::Settings), nullptr);
}

TEST_F(SettingsWindowTest, APictureIsRememberedAcrossARestartAndAColourIsNot) {
    auto main = MakeShown();
    CSkinFrame* picker = OpenPicker(*main);
    ASSERT_NE(picker, nullptr);
    Click(picker, QStringLiteral("skin_image_btn"));
    const QString picture = Root(*main, "bkimage").toString();
    EXPECT_TRUE(picture.startsWith(QStringLiteral("skins/")));
    // Choosing a picture leaves the background colour property at 0.
    EXPECT_EQ(Root(*main, "bkcolor").toUInt(), 0u);
    EXPECT_EQ(SkinIni(*main).value(QStringLiteral("SKINIMAGE/FLAGS")).toString(), "1");
    EXPECT_EQ(SkinIni(*main).value(QStringLiteral("SKINIMAGE/IMAGE")).toString(), picture);

    // A colour changes the background and clears the picture, but "main.ini" keeps the picture.
    Click(picker, QStringLiteral("skin_color"));
    EXPECT_EQ(picker->FindControl<QStackedWidget>(QStringLiteral("skin_tab"))->currentIndex(), 1);
    Click(picker, QStringLiteral("skin_color_btn"));
    EXPECT_NE(Root(*main, "bkcolor").toUInt(), 0u);
    EXPECT_EQ(Root(*main, "bkimage").toString(), QString());
    // Choosing a colour clears the live picture but leaves the IMAGE key in the file unchanged.
    EXPECT_EQ(SkinIni(*main).value(QStringLiteral("SKINIMAGE/IMAGE")).toString(), picture);
    picker->Close(0);

    // The old window is destroyed first, so the new one reads the picture from the skin file at
    // startup.
    main.reset();
    main = MakeShown();
    EXPECT_EQ(Root(*main, "bkimage").toString(), picture);

    // Reset writes the default picture with FLAGS 0.
    picker = OpenPicker(*main);
    ASSERT_NE(picker, nullptr);
    Click(picker, QStringLiteral("skin_reset"));
    EXPECT_EQ(SkinIni(*main).value(QStringLiteral("SKINIMAGE/FLAGS")).toString(), "0");
    EXPECT_EQ(SkinIni(*main).value(QStringLiteral("SKINIMAGE/IMAGE")).toString(), kDefaultBackground);
    picker->Close(0);
}

TEST_F(SettingsWindowTest, ABrokenSkinFileKeepsTheLayoutsBackground) {
    const QString file = DefaultSkinFile();
    // Both a missing file under skins/ and an absolute path outside it must be rejected. In either
    // case bkimage stays unset and root gets no style sheet.
    for (const QString& image : {QStringLiteral("skins/missing.png"), QStringLiteral("/etc/passwd")}) {
        ASSERT_TRUE(WriteSkinFile(file, {QStringLiteral("1"), image}));
        // Make is used without showing the window, since only the loaded properties are checked.
        auto main = Make();
        EXPECT_FALSE(Root(*main, "bkimage").isValid()) << image.toStdString();
        EXPECT_EQ(main->FindControl(QStringLiteral("root"))->styleSheet(), QString());
    }
}

TEST_F(SettingsWindowTest, StartWithTheDesktopWritesAndRemovesTheAutostartEntry) {
    TempDir config;
    SetWndSetup setup;
    // The autostart entry goes into a temporary directory, and the update query returns an empty
    // result, so no server is contacted.
    setup.autostartEntry = config.path() / "autostart" / "org.talonyx.Talonyx.desktop";
    setup.query = [](const UpdateProduct&, std::stop_token) { return UpdateInfo{}; };
    // Each call builds a fresh window, so the second call sees only what the first left on disk.
    // Workers are stopped before Close.
    const auto withWindow = [&](const std::function<void(QCheckBox&)>& inside) {
        CSetWnd window(setup);
        ASSERT_TRUE(window.Create(nullptr, {}, Qt::Tool | Qt::FramelessWindowHint));
        auto* box = window.findChild<QCheckBox*>(QStringLiteral("start_with_desktop"));
        ASSERT_NE(box, nullptr);
        inside(*box);
        window.StopWorkers();
        window.Close(0);
    };
    withWindow([&](QCheckBox& box) {
        EXPECT_FALSE(box.isChecked());
        box.click();
        std::ifstream in(setup.autostartEntry);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The written entry must launch the program with " --hidden" as the last argument on its
        // line.
        EXPECT_NE(text.find(" --hidden\n"), std::string::npos) << text;
    });
    withWindow([&](QCheckBox& box) {
        EXPECT_TRUE(box.isChecked()) << "the window shows the entry that is there";
        box.click();
        // Unchecking deletes the entry file rather than rewriting it.
        EXPECT_FALSE(std::filesystem::exists(setup.autostartEntry));
    });
}

TEST_F(SettingsWindowTest, AboutShowsTheBuildsVersion) {
    auto main = MakeShown();
    bool ran = false;
    // Queued before the menu message, so it runs while the About window is open and closes it,
    // letting SendMessage return.
    QTimer::singleShot(0, main.get(), [&] {
        if (CWindowBase* about = main->Children().Find(ChildWindow::About)) {
            ran = true;
            const QString label =
                about->FindControl(QStringLiteral("software_ver_label"))->property("text").toString();
            EXPECT_TRUE(label.endsWith(QStringLiteral(" V") + QString::fromStdString(ApplicationVersion())))
                << label.toStdString();
            about->Close(0);
        }
    });
    const MenuItemRecord item{QStringLiteral("about_menu"), {}, {}, false};
    // The menu record is passed by address in the WParam.
    main->SendMessage(msg::kMenuClick, reinterpret_cast<WParam>(&item), 0);
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace talonyx::test
