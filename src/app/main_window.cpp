#include "app/main_window.h"

#include "app/audio_capture_worker.h"
#include "app/main_window_routing.h"
#include "app/sync_lighting_worker.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include "app/app_log.h"
#include "app/device_access.h"
#include "app/device_option_entry.h"
#include "app/key_page_actions.h"
#include "app/main_controls.h"
#include "app/main_messages.h"
#include "app/message_window.h"
#include "app/page_event_routing.h"
#include "app/skin_file.h"
#include "app/title_bar_drag.h"
#include "app/tray_behaviour.h"
#include "app/user_notices.h"
#include "devices/keyboard_device.h"
#include "platform/folders.h"
#include "profiles/profile_file.h"
#include "ui/control_timers.h"
#include "ui/first_paint.h"
#include "ui/popup_menu.h"
#include "ui/resources.h"
#include "ui/window_showing.h"

namespace talonyx {

namespace {

class DiscoveryWorker : public Worker {
public:
    DiscoveryWorker(InterfaceSlots& interfaceSlots, DiscoveryOwner& owner, HidBackends& backends)
        : discovery_(interfaceSlots, owner, backends) {}
    std::string Name() const override { return "device discovery"; }
    void Start() override { discovery_.Start(); }
    void Stop() override { discovery_.Stop(); }

private:
    Discovery discovery_;
};

bool IsDeviceMessage(unsigned msg) {
    return msg == msg::kInterfaceArrived || msg == msg::kInterfaceRemoved;
}

} // namespace

const CMainWnd::Route CMainWnd::kRoutes[] = {
    {msg::kBringToFront, false, &CMainWnd::OnBringToFront},
    {msg::kLightingControlRequest, false, &CMainWnd::OnLightingControlRequest},
    {msg::kUpdateRelay, false, &CMainWnd::OnUpdateRelay},
    {msg::kPowerBroadcast, false, &CMainWnd::OnPowerBroadcast},
    {msg::kTrayIcon, false, &CMainWnd::OnTrayIcon},
    {msg::kMenuClick, false, &CMainWnd::OnMenuClick},
    {msg::kShowProgressMark, false, &CMainWnd::OnShowProgressMark},
    {msg::kLanguageChanged, false, &CMainWnd::OnLanguageChanged},
    {msg::kOpenSettings, false, &CMainWnd::OnOpenSettings},
    {msg::kNoUpdateFound, false, &CMainWnd::OnNoUpdateFound},
    {msg::kGameStart, true, &CMainWnd::OnGameEvent},
    {msg::kGameEnd, true, &CMainWnd::OnGameEvent},
    {msg::kGameKill, true, &CMainWnd::OnGameEvent},
    {msg::kGameDeath, true, &CMainWnd::OnGameEvent},
    {msg::kDpiChangedTrace, true, &CMainWnd::OnDpiChangedTrace},
    {msg::kTimer, true, &CMainWnd::OnTimer},
    {msg::kInterfaceArrived, true, &CMainWnd::OnInterfaceMessage},
    {msg::kInterfaceRemoved, true, &CMainWnd::OnInterfaceMessage},
    {msg::kEntryVisibility, false, &CMainWnd::OnEntryVisibility},
    {msg::kInputHook, false, &CMainWnd::OnInputHook},
};

const CMainWnd::Route* CMainWnd::FindRoute(unsigned msg) {
    const auto* end = std::end(kRoutes);
    const auto* route =
        std::find_if(std::begin(kRoutes), end, [msg](const Route& r) { return r.msg == msg; });
    return route == end ? nullptr : route;
}

CMainWnd::CMainWnd(MainWndSetup setup)
    : backends_(setup.backends ? *setup.backends : HidBackends::System()),
      ownSettings_(setup.settings ? nullptr : std::make_unique<SettingsStore>()),
      settings_(setup.settings ? *setup.settings : *ownSettings_),
      trayAvailable_(setup.trayAvailable ? std::move(setup.trayAvailable)
                                         : &CTrayIcon::IsSystemTrayAvailable),
      firstPassGrace_(setup.firstPassGrace), language_(settings_, std::move(setup.languageConfig)),
      tray_(this), deviceFactory_(std::move(setup.deviceFactory)),
      pageLayoutFolder_(std::move(setup.pageLayoutFolder)),
      skinFile_(setup.skinFile.isEmpty() ? DefaultSkinFile() : std::move(setup.skinFile)),
      settingsQuery_(std::move(setup.updateQuery)) {
    setObjectName(QStringLiteral("MainWnd"));
    // The first show only builds the window (its initialisation runs then); it is not mapped until it
    // has its final size and place, so it never flashes up and jumps.
    setAttribute(Qt::WA_DontShowOnScreen);
    routingHost_ = std::make_unique<Routing>(*this);
    router_ = std::make_unique<PageEventRouter>(*routingHost_);
    workers_.Put(WorkerSlots::kDiscovery, std::make_unique<DiscoveryWorker>(slots_, *this, backends_));
    SetUpChildWindows();
    auto sync = std::make_unique<SyncLightingWorker>();
    syncLighting_ = sync.get();
    workers_.Put(WorkerSlots::kSynchronisedLighting, std::move(sync));
    AudioCompanion::Options audio;
    audio.executable = setup.audioCompanion.empty() ? AudioCompanionBesideProgram() : setup.audioCompanion;
    auto capture = std::make_unique<AudioCaptureWorker>(std::move(audio));
    audioCapture_ = capture.get();
    workers_.Put(WorkerSlots::kAudioDaemon, std::move(capture));
    audioStyles_ = std::make_unique<AudioStyleFile>(DefaultDataFolder() / "AudioFile.json",
                                                    UserDataRoot() / AudioStyleFile::kFileName);
    audioStyleSet_ = audioStyles_->Load();
    // Kept for the companion's handshake when it is not up yet.
    const auto colour = audioStyleSet_.SelectedColour();
    audioCapture_->SendColour(colour[0], colour[1], colour[2]);
}

void CMainWnd::TakeAudioStyles(const AudioStyleSet& styles) {
    audioStyleSet_ = styles;
    const auto colour = styles.SelectedColour();
    audioCapture_->SendColour(colour[0], colour[1], colour[2]);
    audioStyles_->Save(styles);
}

void CMainWnd::ResetAudioStyles() {
    audioStyleSet_ = audioStyles_->ResetToDefaults();
}

CMainWnd::~CMainWnd() {
    SkinChanges().RemoveSkinReceiver(this);
    Shutdown();
    // The devices go while the window's widgets and lighting targets are still there.
    connections_.reset();
}

void CMainWnd::InitWindow() {
    qCDebug(lcApp) << "InitWindow";
    const QIcon icon(ResolveResource(QStringLiteral("images/talonyx.svg")));
    setWindowIcon(icon);
    if (QWidget* titleBar = FindControl(QString::fromLatin1(ctl::kTitleBar)))
        new TitleBarDrag(titleBar, this);
    if (!tray_.Create(this, QIcon(ResolveResource(QStringLiteral("images/tray.svg"))),
                      QStringLiteral("TALONYX")))
        qCInfo(lcApp) << "the desktop shows no tray now: closing the window minimises it";
    UpdateLightingButton();
    SkinChanges().AddSkinReceiver(this);
    ApplySavedSkin();
    InstallUserNotices(this, [this](const UserNotice& notice) {
        QString text = TextOfId(*routingHost_, notice.id);
        for (const QString& arg : notice.args)
            text = text.arg(arg);
        ShowNotice(this, text, Dpi());
    });
    SetDamagedFileReporter([](const std::filesystem::path& file, const std::filesystem::path& copy) {
        PostUserNotice({QStringLiteral("file_damaged_text"),
                        {QString::fromStdString(file.string()), QString::fromStdString(copy.string())}});
    });
    SetUpDevices();
    UpdateNoDeviceLink();
    ShowNoAccess({});
    auto* showing = new WindowShowingWatch(this);
    connect(showing, &WindowShowingWatch::Changed, this, [this] {
        if (deviceList_) deviceList_->UpdatePreviews();
    });
}

void CMainWnd::ShowNoAccess(const std::vector<std::string>& lines) {
    auto* notice = FindControl<QLabel>(QString::fromLatin1(ctl::kNoAccess));
    if (!notice) return;
    QStringList texts;
    for (const std::string& line : lines)
        texts << QString::fromStdString(line);
    notice->setText(texts.join(QLatin1Char('\n')));
    notice->setVisible(!lines.empty());
}

void CMainWnd::SetUpDevices() {
    DeviceList::Controls controls;
    controls.container = FindControl(QString::fromLatin1(ctl::kDeviceList));
    controls.pages = FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
    controls.powerPages = FindControl<QStackedWidget>(QString::fromLatin1(ctl::kPowerPages));
    controls.noDevice = FindControl(QString::fromLatin1(ctl::kNoDevice));
    deviceList_ = std::make_unique<DeviceList>(controls, [this] { children_.CloseAll(); });
    ConnectionSetup setup;
    setup.window = this;
    setup.interfaceSlots = &slots_;
    setup.list = deviceList_.get();
    setup.backends = &backends_;
    setup.factory = deviceFactory_;
    setup.pageLayoutFolder = pageLayoutFolder_;
    setup.deviceAdded = [this](SoftwareLightingTarget& target) {
        AddLightingTarget(&target);
        target.SetSoftwareLighting(lightingControl_);
        // The first keyboard gets the sound; its effect decides whether the companion captures.
        auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(target.Device());
        if (!keyboard || audioCapture_->Target()) return;
        AudioCaptureWorker* capture = audioCapture_;
        keyboard->SetEffectListener([capture] { capture->RefreshCapture(); });
        capture->SetTarget(keyboard);
    };
    setup.deviceRemoved = [this](SoftwareLightingTarget& target) {
        RemoveLightingTarget(&target);
        if (target.Device() && target.Device() == audioCapture_->Target()) {
            target.Device()->SetEffectListener({});
            audioCapture_->SetTarget(nullptr);
        }
    };
    connections_ = std::make_unique<ConnectionManager>(std::move(setup));
    connections_->CreateInitialDevices();
}

// After the first layout: announce, pick the language, then wait hidden for discovery's first pass.
void CMainWnd::OnWindowInit() {
    SetLightingControl(lightingControl_, true);
    languageIndex_ = language_.ReadLanguageIndex();
    language_.ApplyLanguage(languageIndex_);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screenSize_ = primary->geometry().size();
    if (QScreen* where = screen())
        connect(where, &QScreen::geometryChanged, this, [this] {
            qCDebug(lcApp) << "the display changed";
            FitToMonitor();
        });
    // Sized and placed while nobody sees it; it is mapped once, when discovery's first pass is done.
    hide();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    FitToMonitor();
    if (showBeforeDiscovery_) {
        // The devices found at start come a moment after the window: their pages are trees of
        // hundreds of controls, and the user sees the window at once. Until discovery's first pass
        // is done the window says nothing rather than "no device".
        if (QWidget* noDevice = FindControl(QString::fromLatin1(ctl::kNoDevice))) noDevice->hide();
        show();
        AfterFirstPaint(this, [this] {
            if (!shutDown_) workers_.StartAll();
        });
    } else {
        workers_.StartAll();
    }
    // Discovery that cannot list the interfaces never finishes a pass; the window must not stay hidden.
    QTimer::singleShot(firstPassGrace_, this, [this] {
        if (firstShown_ || startPassDone_ || shutDown_) return;
        qCWarning(lcApp) << "device discovery has not finished its first pass; showing the window anyway";
        SendMessage(msg::kBringToFront, 0, 0);
    });
}

void CMainWnd::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    SetDamagedFileReporter(nullptr);
    RemoveUserNotices();
    qCDebug(lcApp) << "shutting down";
    children_.CloseAll();
    if (menu_) menu_->close();
    tray_.Delete();
    hide();
    sendStop_.request_stop();
    workers_.StopAll();
    if (Root()) KillTimers(Root());
}

