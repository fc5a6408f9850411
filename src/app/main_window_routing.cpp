/*
 * Implements the callbacks the page event router makes into the main window, plus the window's own
 * methods for settling key changes, walking the device pages, selecting a device entry and
 * carrying out window actions. Page events come in through Forward, which looks up the device's
 * page via the connection manager and hands the event to the handler for that page feature; window
 * actions come in through WindowAction and end in DoWindowAction. Unwritten key changes are
 * settled before anything leaves the page they belong to: a profile switch, a device switch,
 * closing to the tray or exiting.
 */
#include "app/main_window_routing.h"
#include "app/audio_capture_worker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/app_log.h"
#include "app/connection_manager.h"
#include "app/device_list.h"
#include "app/device_option_entry.h"
#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/key_page_actions.h"
#include "app/light_page_actions.h"
#include "app/main_controls.h"
#include "app/main_messages.h"
#include "app/message_window.h"
#include "app/mouse_page.h"
#include "app/profile_actions.h"
#include "app/shoot_page_actions.h"
#include "app/sync_lighting_worker.h"
#include "devices/usb_device.h"
#include "ui/popup_menu.h"

namespace talonyx {

// The macro helper gets three callbacks: lock the device list and the page's profile control, so
// neither device nor profile can be switched while locked; open the macro action menu at the
// cursor; and ask for a ".mac" file to save or open.
CMainWnd::Routing::Routing(CMainWnd& window)
    : window_(window), macros_{*this,
                               hook_,
                               [this](CDevicePageUI& page, bool locked) {
                                   if (QWidget* list =
                                           window_.FindControl(QStringLiteral("device_select_layout")))
                                       list->setEnabled(!locked);
                                   if (CDeviceProfileUI* profiles = page.ProfileControl())
                                       profiles->setEnabled(!locked);
                               },
                               [this] {
                                   // Only one popup menu lives at a time: the earlier one is
                                   // closed before menu_ is replaced, as in ShowMenuAt.
                                   if (window_.menu_) window_.menu_->close();
                                   window_.menu_ = ShowPopupMenu(
                                       &window_, QStringLiteral("XML/Menus/macro_action_menu.ui"),
                                       QCursor::pos());
                               },
                               [this](bool save) {
                                   const QString filter = QStringLiteral("Macro Files(*.mac)");
                                   const QString path =
                                       save ? QFileDialog::getSaveFileName(&window_, {}, {}, filter)
                                            : QFileDialog::getOpenFileName(&window_, {}, {}, filter);
                                   // A cancelled dialog gives an empty string, so the caller gets
                                   // an empty path.
                                   return std::filesystem::path(path.toStdString());
                               },
                               {},
                               {}} {}

// Key capture goes to the shown device's page; with no device shown the page passed is null.
void CMainWnd::Routing::InputHook(bool on) {
    CTirevaleUSBDevice* device = CurrentDevice();
    SetKeyCapture(macros_, device ? PageOf(*device) : nullptr, on);
}

int CMainWnd::Routing::ShowMessage(const QString& text, bool resourceText, int buttons) {
    return talonyx::ShowMessage(&window_, {}, text, window_.Dpi(), resourceText, buttons);
}

QSize CMainWnd::Routing::ScreenSize() const {
    return window_.DeviceScreenSize();
}

// A size set on the window wins; otherwise the primary screen's full size (not its work area) is
// used, and an invalid QSize when there is no screen.
QSize CMainWnd::DeviceScreenSize() const {
    if (screenSize_.isValid()) return screenSize_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

// A profile picked in the drop-down list: unwritten key changes of the profile shown are settled first;
// a user who stays sees the profile shown selected again.
void CMainWnd::Routing::StartProfileApplyTimer(std::function<void()> apply) {
    // A user who chose to stay keeps the old profile, and the drop-down is turned back to show it.
    CTirevaleUSBDevice* device = CurrentDevice();
    if (device && !SettleKeyChanges(*device)) {
        CDevicePageUI* page = PageOf(*device);
        if (CDeviceProfileUI* profiles = page ? page->ProfileControl() : nullptr)
            profiles->ShowSelectedProfile();
        return;
    }
    // The apply waits for the profile timer. Afterwards the key page of whichever device is shown
    // at that moment is drawn afresh, which need not be the device the profile was picked on.
    window_.StartProfileApplyTimer([this, apply = std::move(apply)] {
        apply();
        CTirevaleUSBDevice* shown = CurrentDevice();
        if (CDevicePageUI* page = shown ? PageOf(*shown) : nullptr) ShowKeyPageAfresh(*shown, *page);
    });
}

void CMainWnd::Routing::KeyPicked(CTirevaleUSBDevice& device, int key) {
    if (CDevicePageUI* page = PageOf(device)) MarkPickedKey(device, *page, key);
}

void CMainWnd::Routing::DefaultsRestored(CTirevaleUSBDevice& device) {
    if (CDevicePageUI* page = PageOf(device)) ShowKeyPageAfresh(device, *page);
}

bool CMainWnd::Routing::SettleKeyChanges(CTirevaleUSBDevice& device) {
    CDevicePageUI* page = PageOf(device);
    // Changes for a device that is not there cannot be written; they wait for it.
    if (!page || !HasKeyChanges(*page) || !device.Channel().IsOpen()) return true;
    // The question needs a window to stand on, also when the tray's exit was chosen.
    if (!window_.isVisible() || window_.isMinimized()) window_.ShowAndRaise();
    // False means the user chose to stay where the changes are.
    return talonyx::SettleKeyChanges(*this, device, *page);
}

bool CMainWnd::Routing::SettleCurrentKeyChanges() {
    CTirevaleUSBDevice* device = CurrentDevice();
    return !device || SettleKeyChanges(*device);
}

// The shown device is asked first, then each other device. Once one answer is false, no further
// device is asked. Example: A shown, then B and C; staying at B leaves C unasked and the result is
// false. Before the routing host exists there is nothing to settle.
bool CMainWnd::SettleKeyChanges(bool allDevices) {
    if (!routingHost_) return true;
    if (CTirevaleUSBDevice* current = CurrentDevice(); current && !routingHost_->SettleKeyChanges(*current))
        return false;
    if (!allDevices || !connections_) return true;
    bool settled = true;
    // ForEachDevice cannot be left early, so `settled` stops the later questions.
    connections_->ForEachDevice([&](CTirevaleUSBDevice& device) {
        if (settled && &device != CurrentDevice()) settled = routingHost_->SettleKeyChanges(device);
    });
    return settled;
}

void CMainWnd::Routing::WindowAction(RouteAction action, int index, const TNotifyUI&) {
    window_.DoWindowAction(action, index);
}

CDevicePageUI* CMainWnd::Routing::PageOf(const CTirevaleUSBDevice& device) const {
    return window_.Connections() ? window_.Connections()->PageOf(device) : nullptr;
}

// Each feature that needs a page does nothing, and logs nothing, when the device has no page. Only
// features with no case here reach the log line at the end.
void CMainWnd::Routing::Forward(PageFeature feature, CTirevaleUSBDevice& device, const TNotifyUI& msg,
                                int index, int argument) {
    CDevicePageUI* page = PageOf(device);
    switch (feature) {
    case PageFeature::ProfileOperations:
        if (page) HandleProfileEvent(*this, device, *page, msg);
        return;
    case PageFeature::KeyPage:
        if (page) HandleKeyPageEvent(*this, device, *page, msg, index);
        return;
    case PageFeature::LightingPage:
        if (page) HandleLightingPageEvent(*this, device, *page, msg, index, argument);
        return;
    case PageFeature::MouseSettings:
        if (page) HandleMousePageEvent(*this, device, *page, msg, index);
        return;
    case PageFeature::ShootData:
        if (page) HandleShootPageEvent(*this, device, *page, msg, index);
        return;
    case PageFeature::MacroEditor:
    case PageFeature::MacroRecording:
    case PageFeature::MacroInsertMove:
        if (page) HandleMacroPageEvent(macros_, device, *page, msg, feature, argument);
        return;
    case PageFeature::StageColourPicker:
        if (page) PickStageColour(*this, device, *page, index);
        return;
    case PageFeature::SynchronisedLighting: {
        // Synchronised lighting covers the devices of every visible list entry, not only this
        // device, and gets their pages through the lookup passed along.
        if (!window_.syncLighting_ || !window_.Devices()) return;
        std::vector<CTirevaleUSBDevice*> devices;
        for (int n = 0; n < window_.Devices()->Count(); ++n)
            if (CDeviceOptionUI* entry = window_.Devices()->Entry(n); entry && entry->IsVisibleFlag())
                devices.push_back(entry->Device());
        StartSynchronisedLighting(*this, device, *window_.syncLighting_, devices,
                                  [this](CTirevaleUSBDevice& d) { return PageOf(d); });
        return;
    }
    default:
        break;
    }
    qCDebug(lcApp) << "page feature" << static_cast<int>(feature) << "of device kind" << device.Kind()
                   << "has no handler yet:" << msg.type << msg.sender << index;
}

// Gives an empty name when the device has no page.
QString CMainWnd::Routing::SelectedProfileName(CTirevaleUSBDevice& device) {
    CDevicePageUI* page = PageOf(device);
    return page ? TakeSelectedProfileId(*page) : QString();
}

// The device switches its function tab first; the profile control's section tab then follows it.
void CMainWnd::Routing::ShowProfileFunctionTab(CTirevaleUSBDevice& device, int type) {
    device.ShowFunctionTab(type);
    if (CDevicePageUI* page = PageOf(device); page && page->ProfileControl())
        page->ProfileControl()->SelectSectionTab(type);
}

bool CMainWnd::Routing::SendAudioCaptureCommand(int command, int value) {
    return window_.AudioCapture().SendCommand(command, value);
}

namespace {
// The longest wait for a new device's first read, per entry, in milliseconds.
constexpr int kFirstReadWaitMs = 5000;
} // namespace

// Selecting an entry and then running the event loop lets the selection handlers put up its page
// before the wait. Hidden entries and entries without a device are passed over.
void CMainWnd::ForEachDevicePage(const std::function<void(const QString& model)>& shown) {
    if (!deviceList_) return;
    const int selected = deviceList_->SelectedIndex();
    for (int n = 0; n < deviceList_->Count(); ++n) {
        CDeviceOptionUI* entry = deviceList_->Entry(n);
        if (!entry || !entry->IsVisibleFlag() || !entry->Device()) continue;
        entry->Select(true);
        QCoreApplication::processEvents();
        // A device that has just arrived is read a moment later; until then its page shows nothing
        // of it.
        QTimer deadline; // also wakes the wait below when nothing else happens
        deadline.setSingleShot(true);
        deadline.start(kFirstReadWaitMs);
        // The wait ends at whichever comes first: the first read is done, the device is gone, or
        // five seconds pass. WaitForMoreEvents sleeps until an event arrives, and the timer's
        // timeout is such an event, so the wait cannot outlast the deadline.
        while (!entry->FirstReadDone() && entry->Device() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        shown(QString::fromStdString(entry->Device()->ModelName()));
    }
    if (CDeviceOptionUI* entry = deviceList_->Entry(selected)) entry->Select(true);
}

// The entry is selected already; key changes left on the device shown before are settled now, and a
// user who stays gets that device's entry selected again.
void CMainWnd::OnDeviceEntrySelected() {
    // shownEntry_ starts at -1 and only changes when a switch goes through. Example: entry 0 is
    // shown and entry 2 is clicked, so device 0's changes are asked about. If the user stays,
    // entry 0 is selected again and shownEntry_ stays 0.
    const int selected = deviceList_->SelectedIndex();
    CDeviceOptionUI* left = shownEntry_ != selected ? deviceList_->Entry(shownEntry_) : nullptr;
    if (left && left->Device() && left->IsVisibleFlag() && !routingHost_->SettleKeyChanges(*left->Device())) {
        left->Select(true);
        return;
    }
    // The entry is recorded before the list puts up its page.
    shownEntry_ = selected;
    deviceList_->OnDeviceSelected();
}

// Switching to the previous or next device settles the shown device's changes first; a user who
// stays keeps the selection. Maximise and restore keep exactly one of their two title bar buttons
// visible.
void CMainWnd::DoWindowAction(RouteAction action, int index) {
    switch (action) {
    case RouteAction::CloseToTray:
        CloseToTray();
        break;
    case RouteAction::HideWindow:
        hide();
        break;
    case RouteAction::ToggleLightingControl:
        SetLightingControl(!lightingControl_, true);
        break;
    case RouteAction::Minimise:
        showMinimized();
        break;
    case RouteAction::Maximise:
    case RouteAction::Restore: {
        const bool maximise = action == RouteAction::Maximise;
        maximise ? showMaximized() : showNormal();
        if (QWidget* button = FindControl(QString::fromLatin1(ctl::kMaximise))) button->setVisible(!maximise);
        if (QWidget* button = FindControl(QString::fromLatin1(ctl::kRestore))) button->setVisible(maximise);
        break;
    }
    case RouteAction::OpenSkinPicker:
        OpenSkinPicker();
        break;
    case RouteAction::OpenSettings:
        children_.Open(ChildWindow::Settings, this, false);
        break;
    case RouteAction::OpenAudioStyle:
        children_.Open(ChildWindow::AudioStyle, this, true);
        break;
    case RouteAction::SelectPreviousDevice:
        if (deviceList_ && SettleKeyChanges(false)) deviceList_->SelectPrevious();
        break;
    case RouteAction::SelectNextDevice:
        if (deviceList_ && SettleKeyChanges(false)) deviceList_->SelectNext();
        break;
    case RouteAction::DeviceSelected:
        if (deviceList_) OnDeviceEntrySelected();
        break;
    case RouteAction::InstallInputHook:
    case RouteAction::RemoveInputHook:
        // The hook is posted as a message carrying 1 to install or 0 to remove, not changed here;
        // the input hook handler acts on it.
        PostMessage(msg::kInputHook, action == RouteAction::InstallInputHook ? 1 : 0);
        break;
    default:
        qCDebug(lcApp) << "window action" << static_cast<int>(action) << index << "is not available yet";
        break;
    }
}

} // namespace talonyx
