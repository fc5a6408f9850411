#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include <QPointer>
#include <QSize>

#include "app/child_windows.h"
#include "app/connection_manager.h"
#include "app/device_list.h"
#include "app/language_choice.h"
#include "app/page_event_routing.h"
#include "app/skin_change.h"
#include "app/worker_slots.h"
#include "hid/discovery.h"
#include "hid/hid_backend.h"
#include "hid/interface_slots.h"
#include "net/update_check.h"
#include "platform/program_control.h"
#include "platform/settings_store.h"
#include "profiles/audio_style_file.h"
#include "ui/tray_icon.h"
#include "ui/window_base.h"

class QMenu;

namespace talonyx {
class AudioCaptureWorker;
}

namespace talonyx {

// A device whose lighting the program can hand to another program and take back (every mouse, mouse
// pad and keyboard).
class SoftwareLightingTarget {
public:
    virtual ~SoftwareLightingTarget() = default;
    virtual void SetSoftwareLighting(bool on) = 0;
    virtual CTirevaleUSBDevice* Device() { return nullptr; }
};

// What the main window is built on; the defaults are the program's own.
struct MainWndSetup {
    HidBackends* backends = nullptr;      // null: HidBackends::System()
    SettingsStore* settings = nullptr;    // null: the user's settings store
    std::filesystem::path languageConfig; // empty: the language choice's default
    std::function<bool()> trayAvailable;  // null: whether the desktop shows a tray right now
    // How long the window waits hidden for discovery's first pass before it shows itself anyway.
    std::chrono::milliseconds firstPassGrace{3000};
    DeviceFactory deviceFactory;     // null: the program's device classes
    QString pageLayoutFolder;        // empty: the device page layouts of the skin
    QString skinFile;                // empty: "main.ini" in the user folder
    UpdateQueryFunction updateQuery; // null: the settings window asks the update server
    // The audio capture companion; empty: "talonyx-audio-capture" beside the program.
    std::filesystem::path audioCompanion;
};

// The program's window and central controller: the device slot list, the worker threads, the tray
// icon, the child windows and every message addressed to the program.
class CMainWnd : public CWindowBase, public ProgramControl, public DiscoveryOwner, public SkinReceiver {
    Q_OBJECT
public:
    explicit CMainWnd(MainWndSetup setup = {});
    ~CMainWnd() override;

    // Tells listeners whether this program drives the device lighting (the D-Bus signal).
    void SetLightingAnnouncer(std::function<void(bool driving)> announce) { announce_ = std::move(announce); }
    // Called on the UI thread after each notification and message the window handled: the devices or
    // their state may have changed (the D-Bus device objects follow).
    void SetStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }
    // The screen size the devices are told (a mouse's settings).
    QSize DeviceScreenSize() const;
    void AddLightingTarget(SoftwareLightingTarget* target);
    void RemoveLightingTarget(SoftwareLightingTarget* target);
    ChildWindows& Children() { return children_; }
    // The audio daemon (worker slot 1).
    AudioCaptureWorker& AudioCapture() { return *audioCapture_; }
    // The audio styles of "AudioFile.json"; the selected colour goes to the audio capture companion.
    const AudioStyleSet& AudioStyles() const { return audioStyleSet_; }
    // The set chosen in the audio style window: kept, sent and saved.
    void TakeAudioStyles(const AudioStyleSet& styles);
    // Called when a profile is reset: the default file replaces the user's; nothing is sent.
    void ResetAudioStyles();
    InterfaceSlots& Slots() { return slots_; }
    // Null until the window is built.
    DeviceList* Devices() const { return deviceList_.get(); }
    ConnectionManager* Connections() const { return connections_.get(); }
    // The device whose page is shown, or null.
    CTirevaleUSBDevice* CurrentDevice() const { return deviceList_ ? deviceList_->CurrentDevice() : nullptr; }

    // Stops the workers and removes the tray icon; the window stays an object until deleted. Senders
    // blocked on the window are released first, so no worker can hang the UI thread here.
    void Shutdown();
    // Closes the child windows and hides the window to the notification area (minimises it when the
    // desktop has none).
    void CloseToTray();
    // Call before the first show: when discovery's first pass is done the window stays in the tray
    // (minimised without one) instead of coming to the front. A later bring-to-front shows it.
    void SetStartHidden(bool hidden) { startHidden_ = hidden; }

    // ProgramControl, on the UI thread.
    void BringToFront() override;
    void RequestLightingControl(bool take) override;
    bool LightingControl() const override { return lightingControl_; }
    void UpdateRelay(int32_t w, int32_t l) override;
    std::vector<uint32_t> Identify() override;
    void GameEvent(GameEventKind kind, int variant, int effect) override;
    void ShowProgressMark() override;
    void OpenSettings() override;

    // SkinReceiver: the skin picker's new background for "root".
    void OnSkinChanged(SkinChangedParam change) override;
    const QString& SkinFile() const { return skinFile_; }

    // DiscoveryOwner, on the discovery thread.
    void OnInterfaceArrived(int slot) override;
    void OnInterfaceRemoved(int slot) override;
    void OnFirstPassComplete() override;
    void OnAccessChanged(const std::vector<DeniedInterface>& denied) override;