void CMainWnd::Notify(TNotifyUI& msg) {
    if (msg.Is(notify::kTimer)) return;
    qCDebug(lcApp) << msg.type << msg.sender;
    // A page's controls act on the device shown; without one they have nothing to act on.
    if (IsDevicePageControl(msg.control) && !CurrentDevice()) return;
    if (msg.Is(notify::kWindowInit)) {
        OnWindowInit();
        return;
    }
    if (msg.Is(notify::kClick)) OnClick(msg.sender);
    if (msg.Is(notify::kClickSelectEnd)) {
        CTirevaleUSBDevice* device = CurrentDevice();
        if (CDevicePageUI* page = device ? routingHost_->PageOf(*device) : nullptr)
            KeysMarkedByDrag(*device, *page);
    }
    router_->Route(msg);
    if (stateListener_) stateListener_();
}

LResult CMainWnd::HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled) {
    const Route* route = FindRoute(msg);
    handled = route != nullptr;
    // After shutdown the window is only waiting to be destroyed.
    if (!route || shutDown_) return 0;
    if (route->awakeOnly && !awake_) return WhileAsleep(msg, wParam, lParam);
    const LResult result = (this->*route->handler)(msg, wParam, lParam);
    if (stateListener_) stateListener_();
    return result;
}

// Interfaces that come or go around a suspend are attached or let go on resume, in their order; any
// other message of the sleeping time has lost its point.
LResult CMainWnd::WhileAsleep(unsigned msg, WParam wParam, LParam) {
    if (IsDeviceMessage(msg))
        heldDeviceMessages_.emplace_back(msg, wParam);
    else
        qCDebug(lcApp) << "message" << msg << "ignored while the system sleeps";
    return 0;
}

