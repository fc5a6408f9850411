/*
 * A device list entry widget that ties one linked device to its select button, sync marker, name
 * label and preview picture. SetKind picks the button's icon files and tooltip from a table by
 * kind and sub-kind, and SetModelName and ShowImages read the same table. Frames published by the
 * device are passed to the UI thread through one queued call per batch and shown at most once per
 * display frame, and only while the picture is on screen. Timers armed through Arm drive the first
 * read, rereads, power polling and wireless link watching and probing; each handler returns its
 * next delay, or 0 to stop.
 */
#include "app/device_option_entry.h"

#include <algorithm>
#include <limits>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>

#include "app/app_log.h"
#include "app/main_messages.h"
#include "devices/usb_device.h"
#include "ui/control_timers.h"
#include "ui/controls.h"
#include "ui/resources.h"
#include "ui/text_ids.h"
#include "ui/window_base.h"
#include "ui/window_showing.h"

namespace talonyx {

namespace {

// Means no frame has been shown yet, so the first published frame counts as overdue and is shown
// at once.
constexpr qint64 kNoFrameYet = std::numeric_limits<qint64>::max();

// The time between two pictures of the display the preview is on (60 Hz where it does not say).
qint64 DisplayFrameMs(const QWidget* preview) {
    const QScreen* screen = preview ? preview->screen() : nullptr;
    const qreal rate = screen ? screen->refreshRate() : 0;
    // At 60 Hz, 1000/60 truncates to 16 ms, and at 144 Hz it gives 6 ms; a rate below 1, or no
    // screen, falls back to 16.
    return rate >= 1 ? static_cast<qint64>(1000 / rate) : 16;
}

// The first row in table order whose kind matches wins; a sub-kind of -1 matches any sub-kind.
struct KindImages {
    int kind;
    int subKind; // -1: any
    const char* stem;
    const char* tooltipId;
    const char* nameId; // the name the device list shows, like a product's
};

// Kind 3 with a sub-kind other than 0 or 1 keeps whatever icon it had.
constexpr KindImages kKindImages[] = {
    {1, -1, "common/device_ico/kb_device_", "kb_device_name_text", "kb_device_name_text"},
    {2, -1, "common/device_ico/ms_device_", "ms_device_name_text", "ms_device_name_text"},
    {3, 0, "common/device_ico/hard_mp_device_", "hard_mp_device_name_text", "mp_device_name_text"},
    {3, 1, "common/device_ico/soft_mp_device_", "soft_mp_device_name_text", "mp_device_name_text"},
    {4, -1, "common/device_ico/hd_device_", "hd_device_name_text", "hd_device_name_text"},
    {7, -1, "common/device_ico/hd_device_", "hd_device_name_text", "hd_device_name_text"},
    {5, -1, "common/device_ico/hub_device_", "hub_device_name_text", "hub_device_name_text"},
};
// Used for any kind without a row except kind 3, for which ImagesOf returns null so that SetKind
// leaves the icons as they are.
constexpr KindImages kUnknownImages{0, -1, "common/device_ico/unknow_device_", "unknow_device_name_text",
                                    "unknow_device_name_text"};
// SetKind fills images_ position by position from these suffixes, so images_[i] ends in
// kImageSuffixes[i].
constexpr std::array<const char*, 4> kImageSuffixes{"normal.svg", "selected.svg", "synchro_normal.svg",
                                                    "synchro_selected.svg"};

// Example: kind 3 with sub-kind 1 skips the third row and matches the fourth; kind 3 with sub-kind
// 2 matches nothing and gives null; kind 9 gets the unknown row.
const KindImages* ImagesOf(int kind, int subKind) {
    for (const KindImages& row : kKindImages)
        if (row.kind == kind && (row.subKind < 0 || row.subKind == subKind)) return &row;
    return kind == 3 ? nullptr : &kUnknownImages;
}

// A null device counts as closed here and as not wireless below.
bool ChannelOpen(CTirevaleUSBDevice* device) {
    return device && device->Channel().IsOpen();
}

bool Wireless(CTirevaleUSBDevice* device) {
    return device && device->Channel().Wireless();
}

} // namespace

CDeviceOptionUI::CDeviceOptionUI(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kClassName));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Single-shot and precise: it only holds one frame back until the display interval has passed.
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &CDeviceOptionUI::ShowFrame);
}

