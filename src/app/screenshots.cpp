#include "app/screenshots.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

#include "app/about_window.h"
#include "app/app_log.h"
#include "app/colour_picker.h"
#include "app/light_control.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "app/music_window.h"
#include "app/set_window.h"
#include "app/skin_frame.h"
#include "net/app_version.h"
#include "platform/folders.h"
#include "profiles/json_file.h"
#include "ui/popup_menu.h"
#include "ui/window_base.h"

namespace talonyx {

namespace {
bool Save(const QPixmap& picture, const QDir& dir, const QString& name) {
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(file, "PNG")) {
        qCWarning(lcApp) << "cannot write the screenshot" << file;
        return false;
    }
    qCInfo(lcApp) << "screenshot" << file;
    return true;
}

// A click as the user makes it, on a control of `window` that is shown; false when there is none.
bool ClickShown(CWindowBase& window, const QString& name) {
    // Every device page has its own control of the name; only the shown page's is visible.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>(name)) {
        if (!button->isVisible()) continue;
        button->click();
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}
// Function tabs shot after the lighting and key pages, with the name each shot ends in.
constexpr std::pair<const char*, const char*> kFunctionTabShots[] = {
    {"macro_Op_tab", "_macros"}, {"system_Op_tab", "_system"}, {"cursor_Op_tab", "_shooting"}};
bool IsShown(CWindowBase& window, const QString& name) {
    const auto buttons = window.findChildren<QAbstractButton*>(name);
    return std::ranges::any_of(buttons, [](const QAbstractButton* button) { return button->isVisible(); });
}

// The vertical scroll bar of the shown page that holds its lighting controls and the value that
// brings them to the top; none when the page has none or does not scroll.
std::optional<std::pair<QScrollBar*, int>> ShownLightingScroll(CWindowBase& window) {
    for (CLightControlUI* lighting : window.findChildren<CLightControlUI*>()) {
        if (!lighting->isVisible()) continue;
        for (QWidget* parent = lighting->parentWidget(); parent; parent = parent->parentWidget()) {
            auto* scroll = qobject_cast<QScrollArea*>(parent);
            if (!scroll || !scroll->widget()) continue;
            const int top = lighting->mapTo(scroll->widget(), QPoint(0, 0)).y();
            return std::make_pair(scroll->verticalScrollBar(), std::max(0, top - 40));
        }
    }
    return std::nullopt;
}

// Runs the event loop until `done` or `ms` have passed.
void RunUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Answers for the settings window's pictures: the mouse has an update, the rest is current; or no
// server at all; or a server that never answers (until the window stops asking).
UpdateQueryFunction CannedAnswers(int status) {
    return [status](const UpdateProduct& product, std::stop_token stop) {
        UpdateInfo info;
        if (status == update_status::kChecking) {
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
            return info;
        }
        if (status == update_status::kNotReached) {
            info.displayName = "NO_LINK_SERVER";
            return info;
        }
        const bool newer = product.modelCode == "PL72R03C";
        return ParseUpdateReply(product, 1,
                                newer ? R"({"name":"MS","version":"0103","path":"https://example.org/"})"
                                      : R"({"name":"-","version":"0"})");
    };
}

int ShootSettingsWindow(const QDir& dir, int status, const QString& name) {
    SetWndSetup setup;
    const std::vector<std::optional<int>> devices{0x0102, 0x0103};
    setup.products = BuildUpdateProducts(devices, ApplicationVersion());
    setup.languageConfig = DefaultDataFolder() / "Language.config";
    setup.query = CannedAnswers(status);
    CSetWnd window(std::move(setup));
    if (!window.Create(nullptr, {}, Qt::Tool | Qt::FramelessWindowHint)) return 0;
    window.ShowWindow(true);
    RunUntil([&] { return window.Status() == status && !window.Rows().empty(); }, 3000);
    RunUntil([] { return false; }, 100);
    const int written = Save(window.grab(), dir, name);
    window.StopWorkers();
    window.Close(0);
    return written;
}

int ShootSmallWindows(const QDir& dir) {
    int written = ShootSettingsWindow(dir, update_status::kChecking, QStringLiteral("SetWnd_checking"));
    written += ShootSettingsWindow(dir, update_status::kUpdatesAvailable, QStringLiteral("SetWnd_updates"));
    written += ShootSettingsWindow(dir, update_status::kNotReached, QStringLiteral("SetWnd_not_reached"));
    CAboutWnd about;
    if (about.Create(nullptr, QStringLiteral("  "), Qt::Tool | Qt::FramelessWindowHint)) {
        about.ShowWindow(true);
        RunUntil([] { return false; }, 100);
        written += Save(about.grab(), dir, QStringLiteral("AboutWnd"));
        about.Close(0);
    }
    CMusicWnd music(
        ReadAudioStyleSet(ReadJsonFile(DefaultDataFolder() / AudioStyleFile::kFileName)["Device"]), {});
    if (music.Create(nullptr, QStringLiteral("  "), Qt::Tool | Qt::FramelessWindowHint)) {
        music.ShowWindow(true);
        RunUntil([] { return false; }, 100);
        written += Save(music.grab(), dir, QString::fromLatin1(CMusicWnd::kWindowName));
        music.Close(0);
    }
    auto* picker = new CSkinFrame(nullptr, QString());
    if (picker->Open()) {
        RunUntil([] { return false; }, 100);
        written += Save(picker->grab(), dir, QStringLiteral("UISkinFrame"));
        picker->Close(0);
    } else {
        delete picker;
    }
    return written;
}

} // namespace