void CMainWnd::closeEvent(QCloseEvent* event) {
    // The window manager's close means what the close button means: the program keeps running.
    event->ignore();
    if (!shutDown_) CloseToTray();
}

void CMainWnd::StartTimer(unsigned id, unsigned ms) {
    if (!Root()) return;
    SetTimer(Root(), id, ms, [this](QWidget* control, unsigned fired) {
        KillTimer(control, fired);
        SendMessage(msg::kTimer, fired, 0);
    });
}

void CMainWnd::StartProfileApplyTimer(std::function<void()> apply) {
    profileApply_ = std::move(apply);
    StartTimer(timer::kProfileApply, timer::kProfileApplyMs);
}

LResult CMainWnd::OnTimer(unsigned, WParam id, LParam) {
    switch (id) {
    case timer::kFitToMonitor:
        FitToMonitor();
        update();
        break;
    case timer::kTrayMenu: {
        const QPoint cursor = QCursor::pos();
        const QScreen* where = QGuiApplication::screenAt(cursor);
        ShowMenuAt(cursor, TrayMenuAlign(cursor, where ? where->geometry() : QRect()));
        break;
    }
    case timer::kProfileApply:
        if (auto apply = std::exchange(profileApply_, nullptr)) apply();
        break;
    case timer::kGameLighting:
        // The current device goes back to the effect it showed before the game event.
        gameRequest_.reset();
        break;
    default:
        return 0;
    }
    return 1;
}