    struct GameRequest {
        GameEventKind kind;
        int variant;
        int effect;
    };
    bool SystemAwake() const { return awake_; }
    int LanguageIndex() const { return languageIndex_; }
    const std::vector<int>& AttachedSlots() const { return attachedSlots_; }
    const std::optional<GameRequest>& PendingGameEvent() const { return gameRequest_; }
    // Selects each visible device entry in turn and calls `shown` with the device's model name while
    // its page is up and shows what the device holds (after its first read, or a few seconds); the
    // entry selected before is selected again at the end.
    void ForEachDevicePage(const std::function<void(const QString& model)>& shown);
    // Shows the window at once and starts looking for devices after its first paint, in place of
    // showing it when discovery's first pass is done (call before show).
    void ShowBeforeDiscovery() { showBeforeDiscovery_ = true; }
    // Runs `apply` when timer 1055 fires (a profile picked on a page), replacing one that waits.
    void StartProfileApplyTimer(std::function<void()> apply);

signals:
    // The first time the window is brought to the front (discovery's first pass is done).
    void FirstShown();
    // The user chose "exit"; the workers have stopped by now.
    void ExitRequested();

protected:
    QString LayoutFile() const override { return QStringLiteral("main.ui"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LResult HandleMessage(unsigned msg, WParam wParam, LParam lParam, bool& handled) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The notice of connected devices this user may not open; hidden for none.
    void ShowNoAccess(const std::vector<std::string>& lines);
    class Routing; // what the page event router asks of the window
    struct Route {
        unsigned msg;
        bool awakeOnly; // ignored (device messages: held back) while the system sleeps
        LResult (CMainWnd::*handler)(unsigned msg, WParam wParam, LParam lParam);
    };
    static const Route kRoutes[];
    static const Route* FindRoute(unsigned msg);

    // Message handlers.
    LResult OnTrayIcon(unsigned, WParam, LParam mouse);
    LResult OnMenuClick(unsigned, WParam record, LParam);
    LResult OnDpiChangedTrace(unsigned, WParam, LParam);
    LResult OnTimer(unsigned, WParam id, LParam);
    LResult OnShowProgressMark(unsigned, WParam, LParam);
    LResult OnLanguageChanged(unsigned, WParam index, LParam);
    LResult OnInterfaceMessage(unsigned msg, WParam slot, LParam);
    LResult OnOpenSettings(unsigned, WParam, LParam);
    LResult OnNoUpdateFound(unsigned, WParam, LParam);
    LResult OnBringToFront(unsigned, WParam, LParam fromSecondStart);
    LResult OnLightingControlRequest(unsigned, WParam w, LParam take);
    LResult OnUpdateRelay(unsigned msg, WParam w, LParam l);
    LResult OnPowerBroadcast(unsigned, WParam event, LParam);
    LResult OnGameEvent(unsigned msg, WParam variant, LParam effect);
    LResult OnEntryVisibility(unsigned, WParam index, LParam show);
    LResult OnInputHook(unsigned, WParam on, LParam);
    LResult WhileAsleep(unsigned msg, WParam wParam, LParam lParam);

    // Actions.
    void OnWindowInit();
    void OnClick(const QString& sender);
    void DoWindowAction(RouteAction action, int index);
    void StartTimer(unsigned id, unsigned ms);
    void ShowAndRaise();
    void StayHiddenAtStart();
    void FitToMonitor();
    void UpdateNoDeviceLink();
    void TrayLeftClick();
    void ShowMenuAt(QPoint point, unsigned align);
    void SetLightingControl(bool on, bool announce);
    void UpdateLightingButton();
    void ApplySoftwareLighting(bool on);
    void SetPowerPollingSuspended(bool on);
    void SetUpDevices();
    bool IsDevicePageControl(const QWidget* control) const;
    void OnDeviceEntrySelected();
    // Asks about key changes not written yet, on the device shown (or on every device); false when the
    // user chose to stay.
    bool SettleKeyChanges(bool allDevices);
    void Exit();
    // The settings, about and skin windows (main_window_children.cpp).
    void SetUpChildWindows();
    std::vector<std::optional<int>> DeviceVersions() const;
    CWindowBase* MakeSettingsWindow(QWidget* owner);
    void OpenSkinPicker();
    void ApplySavedSkin();

    HidBackends& backends_;
    std::unique_ptr<SettingsStore> ownSettings_;
    SettingsStore& settings_;
    std::function<bool()> trayAvailable_;
    std::chrono::milliseconds firstPassGrace_;

    InterfaceSlots slots_;
    LanguageChoice language_;
    CTrayIcon tray_;
    ChildWindows children_;
    QPointer<QMenu> menu_;
    std::function<void(bool)> announce_;
    std::function<void()> stateListener_;
    std::vector<SoftwareLightingTarget*> lightingTargets_;

    bool lightingControl_ = true;
    bool awake_ = true;
    int languageIndex_ = -1;
    bool firstShown_ = false;
    bool startHidden_ = false;
    bool startPassDone_ = false; // discovery's first pass (or its grace time) has decided the first show
    bool shutDown_ = false;
    bool showBeforeDiscovery_ = false;
    int shownEntry_ = -1; // the device list entry whose page the user was shown last
    QSize screenSize_;
    std::vector<int> attachedSlots_;
    std::vector<std::pair<unsigned, WParam>> heldDeviceMessages_;
    std::optional<GameRequest> gameRequest_;
    std::function<void()> profileApply_;
    DeviceFactory deviceFactory_;
    QString pageLayoutFolder_;
    QString skinFile_;
    UpdateQueryFunction settingsQuery_;
    std::unique_ptr<DeviceList> deviceList_;
    std::unique_ptr<ConnectionManager> connections_;
    std::unique_ptr<Routing> routingHost_;
    std::unique_ptr<PageEventRouter> router_;

    // Requested before the workers are joined: a worker blocked sending to this window gives up.
    std::stop_source sendStop_;
    class SyncLightingWorker* syncLighting_ = nullptr; // owned by workers_
    class AudioCaptureWorker* audioCapture_ = nullptr; // owned by workers_
    std::unique_ptr<AudioStyleFile> audioStyles_;
    AudioStyleSet audioStyleSet_;
    WorkerSlots workers_; // last: stopped before anything they use goes away
};

} // namespace talonyx
