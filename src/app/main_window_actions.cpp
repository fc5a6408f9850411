// What the main window does for the user: tray, title bar, bringing itself to the front, fitting the
// monitor, the lighting control flag, game events and power events.
#include <algorithm>

#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>

#include "app/app_log.h"
#include "app/fit_to_monitor.h"
#include "app/main_controls.h"
#include "app/main_messages.h"
#include "app/main_window.h"
#include "app/tray_behaviour.h"
#include "devices/usb_device.h"
#include "ui/control_timers.h"
#include "ui/dpi.h"
#include "ui/popup_menu.h"
#include "ui/text_ids.h"

namespace talonyx {

namespace {
void Repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}
} // namespace

// The title bar's app menu is ours alone; every other click goes through the page event router.
void CMainWnd::OnClick(const QString& sender) {
    if (sender != QLatin1String(ctl::kAppMenu)) return;
    // The same menu as the tray's, so "exit" is reachable on a desktop without a tray.
    if (QWidget* button = FindControl(QString::fromLatin1(ctl::kAppMenu)))
        ShowMenuAt(button->mapToGlobal(QPoint(0, button->height())), kMenuAlignLeft | kMenuAlignTop);
}

LResult CMainWnd::OnTrayIcon(unsigned, WParam, LParam mouse) {
    if (mouse == kMouseLButtonUp)
        TrayLeftClick();
    else if (mouse == kMouseRButtonUp)
        StartTimer(timer::kTrayMenu, timer::kTrayMenuMs);
    return 0;
}

void CMainWnd::TrayLeftClick() {
    UpdateNoDeviceLink();
    children_.CloseAll();
    if (TrayLeftClickAction(isVisible(), isMinimized()) == TrayClickAction::Hide) {
        hide();
        SetPowerPollingSuspended(true);
        return;
    }
    FitToMonitor();
    ShowAndRaise();
}

void CMainWnd::CloseToTray() {
    if (!SettleKeyChanges(false)) return;
    children_.CloseAll();
    if (CloseButtonAction(trayAvailable_()) == CloseAction::HideToTray) {
        hide();
        SetPowerPollingSuspended(true);
        qCInfo(lcApp) << "main window hidden to the tray";
    } else {
        showMinimized();
        qCInfo(lcApp) << "main window minimised: the desktop shows no tray";
    }
}

void CMainWnd::ShowMenuAt(QPoint point, unsigned align) {
    if (menu_) menu_->close();
    menu_ = ShowPopupMenu(this, QStringLiteral("menu.ui"), point, align);
}

LResult CMainWnd::OnMenuClick(unsigned, WParam wParam, LParam) {
    const auto* item = reinterpret_cast<const MenuItemRecord*>(wParam);
    if (!item) return 0;
    if (item->name == QLatin1String("exit"))
        Exit();
    else if (item->name == QLatin1String("about_menu"))
        children_.Open(ChildWindow::About, this, true);
    else if (item->name == QLatin1String("setwnd_menu"))
        children_.Open(ChildWindow::Settings, this, true);
    else
        router_->RouteMenuItem(item->name);
    return 1;
}

void CMainWnd::Exit() {
    if (!SettleKeyChanges(true)) return;
    Shutdown();
    emit ExitRequested();
}

LResult CMainWnd::OnBringToFront(unsigned, WParam, LParam fromSecondStart) {
    if (shutDown_) return 0;
    qCDebug(lcApp) << "bring to front; from a second start:" << fromSecondStart;
    UpdateNoDeviceLink();
    if (!fromSecondStart && !startPassDone_) {
        startPassDone_ = true;
        if (startHidden_) {
            StayHiddenAtStart();
            return 1;
        }
    }
    ShowAndRaise();
    if (!firstShown_) {
        firstShown_ = true;
        emit FirstShown();
    }
    return 1;
}

// Started hidden (at log-in): the window waits in the tray; without a tray it is minimised, so the
// task bar can still bring it back.
void CMainWnd::StayHiddenAtStart() {
    if (trayAvailable_()) {
        hide();
        SetPowerPollingSuspended(true);
        qCInfo(lcApp) << "started hidden in the tray";
    } else {
        showMinimized();
        qCInfo(lcApp) << "started minimised: the desktop shows no tray";
    }
}

void CMainWnd::ShowAndRaise() {
    // Shown on request (tray, second start): a hidden start is over even before the first pass.
    startHidden_ = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    SetPowerPollingSuspended(false);
}

// Nobody looks at the battery while the window sits in the tray.
void CMainWnd::SetPowerPollingSuspended(bool on) {
    if (connections_)
        connections_->ForEachDevice([on](CTirevaleUSBDevice& d) { d.SetPowerPollingSuspended(on); });
}