LResult CMainWnd::OnInterfaceMessage(unsigned msg, WParam wParam, LParam) {
    const int slot = static_cast<int>(wParam);
    const InterfaceRecord record = slots_.Slot(static_cast<size_t>(slot));
    if (msg == msg::kInterfaceArrived) {
        if (std::find(attachedSlots_.begin(), attachedSlots_.end(), slot) == attachedSlots_.end())
            attachedSlots_.push_back(slot);
        qCInfo(lcApp).noquote() << QStringLiteral("interface arrived in slot %1: kind %2, %3")
                                       .arg(slot)
                                       .arg(record.kind)
                                       .arg(QString::fromStdString(record.path));
        if (connections_) connections_->OnInterfaceArrived(slot);
        // Plugging a device in brings a minimised or hidden window back; the devices found at a hidden
        // start are no such news.
        if (!startHidden_ || startPassDone_) OnBringToFront(msg::kBringToFront, 0, 0);
    } else {
        std::erase(attachedSlots_, slot);
        qCInfo(lcApp).noquote() << QStringLiteral("interface removed from slot %1").arg(slot);
        if (connections_) connections_->OnInterfaceRemoved(slot);
    }
    return 1;
}

LResult CMainWnd::OnInputHook(unsigned, WParam on, LParam) {
    if (routingHost_) routingHost_->InputHook(on != 0);
    return 1;
}

