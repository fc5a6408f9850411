#include "app/screenshots.h"

#include <memory>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmap>

#include "app/app_log.h"
#include "app/colour_picker.h"
#include "app/main_window.h"
#include "app/message_window.h"
#include "platform/folders.h"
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
                // The key editor, with the first key of the picture picked.
                if (ClickShown(*main, QStringLiteral("key_Op_tab"))) {
                    if (ClickShown(*main, QStringLiteral("key_0")))
                        written += Save(main->grab(), dir,
                                        name + QLatin1Char('_') + model + QStringLiteral("_keys"));
                    ClickShown(*main, QStringLiteral("deng_Op_tab"));
                }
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