CDeviceOptionUI::~CDeviceOptionUI() {
    // Clears the frame listener, whose lambda captures this entry.
    if (device_) device_->SetFrameListener({});
}

CDeviceOptionUI* CDeviceOptionUI::FromLayout(const QString& file, QWidget* parent, const CreationHook& hook) {
    // Both the skin's class name and "CDeviceOptionUI" build this class; any other class goes to
    // the hook, and without a hook it is not built.
    CLayoutBuilder builder([&hook](const QString& className, QWidget* under) -> QWidget* {
        if (className == QLatin1String(kClassName) || className == QLatin1String("CDeviceOptionUI"))
            return new CDeviceOptionUI(under);
        return hook ? hook(className, under) : nullptr;
    });
    QWidget* root = builder.Build(file, parent);
    auto* entry = qobject_cast<CDeviceOptionUI*>(root);
    if (!root) {
        qCWarning(lcApp) << "device list entry" << file << "cannot be built:" << builder.LastError();
    } else if (!entry) {
        qCWarning(lcApp) << "layout" << file << "does not have a device list entry as its root";
        // A root of another class is deleted here, so the caller gets null and owns nothing.
        delete root;
    }
    return entry;
}

QWidget* CDeviceOptionUI::Child(const char* name) const {
    return FindSubControl(this, QString::fromLatin1(name));
}

void CDeviceOptionUI::SetKind(int kind, int subKind) {
    kind_ = kind;
    subKind_ = subKind;
    const KindImages* row = ImagesOf(kind, subKind);
    // kind_ and subKind_ are kept even when no row matches, so SetModelName looks up the new
    // values.
    if (!row) return;
    for (size_t i = 0; i < images_.size(); ++i)
        images_[i] = QString::fromLatin1(row->stem) + QLatin1String(kImageSuffixes[i]);
    if (QWidget* select = Child(kSelectName)) {
        select->setProperty(prop::kTextId, QVariant());
        select->setProperty("tooltipid", QString::fromLatin1(row->tooltipId));
        ApplyTextIds(select);
    }
    ShowImages();
}

void CDeviceOptionUI::ShowImages() {
    auto* select = qobject_cast<QAbstractButton*>(Child(kSelectName));
    // Nothing is drawn before SetKind has found a row, since images_ stays empty until then.
    if (!select || images_[Normal].isEmpty()) return;
    const bool sync = IsSyncSelected();
    // A sync-selected entry shows the synchro pictures in both the normal and the selected state.
    const QString normal = ResolveResource(images_[sync ? SyncNormal : Normal]);
    const QString selected = ResolveResource(images_[sync ? SyncSelected : Selected]);
    QIcon icon;
    icon.addFile(normal, {}, QIcon::Normal, QIcon::Off);
    // The disabled state reuses the normal picture; the selected picture is the checked (On)
    // state.
    icon.addFile(normal, {}, QIcon::Disabled, QIcon::Off);
    icon.addFile(selected, {}, QIcon::Normal, QIcon::On);
    select->setIcon(icon);
    select->setProperty("image", images_[sync ? SyncNormal : Normal]);
    select->setProperty("selectedimage", images_[sync ? SyncSelected : Selected]);
}

void CDeviceOptionUI::SetSyncVisible(bool on) {
    if (QWidget* sync = Child(kSyncName)) sync->setVisible(on);
    ShowImages();
}

void CDeviceOptionUI::SetSyncSelected(bool on) {
    // The marker is only set when it differs, but the icons are redrawn either way.
    if (QWidget* sync = Child(kSyncName); sync && talonyx::IsSelected(sync) != on)
        SetSelected(sync, on, true);
    ShowImages();
}

