// The main window's small windows: settings (with the update check), about and the skin picker, and
// the background the skin picker chooses.
#include <QColor>

#include "app/about_window.h"
#include "app/app_log.h"
#include "app/device_option_entry.h"
#include "app/main_controls.h"
#include "app/main_window.h"
#include "app/music_window.h"
#include "app/set_window.h"
#include "app/skin_file.h"
#include "app/skin_frame.h"
#include "devices/usb_device.h"
#include "net/app_version.h"
#include "net/update_query.h"
#include "platform/folders.h"

namespace talonyx {

namespace {
constexpr char kRootColour[] = "bkcolor";
constexpr char kRootImage[] = "bkimage";
constexpr char kUpdateServerSetting[] = "UPDATE_SERVER";
constexpr int kSettingsRightGap = 30;
constexpr int kSettingsTopGap = 60;
} // namespace

void CMainWnd::SetUpChildWindows() {
    children_.SetFactory(ChildWindow::Settings, [this](QWidget* owner) { return MakeSettingsWindow(owner); });
    children_.SetFactory(ChildWindow::About, [](QWidget* owner) -> CWindowBase* {
        auto* about = new CAboutWnd;
        if (!about->Create(owner, QStringLiteral("  "), Qt::Tool | Qt::FramelessWindowHint)) {
            delete about;
            return nullptr;
        }
        return about;
    });
    children_.SetFactory(ChildWindow::AudioStyle, [this](QWidget* owner) -> CWindowBase* {
        auto* window =
            new CMusicWnd(audioStyleSet_, [this](const AudioStyleSet& styles) { TakeAudioStyles(styles); });
        if (!window->Create(owner, QStringLiteral("  "), Qt::Tool | Qt::FramelessWindowHint)) {
            delete window;
            return nullptr;
        }
        window->setFixedSize(ScaleValue(CMusicWnd::kWidth), ScaleValue(CMusicWnd::kHeight));
        return window;
    });
}

// Entry k of the device list feeds update product k, with its HID version while it is connected.
std::vector<std::optional<int>> CMainWnd::DeviceVersions() const {
    std::vector<std::optional<int>> versions;
    for (int n = 0; deviceList_ && n < deviceList_->Count(); ++n) {
        const CDeviceOptionUI* entry = deviceList_->Entry(n);
        CTirevaleUSBDevice* device = entry ? entry->Device() : nullptr;
        if (!device || !entry->IsVisibleFlag() || !device->Channel().IsOpen()) {
            versions.emplace_back();
            continue;
        }
        CommandChannel& channel = device->Channel();
        versions.emplace_back(
            (channel.Wireless() ? channel.WirelessTransport() : channel.WiredTransport()).VersionNumber());
    }
    return versions;
}

CWindowBase* CMainWnd::MakeSettingsWindow(QWidget* owner) {
    SetWndSetup setup;
    setup.products = BuildUpdateProducts(DeviceVersions(), ApplicationVersion());
    setup.serverBase = UpdateServerBase(settings_.GetString(kUpdateServerSetting).value_or(std::string()));
    setup.lastCheckFile = UserFolder("") / "updatetime.config";
    setup.languageConfig = language_.ConfigPath();
    setup.query = settingsQuery_;
    auto* window = new CSetWnd(std::move(setup));
    window->SetOwner(this, languageIndex_);
    if (!window->Create(owner, {}, Qt::Tool | Qt::FramelessWindowHint)) {
        delete window;
        return nullptr;
    }
    // At the main window's top right; the callers that want it centred move it afterwards.
    const QRect main = geometry();
    window->move(main.right() - window->width() - ScaleValue(kSettingsRightGap),
                 main.top() + ScaleValue(kSettingsTopGap));
    return window;
}

void CMainWnd::OpenSkinPicker() {
    auto* picker = new CSkinFrame(FindControl(QString::fromLatin1(ctl::kSkin)), skinFile_);
    if (!picker->Open()) delete picker;
}

// A colour clears the picture and a picture clears the colour, as on the toolkit's "root".
void CMainWnd::OnSkinChanged(SkinChangedParam change) {
    QWidget* root = FindControl(QString::fromLatin1(ctl::kRoot));
    if (!root) return;
    if (change.kind == SkinChangedParam::kColour) {
        root->setProperty(kRootColour, change.colour);
        root->setProperty(kRootImage, QString());
        root->setStyleSheet(QStringLiteral("QWidget#root { background: %1; }")
                                .arg(QColor::fromRgba(change.colour).name(QColor::HexArgb)));
        return;
    }
    const QString file = ResolveSkinPicture(change.image);
    // A quote would end the style sheet's string; such a file is not worth the risk.
    if (file.isEmpty() || file.contains(QLatin1Char('"')) || file.contains(QLatin1Char('\\'))) {
        qCInfo(lcApp) << "no background picture in" << change.image;
        return;
    }
    root->setProperty(kRootColour, 0u);
    root->setProperty(kRootImage, change.image);
    root->setStyleSheet(
        QStringLiteral(
            "QWidget#root { background: transparent; border-image: url(\"%1\") 0 0 0 0 stretch stretch; }")
            .arg(file));
}

// The picture chosen last time; a missing or broken file keeps the layout's background.
void CMainWnd::ApplySavedSkin() {
    if (const auto saved = ReadSkinFile(skinFile_))
        OnSkinChanged({SkinChangedParam::kPicture, 0, saved->image});
}

} // namespace talonyx
