#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "devices/device_page_binding.h"
#include "ui/layout_builder.h"

namespace talonyx {

class CTirevaleUSBDevice;

// The timers an entry runs on its device.
namespace entry_timer {
inline constexpr unsigned kFirstRead = 1001;
inline constexpr unsigned kReread = 1002;
inline constexpr unsigned kHook1003 = 1003;
inline constexpr unsigned kHook1004 = 1004;
inline constexpr unsigned kPowerPoll = 1005;
inline constexpr unsigned kLinkWatch = 1007;
// After a switch to the receiver: asks for the link until it answers.
inline constexpr unsigned kLinkProbe = 1008;

inline constexpr unsigned kFirstReadMs = 500;
inline constexpr unsigned kFirstReadRetryMs = 3000;
inline constexpr unsigned kPowerAfterReadMs = 50;
inline constexpr unsigned kPowerPollMs = 5000;
inline constexpr unsigned kLinkWatchFirstMs = 2000;
inline constexpr unsigned kLinkWatchMs = 3000;
inline constexpr int kWirelessFailureWrap = 20;
} // namespace entry_timer

// One device in the main window's device list: its selection button, its shared-lighting option, its
// model name, and the timers that drive the device (first read, re-reads, power polling, the wireless
// link watch). The device's lighting thread computes and sends the frames; the entry starts it after
// the first read, tells it whether the page is on screen, and shows its frames on the page.
// Its toolkit class name is "DeviceOption".
//
// It is also the device's events sink: the device's reader threads ask it for a re-read, and it runs
// that on the UI thread.
class CDeviceOptionUI : public QWidget, public DeviceEventsSink {
    Q_OBJECT
public:
    static constexpr char kClassName[] = "DeviceOption";
    static constexpr char kSelectName[] = "device_select";
    static constexpr char kSyncName[] = "synchro_device_select";
    static constexpr char kNameLabel[] = "device_select_name";

    enum Image { Normal, Selected, SyncNormal, SyncSelected };

    explicit CDeviceOptionUI(QWidget* parent = nullptr);
    ~CDeviceOptionUI() override;

    // An entry with its children built from `file`; null (with a warning) when that fails or the
    // layout's root is not an entry.
    static CDeviceOptionUI* FromLayout(const QString& file, QWidget* parent = nullptr,
                                       const CreationHook& hook = {});

    // Stores both and chooses the icons and the tooltip of the kind.
    void SetKind(int kind, int subKind);
    int Kind() const { return kind_; }
    int SubKind() const { return subKind_; }
    // The icon of each state ("common/device_ico/..."), empty when the kind has none.
    const QString& ImageName(Image which) const { return images_[which]; }

    void SetSyncVisible(bool on);
    void SetSyncSelected(bool on);
    bool IsSyncSelected() const;
    bool IsSelected() const;
    // With a "selectchanged" notification, which switches the page and tells the main window.
    void Select(bool on);
    // Without any notification.
    void SetSelectedQuietly(bool on);

    void BindPage(const QString& tabLayout, int index);
    int PageIndex() const { return pageIndex_; }
    const QString& PageLayoutName() const { return pageLayout_; }
    void BindPowerPage(const QString& container, int index);
    int PowerPageIndex() const { return powerPageIndex_; }
    const QString& PowerContainerName() const { return powerContainer_; }
    void SetGroup(const QString& group);

    void SetModelName(const QString& text);
    void LinkDevice(CTirevaleUSBDevice* device);
    CTirevaleUSBDevice* Device() const { return device_; }
    // Its position in the device list, the index its visibility requests carry.
    void SetEntryIndex(int index) { entryIndex_ = index; }
    int EntryIndex() const { return entryIndex_; }
    // The page's LED picture: while it is on screen the device computes frames for it.
    void SetPreviewControl(QWidget* control);
    // Whether the picture is on screen now; called when the window was shown, hidden, minimised,
    // restored, mapped or unmapped.
    void UpdatePreviewWanted();

    void SetVisible(bool on);
    bool IsVisibleFlag() const { return visibleFlag_; }

    // Timer 1001 after `ms`: the device's first read.
    void StartFirstRead(unsigned ms = entry_timer::kFirstReadMs);
    // Timer 1007 after `ms`, only while the device's channel is open.
    void StartLinkWatch(unsigned ms);
    // Asks the receiver for the link up to `tries` times, `intervalMs` apart, then runs `done` (also
    // when it never answered). Given up without `done` when the device leaves the receiver meanwhile.
    void StartLinkProbe(int tries, unsigned intervalMs, std::function<void()> done);
    void StopTimers();
    // The device's first read since it arrived has run: its page shows what the device holds.
    bool FirstReadDone() const { return read_; }
    int WirelessFailures() const { return wirelessFailures_; }

    // DeviceEventsSink: from reader threads; handed to the UI thread.
    void RequestReread(std::chrono::milliseconds delay) override;
    void RequestRefresh() override;

signals:
    // After a timer of the entry ran on its device (a read, the battery, the link) or the device asked
    // for its page to be shown again: what other programs see of it may have changed.
    void StateMayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTimer(unsigned id);
    // The device published a new frame (lighting thread): shown from the UI thread, once per batch.
    void OnFramePublished();
    void ShowFrame();
    // Each returns the interval to run again after, or 0 to stop.
    unsigned OnFirstRead();
    unsigned OnPowerPoll();
    unsigned OnLinkWatch();
    unsigned OnLinkProbe();
    void Arm(unsigned id, unsigned ms);
    void AskVisibility(bool show);
    void ShowImages();
    QWidget* Child(const char* name) const;

    CTirevaleUSBDevice* device_ = nullptr;
    int kind_ = 0;
    int subKind_ = 0;
    int entryIndex_ = -1;
    bool visibleFlag_ = false;
    QString pageLayout_;
    int pageIndex_ = -1;
    QString powerContainer_;
    int powerPageIndex_ = -1;
    QPointer<QWidget> preview_;
    std::array<QString, 4> images_;
    int wirelessFailures_ = 0;
    int probeTriesLeft_ = 0;
    unsigned probeIntervalMs_ = 0;
    std::function<void()> probeDone_;
    std::atomic<bool> framePending_{false};
    QElapsedTimer lastFrameShown_;
    QTimer frameTimer_; // the next frame, when it came sooner than the display shows one
    bool read_ = false; // the device's first read ran
};

} // namespace talonyx