bool CDeviceOptionUI::IsSyncSelected() const {
    const QWidget* sync = Child(kSyncName);
    return sync && talonyx::IsSelected(sync);
}

bool CDeviceOptionUI::IsSelected() const {
    const QWidget* select = Child(kSelectName);
    return select && talonyx::IsSelected(select);
}

void CDeviceOptionUI::Select(bool on) {
    if (QWidget* select = Child(kSelectName)) SetSelected(select, on, true);
}

void CDeviceOptionUI::SetSelectedQuietly(bool on) {
    // Like Select, but with the last argument false: the quiet form that ShowEntry uses when
    // another entry takes over.
    if (QWidget* select = Child(kSelectName)) SetSelected(select, on, false);
}

void CDeviceOptionUI::BindPage(const QString& tabLayout, int index) {
    pageLayout_ = tabLayout;
    pageIndex_ = index;
    if (QWidget* select = Child(kSelectName)) {
        select->setProperty(prop::kBindTabName, tabLayout);
        select->setProperty(prop::kBindTabIndex, index);
    }
}

void CDeviceOptionUI::BindPowerPage(const QString& container, int index) {
    powerContainer_ = container;
    // A negative index keeps the power page set before.
    if (index >= 0) powerPageIndex_ = index;
}

void CDeviceOptionUI::SetGroup(const QString& group) {
    if (QWidget* select = Child(kSelectName)) select->setProperty(prop::kGroup, group);
}

// The list reads like the products' names in the user's language; the model name stays what the
// files are kept under.
void CDeviceOptionUI::SetModelName(const QString& text) {
    QWidget* label = Child(kNameLabel);
    if (!label) return;
    const KindImages* row = ImagesOf(kind_, subKind_);
    // Known kinds show the table's name by text id; the unknown row, and kind 3 without a row,
    // show the given model text.
    if (row && row != &kUnknownImages)
        SetTextId(label, QString::fromLatin1(row->nameId));
    else
        SetText(label, text);
}

void CDeviceOptionUI::LinkDevice(CTirevaleUSBDevice* device) {
    // The old device is detached only when a different one comes, so linking the same device again
    // keeps its listener.
    if (device_ && device_ != device) {
        device_->SetFrameListener({});
        device_->SetPreviewWanted(false);
    }
    device_ = device;
    if (!device) {
        // Unlinking stops every timer and resets the read state, so no handler runs without a
        // device.
        StopTimers();
        return;
    }
    device_->SetFrameListener([this] { OnFramePublished(); });
    UpdatePreviewWanted();
}

void CDeviceOptionUI::SetPreviewControl(QWidget* control) {
    if (preview_) preview_->removeEventFilter(this);
    preview_ = control;
    if (control) control->installEventFilter(this);
    UpdatePreviewWanted();
}

// Show and hide reach the picture when its page is switched and when the window is shown or hidden.
bool CDeviceOptionUI::eventFilter(QObject* watched, QEvent* event) {
    // Only Show and Hide of the preview matter; each event is passed on unchanged.
    if (watched == preview_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        UpdatePreviewWanted();
    return QWidget::eventFilter(watched, event);
}

void CDeviceOptionUI::UpdatePreviewWanted() {
    if (!device_) return;
    // Frames are wanted only while the picture is visible, its window is showing and the device's
    // preview flag is set; becoming wanted shows a frame at once instead of waiting for the next
    // one.
    const bool shown =
        preview_ && preview_->isVisible() && WindowShowing(preview_->window()) && device_->PreviewFlag();
    device_->SetPreviewWanted(shown);
    if (shown) ShowFrame();
}

void CDeviceOptionUI::OnFramePublished() {
    // One queued call per batch of frames: the UI thread shows the latest frame when it gets to it,
    // and no more often than the display shows pictures.
    if (framePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a frame published while this runs queues a new call.
            framePending_ = false;
            // A running timer will show the latest frame when it fires.
            if (frameTimer_.isActive()) return;
            const qint64 since = lastFrameShown_.isValid() ? lastFrameShown_.elapsed() : kNoFrameYet;
            const qint64 interval = DisplayFrameMs(preview_);
            // Example at 16 ms: 5 ms after the last frame the timer waits 11 ms; 20 ms after it,
            // the frame shows now.
            if (since >= interval)
                ShowFrame();
            else
                frameTimer_.start(static_cast<int>(interval - since));
        },
        Qt::QueuedConnection);
}