LResult CMainWnd::OnEntryVisibility(unsigned, WParam index, LParam show) {
    // A recording ends with its device's entry; the capture must not outlive what it records for.
    if (!show && routingHost_) routingHost_->StopRecording();
    if (connections_) connections_->OnEntryVisibilityRequest(static_cast<int>(index), show != 0);
    return 1;
}

LResult CMainWnd::OnDpiChangedTrace(unsigned, WParam, LParam) {
    qCDebug(lcApp) << "the interface DPI changed";
    return 0;
}

LResult CMainWnd::OnLanguageChanged(unsigned, WParam index, LParam) {
    if (language_.ApplyLanguage(static_cast<int>(index))) languageIndex_ = language_.CurrentIndex();
    return 0;
}

// ProgramControl: calls from other programs take the same road as every other message.
void CMainWnd::BringToFront() {
    SendMessage(msg::kBringToFront, 0, 1);
}

void CMainWnd::RequestLightingControl(bool take) {
    SendMessage(msg::kLightingControlRequest, 1, take ? 1 : 0);
}

void CMainWnd::UpdateRelay(int32_t w, int32_t l) {
    SendMessage(msg::kUpdateRelay, static_cast<WParam>(w), l);
}

std::vector<uint32_t> CMainWnd::Identify() {
    return IdentificationRecord();
}

void CMainWnd::GameEvent(GameEventKind kind, int variant, int effect) {
    SendMessage(msg::kGameStart + static_cast<unsigned>(kind), static_cast<WParam>(variant), effect);
}

void CMainWnd::ShowProgressMark() {
    SendMessage(msg::kShowProgressMark);
}

// Posted: the settings window runs modally, and the caller must not wait for the user to close it.
void CMainWnd::OpenSettings() {
    PostMessage(msg::kOpenSettings);
}

// DiscoveryOwner: the discovery thread waits until the UI thread has handled the slot, unless we are
// stopping it.
void CMainWnd::OnInterfaceArrived(int slot) {
    CWindowBase::SendMessage(msg::kInterfaceArrived, static_cast<WParam>(slot), 0, sendStop_.get_token());
}

void CMainWnd::OnInterfaceRemoved(int slot) {
    CWindowBase::SendMessage(msg::kInterfaceRemoved, static_cast<WParam>(slot), 0, sendStop_.get_token());
}

// The device stays tried on discovery's retry cycle: once access is granted it arrives by itself and
// the notice goes.
void CMainWnd::OnAccessChanged(const std::vector<DeniedInterface>& denied) {
    auto lines = NoAccessLines(denied, denied.empty() ? std::string() : AccessFix());
    for (const std::string& line : lines)
        qCWarning(lcApp).noquote() << QString::fromStdString(line);
    QMetaObject::invokeMethod(
        this, [this, lines = std::move(lines)] { ShowNoAccess(lines); }, Qt::QueuedConnection);
}

void CMainWnd::OnFirstPassComplete() {
    PostMessage(msg::kBringToFront, 0, 0);
}

} // namespace talonyx