int WriteScreenshots(const QString& folder) {
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        qCWarning(lcApp) << "cannot create the screenshot folder" << folder;
        return 0;
    }
    int written = 0;
    int unnamed = 0;
    for (CWindowBase* window : CWindowBase::Windows()) {
        if (!window->isVisible()) continue;
        const QString name = window->objectName().isEmpty() ? QStringLiteral("window_%1").arg(++unnamed)
                                                            : window->objectName();
        written += Save(window->grab(), dir, name);
        // Every device page, as the main window shows it when its entry is picked.
        if (auto* main = qobject_cast<CMainWnd*>(window))
            main->ForEachDevicePage([&](const QString& model) {
                written += Save(main->grab(), dir, name + QLatin1Char('_') + model);
                // The lighting page as the user sees it scrolled to.
                if (const auto scroll = ShownLightingScroll(*main)) {
                    auto [bar, value] = *scroll;
                    const int before = bar->value();
                    bar->setValue(value);
                    QCoreApplication::processEvents();
                    if (bar->value() != before)
                        written += Save(main->grab(), dir,
                                        name + QLatin1Char('_') + model + QStringLiteral("_lighting"));
                    bar->setValue(before);
                }
                // The macro page, idle and recording (into its first macro, when it has one).
                if (ClickShown(*main, QStringLiteral("macro_Op_tab"))) {
                    const QString macros = name + QLatin1Char('_') + model + QStringLiteral("_macros");
                    written += Save(main->grab(), dir, macros);
                    if (ClickShown(*main, QStringLiteral("macro_btn_starredio")) &&
                        IsShown(*main, QStringLiteral("macro_btn_stopredio"))) {
                        written += Save(main->grab(), dir, macros + QStringLiteral("_recording"));
                        ClickShown(*main, QStringLiteral("macro_btn_stopredio"));
                    }
                    ClickShown(*main, QStringLiteral("deng_Op_tab"));
                }
                // The key editor, with the second key of the picture picked: the mouse's first is
                // its only left button, which answers with a message instead.
                if (ClickShown(*main, QStringLiteral("key_Op_tab"))) {
                    if (ClickShown(*main, QStringLiteral("key_1")))
                        written += Save(main->grab(), dir,
                                        name + QLatin1Char('_') + model + QStringLiteral("_keys"));
                }
                // The other function tabs, and the pages the mouse's performance tab switches between.
                for (const auto& [tab, suffix] : kFunctionTabShots) {
                    if (!ClickShown(*main, QString::fromLatin1(tab))) continue;
                    const QString shot = name + QLatin1Char('_') + model + QLatin1String(suffix);
                    written += Save(main->grab(), dir, shot);
                    for (int n = 1; ClickShown(*main, QStringLiteral("mouse_device_seting_option_%1").arg(n));
                         ++n)
                        written += Save(main->grab(), dir, shot + QLatin1Char('_') + QString::number(n));
                    ClickShown(*main, QStringLiteral("mouse_device_seting_option_0"));
                }
                ClickShown(*main, QStringLiteral("deng_Op_tab"));
            });
    }
    // The message box is modal when the program uses it; here it is shown just long enough to be drawn.
    auto* message = new CMsgWnd;
    if (message->Create(nullptr, {}, Qt::Tool | Qt::FramelessWindowHint)) {
        message->SetMessage(QStringLiteral("message_text_22"), true);
        message->SetButtons(1);
        message->ShowWindow(true);
        written += Save(message->grab(), dir, QStringLiteral("MsgWnd"));
    }
    message->Close(0);
    written += ShootSmallWindows(dir);
    // The colour picker, over a picker file of its own so the user's collected colours stay as they are.
    const QString pickerFile = dir.filePath(QStringLiteral("picker.config"));
    auto* picker = new CColorSelectWnd(pickerFile.toStdString(),
                                       (DefaultDataFolder() / ColourPickerFile::kFileName).string());
    if (picker->Create(nullptr, QStringLiteral("PalletDialog"), Qt::Tool | Qt::FramelessWindowHint)) {
        picker->resize(800, 572);
        picker->ShowColour(qRgb(0x20, 0xC9, 0x97));
        picker->AllowSevenColour(true);
        picker->ShowWindow(true);
        written += Save(picker->grab(), dir, QString::fromLatin1(CColorSelectWnd::kWindowName));
        picker->Close(0);
    }
    delete picker;
    QFile::remove(pickerFile);
    if (std::unique_ptr<QMenu> menu{BuildMenu(QStringLiteral("menu.ui"))}) {
        menu->ensurePolished();
        menu->adjustSize();
        written += Save(menu->grab(), dir, QStringLiteral("menu"));
    }
    return written;
}

} // namespace talonyx