void CDeviceOptionUI::ShowFrame() {
    // The clock restarts even when nothing is drawn, so the pacing holds for the next frame.
    lastFrameShown_.start();
    if (device_ && preview_ && preview_->isVisible()) device_->ShowFrameOnPage();
}

// A hidden entry's device is gone or out of reach: its lighting thread ends, and starts again when the
// entry comes back after a first read.
void CDeviceOptionUI::SetVisible(bool on) {
    // The flag is kept apart from Qt visibility, which also depends on the parent widgets.
    visibleFlag_ = on;
    setVisible(on);
    emit StateMayHaveChanged();
    if (!device_) return;
    // Lighting restarts only once a first read has set read_; before that, OnFirstRead starts it.
    if (!on)
        device_->StopLighting();
    else if (read_)
        device_->StartLighting();
}

// --- timers ---------------------------------------------------------------------------------------

void CDeviceOptionUI::Arm(unsigned id, unsigned ms) {
    SetTimer(this, id, ms, [this](QWidget*, unsigned fired) { OnTimer(fired); });
}

void CDeviceOptionUI::StopTimers() {
    KillTimers(this);
    read_ = false;
    // Dropping probeDone_ means a probe cut short never calls its completion.
    probeDone_ = nullptr;
}

void CDeviceOptionUI::StartFirstRead(unsigned ms) {
    Arm(entry_timer::kFirstRead, ms);
}

void CDeviceOptionUI::StartLinkWatch(unsigned ms) {
    if (ChannelOpen(device_)) Arm(entry_timer::kLinkWatch, ms);
}

void CDeviceOptionUI::StartLinkProbe(int tries, unsigned intervalMs, std::function<void()> done) {
    // At least one try, so a count of 0 or below still asks once.
    probeTriesLeft_ = std::max(tries, 1);
    probeIntervalMs_ = intervalMs;
    probeDone_ = std::move(done);
    // The first question goes out from the event loop too: the switch that asks returns at once.
    Arm(entry_timer::kLinkProbe, 0);
}

void CDeviceOptionUI::OnTimer(unsigned id) {
    unsigned again = 0;
    // Without a device no handler runs, again stays 0 and the timer is killed.
    if (device_) {
        switch (id) {
        case entry_timer::kFirstRead:
            again = OnFirstRead();
            break;
        case entry_timer::kReread:
            device_->ReadSettings();
            break;
        case entry_timer::kHook1003:
            device_->OnTimer1003();
            break;
        case entry_timer::kHook1004:
            device_->OnTimer1004();
            break;
        case entry_timer::kPowerPoll:
            again = OnPowerPoll();
            break;
        case entry_timer::kLinkWatch:
            again = OnLinkWatch();
            break;
        case entry_timer::kLinkProbe:
            again = OnLinkProbe();
            break;
        default:
            break;
        }
    }
    // Each timer runs once per start; its handler says whether it goes on.
    if (again)
        Arm(id, again);
    else
        KillTimer(this, id);
    // Listeners hear of a possible change after every tick, even one that did nothing.
    emit StateMayHaveChanged();
}