bool CMainWnd::IsDevicePageControl(const QWidget* control) const {
    const QWidget* pages = FindControl(QString::fromLatin1(ctl::kDevicePages));
    return control && pages && control != pages && pages->isAncestorOf(control);
}

// The window fits the screen's work area (the screen less its panels): a smaller one gets a smaller
// window, whose pages scroll, and the window is placed so its title bar is on the screen.
void CMainWnd::FitToMonitor() {
    const QScreen* where = screen();
    if (!where) return;
    const QRect area = where->availableGeometry();
    const MonitorFit fit = FitToMonitorSize(area.size());
    SetDpiAllWindows(kDefaultDpi);
    setMinimumSize(0, 0);
    resize(kMainWindowDesignSize);
    SetDpiAllWindows(fit.dpi);
    setMinimumSize(fit.minimumSize);
    resize(fit.windowSize);
    if (isMaximized()) return;
    // A frameless window's frame is the window; a window manager's frame is added to what must fit.
    const QRect frame = frameGeometry();
    const QRect placed = PlaceInArea(frame, area);
    move(placed.topLeft() + (pos() - frame.topLeft()));
}

// The "plug a device in" picture shows exactly while no device list entry is shown.
void CMainWnd::UpdateNoDeviceLink() {
    if (deviceList_) deviceList_->UpdatePlaceholder();
}

LResult CMainWnd::OnShowProgressMark(unsigned, WParam, LParam) {
    if (QWidget* progress = FindControl(QString::fromLatin1(ctl::kSettingProgress))) progress->show();
    return 0;
}

LResult CMainWnd::OnOpenSettings(unsigned, WParam, LParam) {
    children_.Open(ChildWindow::Settings, this, true);
    return 0;
}

// The settings button wears a mark while an update is known to exist.
LResult CMainWnd::OnNoUpdateFound(unsigned, WParam, LParam) {
    if (QWidget* button = FindControl(QString::fromLatin1(ctl::kSettings))) {
        button->setProperty("updateavailable", false);
        Repolish(button);
    }
    return 0;
}

LResult CMainWnd::OnUpdateRelay(unsigned msg, WParam w, LParam l) {
    if (CWindowBase* settings = children_.Find(ChildWindow::Settings)) settings->PostMessage(msg, w, l);
    return 0;
}

LResult CMainWnd::OnLightingControlRequest(unsigned, WParam w, LParam take) {
    if (w != 1) return 0;
    SetLightingControl(take != 0, false);
    return 1;
}

void CMainWnd::SetLightingControl(bool on, bool announce) {
    lightingControl_ = on;
    UpdateLightingButton();
    if (announce && announce_) announce_(on);
    if (awake_) ApplySoftwareLighting(on);
}

void CMainWnd::UpdateLightingButton() {
    QWidget* button = FindControl(QString::fromLatin1(ctl::kLightingStatus));
    if (!button) return;
    const QString id = QString::fromLatin1(lightingControl_ ? textid::kLightingOn : textid::kLightingOff);
    // The layout already names the id it starts with, together with its own text.
    if (button->property("textid").toString() != id) SetTextId(button, id);
    button->setProperty("driving", lightingControl_);
    Repolish(button);
}

void CMainWnd::AddLightingTarget(SoftwareLightingTarget* target) {
    if (target &&
        std::find(lightingTargets_.begin(), lightingTargets_.end(), target) == lightingTargets_.end())
        lightingTargets_.push_back(target);
}

void CMainWnd::RemoveLightingTarget(SoftwareLightingTarget* target) {
    std::erase(lightingTargets_, target);
}

void CMainWnd::ApplySoftwareLighting(bool on) {
    for (SoftwareLightingTarget* target : lightingTargets_)
        target->SetSoftwareLighting(on);
}

LResult CMainWnd::OnPowerBroadcast(unsigned, WParam event, LParam) {
    if (event == msg::kPowerSuspend) {
        awake_ = false;
        ApplySoftwareLighting(false);
    } else if (event == msg::kPowerResumeAutomatic) {
        awake_ = true;
        ApplySoftwareLighting(lightingControl_);
        for (const auto& [held, slot] : std::exchange(heldDeviceMessages_, {}))
            SendMessage(held, slot, 0);
    }
    return 1;
}

LResult CMainWnd::OnGameEvent(unsigned msg, WParam variant, LParam effect) {
    gameRequest_ = GameRequest{static_cast<GameEventKind>(msg - msg::kGameStart), static_cast<int>(variant),
                               static_cast<int>(effect)};
    StartTimer(timer::kGameLighting, timer::kGameLightingMs);
    return 1;
}

} // namespace talonyx