unsigned CDeviceOptionUI::OnFirstRead() {
    if (Wireless(device_) && ChannelOpen(device_)) {
        if (!device_->QueryWirelessLink()) {
            // The failure count wraps at kWirelessFailureWrap. An unreachable wireless device
            // hides its entry and is asked again after kFirstReadRetryMs; the state read waits
            // until the link answers.
            wirelessFailures_ = (wirelessFailures_ + 1) % entry_timer::kWirelessFailureWrap;
            if (visibleFlag_) AskVisibility(false);
            return entry_timer::kFirstReadRetryMs;
        }
        // An answering link shows the entry; wired devices go straight to the read.
        AskVisibility(true);
    }
    device_->ReadDeviceState();
    wirelessFailures_ = 0;
    read_ = true;
    // Only a visible entry starts lighting here; SetVisible starts it later for a hidden one.
    if (visibleFlag_) device_->StartLighting();
    if (device_->HasPowerStatus() && ChannelOpen(device_))
        Arm(entry_timer::kPowerPoll, entry_timer::kPowerAfterReadMs);
    if (Wireless(device_)) StartLinkWatch(entry_timer::kLinkWatchFirstMs);
    return 0;
}

unsigned CDeviceOptionUI::OnPowerPoll() {
    device_->ReadPowerStatus();
    // Polling a device that is gone only costs time; the next first read starts it again.
    return device_->HasPowerStatus() && ChannelOpen(device_) ? entry_timer::kPowerPollMs : 0;
}

unsigned CDeviceOptionUI::OnLinkWatch() {
    // A device that is no longer wireless ends the watch.
    if (!Wireless(device_)) {
        if (ChannelOpen(device_)) qCDebug(lcApp) << "2.4gcesvdfherhue  12312423";
        return 0;
    }
    // The entry follows the link both ways: an answer shows a hidden entry and refreshes its power
    // status, and silence hides a visible one.
    if (device_->QueryWirelessLink()) {
        if (!visibleFlag_) {
            qCDebug(lcApp) << "2.4gcesvdfherhue  12312423 123342341";
            AskVisibility(true);
            if (device_->HasPowerStatus()) device_->ReadPowerStatus();
        }
    } else if (visibleFlag_) {
        qCDebug(lcApp) << "2.4gcesvdfherhue";
        AskVisibility(false);
    }
    // The watch goes on while the channel stays open.
    return ChannelOpen(device_) ? entry_timer::kLinkWatchMs : 0;
}

unsigned CDeviceOptionUI::OnLinkProbe() {
    // A wired or closed device ends the probe without calling done.
    if (!Wireless(device_) || !ChannelOpen(device_)) {
        probeDone_ = nullptr;
        return 0;
    }
    if (!device_->QueryWirelessLink()) {
        qCDebug(lcApp).noquote() << QString::fromUtf8("获取2.4G模式失败");
        // Example with three tries: failures on the first and second ask again after the interval;
        // after the third, answered or not, done is called.
        if (--probeTriesLeft_ > 0) return probeIntervalMs_;
    }
    // exchange clears probeDone_ before the call, so done runs at most once per probe.
    if (auto done = std::exchange(probeDone_, nullptr)) done();
    return 0;
}

// The main window hides and shows entries, so that a hidden selected entry hands its selection on.
void CDeviceOptionUI::AskVisibility(bool show) {
    // The entry's index goes as the first parameter and 1 or 0 as the shown flag; without an owner
    // window nothing is sent.
    if (CWindowBase* window = OwnerWindow(this))
        window->SendMessage(msg::kEntryVisibility, static_cast<WParam>(entryIndex_), show ? 1 : 0);
}

void CDeviceOptionUI::RequestReread(std::chrono::milliseconds delay) {
    // A negative delay becomes 0; the arming itself is posted to the entry's thread through the
    // event loop.
    const auto ms = static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0));
    QMetaObject::invokeMethod(
        this, [this, ms] { Arm(entry_timer::kReread, ms); }, Qt::QueuedConnection);
}

void CDeviceOptionUI::RequestRefresh() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The refresh runs later from the event loop and only while a device is linked;
            // listeners are told either way.
            if (device_) device_->RefreshPage();
            emit StateMayHaveChanged();
        },
        Qt::QueuedConnection);
}

} // namespace talonyx
