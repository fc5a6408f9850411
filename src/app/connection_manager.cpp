/*
 * Turns interface arrivals and removals, reported by slot, into device objects, list entries,
 * power gauges and device pages. Each Managed record ties one device to its widgets. CreateDevice
 * makes the device and its entry, and BuildPage can add the page later. The destructor unlinks
 * entries and sinks before the devices go. A configuration interface opens the device's wired or
 * wireless transport under the channel's IO lock, and a notification interface attaches to devices
 * of the same model. For mice and keyboards with both cable and receiver present, SwitchConnection
 * moves the device between the two transports.
 */
#include "app/connection_manager.h"

#include <mutex>

#include <QFileInfo>

#include "app/app_log.h"
#include "app/device_layouts.h"
#include "app/device_list.h"
#include "app/device_option_entry.h"
#include "app/device_page.h"
#include "app/main_controls.h"
#include "app/main_window.h"
#include "devices/device_factory.h"
#include "devices/mouse_device.h"
#include "devices/usb_device.h"
#include "ui/power_widget.h"
#include "ui/resources.h"
#include "ui/window_base.h"

namespace talonyx {

namespace {

// Modes passed to SetConnectionMode; the wireless one is the channel's own constant.
constexpr int kWiredMode = 1;
constexpr int kWirelessMode = CommandChannel::kWirelessMode;

bool IsReceiverKind(int kind) {
    return kind == kKindMouseReceiver || kind == kKindKeyboardReceiver;
}

bool IsWiredPairKind(int kind) {
    return kind == kKindMouse || kind == kKindKeyboard;
}

// The cable's kind for a receiver's.
int WiredKindOf(int kind) {
    // For example, kKindMouseReceiver gives kKindMouse; every other kind, including the cable
    // kinds, maps to itself.
    return kind == kKindMouseReceiver ? kKindMouse : kind == kKindKeyboardReceiver ? kKindKeyboard : kind;
}

// Notification interfaces are matched loosely: the same device model and kind.
bool SameModel(const InterfaceRecord& a, const InterfaceRecord& b) {
    // Path, role and presence are ignored, so any interface with that vendor, product and kind
    // matches.
    return a.vendorId == b.vendorId && a.productId == b.productId && a.kind == b.kind;
}

struct FamilyTexts {
    const char* added;
    const char* removed;
    // lost is null for every kind outside keyboards and mice, so their removal logs no lost line.
    const char* lost; // null: no trace
};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Both arrival and switching open transports through this call, so they use the same Open options.
bool OpenTransport(HidInterface& transport, const std::string& path) {
    return transport.Open(path, true, true, true, false);
}

// Device classes are not Qt objects; the main window's lighting switch reaches them through this.
class DeviceLightingTarget : public SoftwareLightingTarget {
public:
    // Holds a reference to the device, so it must not outlive it; Managed keeps both, and the
    // destructor passes it to deviceRemoved before they go.
    explicit DeviceLightingTarget(CTirevaleUSBDevice& device) : device_(device) {}
    void SetSoftwareLighting(bool on) override { device_.SetSoftwareLighting(on); }
    CTirevaleUSBDevice* Device() override { return &device_; }

private:
    CTirevaleUSBDevice& device_;
};

} // namespace

// One record per entry in devices_. It owns the device and its lighting target. The widgets are
// only watched through QPointer, so a widget deleted elsewhere reads null.
struct ConnectionManager::Managed {
    Family family = Family::None;
    std::unique_ptr<CTirevaleUSBDevice> device;
    std::unique_ptr<DeviceLightingTarget> lighting;
    QPointer<CDeviceOptionUI> entry;
    QString pageFile;
    QPointer<CDevicePageUI> page; // null until the device first arrives
    QPointer<CMpDevicePowerUI> power;
};

ConnectionManager::ConnectionManager(ConnectionSetup setup) : setup_(std::move(setup)) {
    // With no factory supplied, devices are made by CreateDeviceForKind.
    if (!setup_.factory) setup_.factory = &CreateDeviceForKind;
}

// Entries and pages are the window's widgets and outlive the devices: they are unlinked first, so no
// timer or reader reaches a device that is gone.
ConnectionManager::~ConnectionManager() {
    for (const auto& m : devices_) {
        m->device->SetEventsSink(nullptr);
        if (m->entry) m->entry->LinkDevice(nullptr);
        // deviceRemoved is told about each lighting target before devices_.clear() destroys it.
        if (setup_.deviceRemoved) setup_.deviceRemoved(*m->lighting);
    }
    devices_.clear();
}

// Receiver kinds fall in the same family as their cable kinds. Any unlisted kind gives None, which
// the arrival and removal handlers ignore.
ConnectionManager::Family ConnectionManager::FamilyOf(int kind) {
    switch (kind) {
    case kKindKeyboard:
    case kKindKeyboardReceiver:
        return Family::Keyboard;
    case kKindMouse:
    case kKindMouseReceiver:
        return Family::Mouse;
    case kKindMousePad:
        return Family::MousePad;
    case kKindHeadset:
        return Family::Headset;
    default:
        return Family::None;
    }
}

namespace {
FamilyTexts TextsOf(int kind) {
    switch (WiredKindOf(kind)) {
    case kKindKeyboard:
        return {"添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"};
    case kKindMouse:
        return {"添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"};
    default:
        return {"添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr};
    }
}
} // namespace

CTirevaleUSBDevice* ConnectionManager::Device(size_t n) const {
    return n < devices_.size() ? devices_[n]->device.get() : nullptr;
}

CDeviceOptionUI* ConnectionManager::EntryOf(const CTirevaleUSBDevice* device) const {
    for (const auto& m : devices_)
        if (m->device.get() == device) return m->entry;
    return nullptr;
}

void ConnectionManager::ForEachDevice(const std::function<void(CTirevaleUSBDevice&)>& f) const {
    for (const auto& m : devices_)
        f(*m->device);
}

void ConnectionManager::CreateInitialDevices() {
    // Only the first two kind rows get a device at start, and without pages; BuildPage adds the
    // pages later.
    for (size_t row = 0; row < 2 && row < DeviceKinds().size(); ++row) {
        const DeviceKindRow& k = DeviceKinds()[row];
        const int r = FindInterfaceRow(k.vendorId, k.productId, k.kind, kRoleConfiguration);
        if (r < 0 || !CreateDevice(r, k.subKind, false))
            qCWarning(lcApp) << "the" << QString::fromUtf8(k.modelName.data(), qsizetype(k.modelName.size()))
                             << "page cannot be made";
    }
}

// --- identities ------------------------------------------------------------------------------------

InterfaceRecord ConnectionManager::OwnerRecord(int slot) const {
    const InterfaceSlots& table = *setup_.interfaceSlots;
    int index = slot;
    InterfaceRecord record = table.Slot(static_cast<size_t>(slot));
    // A notification slot stands for the configuration interface of the same model; the first such
    // row in the table is used.
    if (record.role == kRoleNotification) {
        for (size_t n = 0; n < table.Count(); ++n) {
            const InterfaceRecord candidate = table.Slot(n);
            if (candidate.role == kRoleConfiguration && SameModel(candidate, record)) {
                record = candidate;
                index = static_cast<int>(n);
                break;
            }
        }
    }
    // A receiver whose partner names it back resolves to that partner, so cable and receiver give
    // the same owner record. A one-sided partner link is ignored.
    if (IsReceiverKind(record.kind) && record.hasPartner) {
        const InterfaceRecord partner = table.Slot(record.partnerRow);
        if (partner.hasPartner && partner.partnerRow == index) record = partner;
    }
    return record;
}

bool ConnectionManager::EntryExists(int slot) const {
    const InterfaceRecord owner = OwnerRecord(slot);
    for (const auto& m : devices_)
        if (m->entry && m->entry->Device() && m->entry->Device()->Identity() == owner) return true;
    return false;
}

ConnectionManager::Managed* ConnectionManager::FindDevice(Family family,
                                                          const InterfaceRecord& identity) const {
    for (const auto& m : devices_)
        if (m->family == family && m->device->Identity() == identity) return m.get();
    return nullptr;
}

ConnectionManager::Managed* ConnectionManager::FindByEntryIdentity(Family family, const InterfaceRecord& a,
                                                                   const InterfaceRecord& b) const {
    for (const auto& m : devices_) {
        if (m->family != family || !m->entry || !m->entry->Device()) continue;
        const InterfaceRecord& id = m->entry->Device()->Identity();
        // The entry's device may carry either record of the pair, so both are tried.
        if (id == a || id == b) return m.get();
    }
    return nullptr;
}

// The slot's partner is plugged in too, and the two name each other.
bool ConnectionManager::PartnerPresent(int slot) const {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    if (!s.hasPartner) return false;
    const InterfaceRecord p = setup_.interfaceSlots->Slot(s.partnerRow);
    // Both sides must name each other and the partner must be present with a path; a one-way link
    // counts as absent.
    return p.hasPartner && p.partnerRow == slot && p.present && !p.path.empty();
}

// --- arrival and removal ---------------------------------------------------------------------------

void ConnectionManager::OnInterfaceArrived(int slot) {
    // Out-of-range slots and kinds outside the four families are ignored.
    if (slot < 0 || static_cast<size_t>(slot) >= setup_.interfaceSlots->Count()) return;
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    const Family family = FamilyOf(s.kind);
    if (family == Family::None) return;
    qCDebug(lcApp).noquote() << Utf8(TextsOf(s.kind).added);
    // A device is made only when no entry already stands for this slot's owner, so another
    // interface of the same device, or its receiver, reuses it.
    if (!EntryExists(slot)) {
        const int r = FindInterfaceRow(s.vendorId, s.productId, s.kind, kRoleConfiguration);
        if (r < 0 || !CreateDevice(r, 0))
            qCWarning(lcApp) << "no device object for the interface in slot" << slot
                             << "- it stays claimed, nothing else happens";
    }
    // Every device of the family gets its page if it has none; BuildPage returns at once for the
    // others.
    for (const auto& m : devices_)
        if (m->family == family) BuildPage(*m);
    if (s.role == kRoleNotification)
        AttachNotification(family, slot);
    else
        AttachConfiguration(family, slot);
}

void ConnectionManager::OnInterfaceRemoved(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= setup_.interfaceSlots->Count()) return;
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    const Family family = FamilyOf(s.kind);
    if (family == Family::None) return;
    qCDebug(lcApp).noquote() << Utf8(TextsOf(s.kind).removed);
    if (s.role == kRoleNotification)
        DetachNotification(family, slot);
    else
        DetachConfiguration(family, slot);
}

void ConnectionManager::AttachConfiguration(Family family, int slot) {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    // pair marks the families that have both a cable and a receiver.
    const bool pair = family == Family::Mouse || family == Family::Keyboard;
    const bool receiver = IsReceiverKind(s.kind);
    // With both halves present, a cable arrival switches the device to the cable, and a receiver
    // arrival changes nothing.
    if (pair && PartnerPresent(slot)) {
        // The cable wins: the receiver only takes over when the cable goes.
        if (!receiver) SwitchConnection(slot);
        return;
    }
    // A receiver is looked up under its partner's record, the identity the device was created
    // with.
    const InterfaceRecord identity =
        pair && receiver && s.hasPartner ? setup_.interfaceSlots->Slot(s.partnerRow) : s;
    Managed* m = FindDevice(family, identity);
    if (!m) return;
    CommandChannel& channel = m->device->Channel();
    // An open channel is left alone, so a second configuration arrival does not reopen it.
    if (channel.IsOpen()) return;
    {
        std::lock_guard io(channel.IoLock());
        // Receivers open the wireless transport; every other interface, such as a mouse pad's,
        // opens the wired one.
        HidInterface& transport = pair && receiver ? channel.WirelessTransport() : channel.WiredTransport();
        if (OpenTransport(transport, s.path)) {
            channel.SetOpen(true);
            if (pair) channel.SetConnectionMode(receiver ? kWirelessMode : kWiredMode);
            // The identity becomes the owner record, so a device opened through its receiver still
            // matches its cable.
            m->device->SetIdentity(pair ? OwnerRecord(slot) : s);
        } else {
            qCWarning(lcApp) << "the interface in slot" << slot
                             << "cannot be opened; the first read will fail";
        }
    }
    // ShowEntry's last argument is true exactly when the list shows no entries yet.
    if (m->entry) {
        // A receiver's device shows up once its link answers (the first read asks).
        if (!receiver)
            setup_.list->ShowEntry(m->entry->EntryIndex(), true, setup_.list->CountVisible().count == 0);
        m->entry->StartFirstRead();
    }
}

void ConnectionManager::DetachConfiguration(Family family, int slot) {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    const bool pair = family == Family::Mouse || family == Family::Keyboard;
    // Only keyboard and mouse kinds log a lost line.
    if (const char* lost = TextsOf(s.kind).lost) qCDebug(lcApp).noquote() << Utf8(lost);
    // With the partner still present, losing the cable switches the device to the receiver, and
    // losing the receiver changes nothing.
    if (pair && PartnerPresent(slot)) {
        // The device goes on through its receiver.
        if (!IsReceiverKind(s.kind)) SwitchConnection(slot);
        return;
    }
    const InterfaceRecord identity =
        pair && IsReceiverKind(s.kind) && s.hasPartner ? setup_.interfaceSlots->Slot(s.partnerRow) : s;
    Managed* m = FindDevice(family, identity);
    if (!m) return;
    CommandChannel& channel = m->device->Channel();
    // The channel is marked closed first, and both transports are closed whichever one was in use.
    channel.SetOpen(false);
    // Closing wakes a transfer that waits on the vanished device, so the lock comes free at once.
    channel.WiredTransport().Close();
    channel.WirelessTransport().Close();
    {
        // The second round runs under the IO lock, after any transfer that held it has returned.
        std::lock_guard io(channel.IoLock());
        channel.WiredTransport().Close();
        channel.WirelessTransport().Close();
    }
    // The device and its page stay; only the entry is hidden until the interface returns.
    if (m->entry) setup_.list->HideEntry(m->entry->EntryIndex());
}

// --- notification interfaces -----------------------------------------------------------------------

void ConnectionManager::AttachNotification(Family family, int slot) {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    // k is the new interface's kind; a device is given one of that kind only when it has none yet,
    // apart from the cable case below, which replaces one.
    const int k = s.kind;
    for (const auto& m : devices_) {
        if (m->family != family) continue;
        CTirevaleUSBDevice& device = *m->device;
        const InterfaceRecord& identity = device.Identity();
        if (IsReceiverKind(k)) {
            // A receiver's notification interface goes to the device whose identity matches the
            // receiver's partner record.
            const InterfaceRecord target = s.hasPartner ? setup_.interfaceSlots->Slot(s.partnerRow) : s;
            if (!device.HasNotificationInterface(k) && SameModel(target, identity))
                device.AttachNotificationInterface(s.path, k);
        } else if (IsWiredPairKind(k)) {
            // When one is already attached, it is replaced by this interface only if this
            // interface has the model of the record the device's identity names as its partner.
            if (!device.HasNotificationInterface(k)) {
                if (SameModel(s, identity)) device.AttachNotificationInterface(s.path, k);
            } else if (identity.hasPartner &&
                       SameModel(s, setup_.interfaceSlots->Slot(identity.partnerRow))) {
                device.DetachNotificationInterface(k);
                device.AttachNotificationInterface(s.path, k);
            }
        } else if (!device.HasNotificationInterface(k) && SameModel(s, identity)) {
            device.AttachNotificationInterface(s.path, k);
        }
    }
}

void ConnectionManager::DetachNotification(Family family, int slot) {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    const int k = s.kind;
    // As on arrival, a receiver's notification interface is matched against its partner's record.
    const InterfaceRecord target =
        IsReceiverKind(k) && s.hasPartner ? setup_.interfaceSlots->Slot(s.partnerRow) : s;
    for (const auto& m : devices_) {
        if (m->family != family || !m->device->HasNotificationInterface(k)) continue;
        // Every device of the family whose identity matches loses its notification interface of
        // this kind.
        if (SameModel(target, m->device->Identity())) m->device->DetachNotificationInterface(k);
    }
}

// --- cable and receiver ----------------------------------------------------------------------------

void ConnectionManager::SwitchConnection(int slot) {
    const InterfaceRecord s = setup_.interfaceSlots->Slot(static_cast<size_t>(slot));
    const Family family = FamilyOf(s.kind);
    // Only mice and keyboards have a cable and a receiver to switch between.
    if (family != Family::Mouse && family != Family::Keyboard) return;
    const InterfaceRecord partner = setup_.interfaceSlots->Slot(s.partnerRow);
    Managed* m = FindByEntryIdentity(family, s, partner);
    if (!m) return;
    CommandChannel& channel = m->device->Channel();
    // The direction comes from the channel's current mode: a wireless device moves to this slot's
    // cable, and a wired one moves to the partner receiver.
    const bool toWired = channel.Wireless();
    const InterfaceRecord& use = toWired ? s : partner;
    HidInterface& transport = toWired ? channel.WiredTransport() : channel.WirelessTransport();
    HidInterface& other = toWired ? channel.WirelessTransport() : channel.WiredTransport();
    bool opened = false;
    {
        std::lock_guard io(channel.IoLock());
        // The channel is closed and reopened under the IO lock, so no transfer runs on a
        // half-switched channel.
        channel.SetOpen(false);
        transport.Close();
        opened = OpenTransport(transport, use.path);
        // The transport left behind leads to a cable that is gone or to a receiver not in use.
        if (opened) other.Close();
        // If opening fails, the channel stays marked closed and the other transport is left
        // untouched.
        if (opened) channel.SetOpen(true);
    }
    if (!opened) {
        qCWarning(lcApp) << "switching the device to" << (toWired ? "its cable" : "its receiver") << "failed";
        return;
    }
    if (toWired)
        EnterWired(*m);
    else
        EnterWireless(*m);
}

// The receiver may need a moment before the device behind it answers. Asking is spread over the event
// loop, so the window stays responsive while it waits.
void ConnectionManager::EnterWireless(Managed& m) {
    m.device->Channel().SetConnectionMode(kWirelessMode);
    if (!m.entry) return;
    QPointer<CDeviceOptionUI> entry = m.entry;
    CTirevaleUSBDevice* device = m.device.get();
    // A model without a battery status has nothing to probe, so only the link watch starts.
    if (!device->HasPowerStatus()) {
        entry->StartLinkWatch(entry_timer::kLinkWatchFirstMs);
        return;
    }
    // The callback reads the battery status and then starts the link watch. It holds the entry
    // through QPointer, so an entry deleted in the meantime is skipped.
    entry->StartLinkProbe(kLinkProbeTries, kLinkProbeIntervalMs, [entry, device] {
        qCDebug(lcApp).noquote() << Utf8("获取2");
        device->ReadPowerStatus();
        if (entry) entry->StartLinkWatch(entry_timer::kLinkWatchFirstMs);
    });
}

void ConnectionManager::EnterWired(Managed& m) {
    m.device->Channel().SetConnectionMode(kWiredMode);
    if (!m.entry) return;
    m.entry->StartFirstRead();
    // A cable connection shows the entry again without waiting for a link check.
    OnEntryVisibilityRequest(m.entry->EntryIndex(), true);
    // The battery status is read at once when the model has one.
    if (m.device->HasPowerStatus()) m.device->ReadPowerStatus();
}

void ConnectionManager::OnEntryVisibilityRequest(int index, bool show) {
    CDeviceOptionUI* entry = setup_.list->Entry(index);
    if (!entry) return;
    // Hiding goes through for any existing entry; ShowEntry runs only for an entry that is not
    // already flagged visible.
    if (!show) {
        qCDebug(lcApp) << "2.4gcesvdfherhue 1";
        setup_.list->HideEntry(index);
    } else if (!entry->IsVisibleFlag()) {
        setup_.list->ShowEntry(index, true, setup_.list->CountVisible().count == 0);
    }
}

CDevicePageUI* ConnectionManager::PageOf(const CTirevaleUSBDevice& device) const {
    for (const auto& m : devices_)
        if (m->device.get() == &device) return m->page;
    return nullptr;
}

// --- creation --------------------------------------------------------------------------------------

bool ConnectionManager::CreateDevice(int interfaceRow, int subKind, bool buildPage) {
    // interfaceRow indexes SupportedInterfaces(); an out-of-range row returns false before
    // anything is made.
    const auto& rows = SupportedInterfaces();
    if (interfaceRow < 0 || static_cast<size_t>(interfaceRow) >= rows.size()) return false;
    const InterfaceRecord& r = rows[static_cast<size_t>(interfaceRow)];
    const int kind = WiredKindOf(r.kind);
    // A receiver's device is the cable's: same model, same identity.
    const InterfaceRecord& c =
        kind != r.kind && r.hasPartner && r.partnerRow < rows.size() ? rows[r.partnerRow] : r;
    // The kind row is found by the cable's vendor and product, the wired kind and subKind; with no
    // row there is no device.
    const int h =
        FindKindRow(c.vendorId, c.productId, static_cast<uint16_t>(kind), static_cast<uint16_t>(subKind));
    if (h < 0) return false;
    const DeviceKindRow& k = DeviceKinds()[static_cast<size_t>(h)];

    auto* list = setup_.list;
    CWindowBase* window = setup_.window;
    auto* powerPages =
        window ? window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kPowerPages)) : nullptr;
    auto* pages =
        window ? window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages)) : nullptr;
    // The device list and both stacked widgets of the main window are needed; without a window
    // nothing is made.
    if (!list || !powerPages || !pages) return false;

    const QString pageFile = PageLayoutFile(k.pageLayout, setup_.pageLayoutFolder);
    std::unique_ptr<CMpDevicePowerUI> power(CMpDevicePowerUI::FromLayout(nullptr, setup_.hook));
    std::unique_ptr<CDeviceOptionUI> entry(
        CDeviceOptionUI::FromLayout(UiLayoutFile(k.entryLayout), nullptr, setup_.hook));
    std::unique_ptr<CTirevaleUSBDevice> device = setup_.factory(kind, *setup_.backends);
    // The gauge, the entry and the device must exist, and the page layout must resolve to a file,
    // before anything is added; on the false return the unique_ptrs free whatever was made.
    if (!power || !entry || !QFileInfo(ResolveResource(pageFile)).isFile() || !device) {
        qCWarning(lcApp) << "device of kind" << kind << "not made: a layout is missing or broken";
        return false;
    }

    auto m = std::make_unique<Managed>();
    m->family = FamilyOf(kind);
    m->pageFile = pageFile;
    // From here on, pieces are added to the window, and no later step returns false.
    const int powerIndex = powerPages->addWidget(power.get());
    power->SetType(kind, subKind);
    // The gauge stays hidden until a battery status has been read: before that it could only say 0 %.
    power->ShowPowerLayout(false);

    device->SetPageDescriptionPath(pageFile.toStdString());
    device->SetKeyCount(k.keyCount);
    device->SetLedCount(k.ledCount);
    // Headsets get no device table index.
    if (kind != kKindHeadset) device->SetDeviceTableIndex(h);
    device->SetHasPowerStatus(k.hasPowerStatus);
    if (auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(device.get()))
        mouse->SetMouseIndexParameter(k.mouseIndexParameter);
    device->SetProfileName({});
    device->SetModelName(std::string(k.modelName));
    device->SetIdentity(c);
    device->SetLightingDataIndex(k.lightingDataIndex);
    device->SetConfigurationName(std::string(k.configurationName));

    list->Add(entry.get());
    entry->SetSyncSelected(false);
    entry->SetGroup(QString::fromUtf8(k.optionGroup.data(), static_cast<qsizetype>(k.optionGroup.size())));
    entry->BindPowerPage(QString::fromLatin1(ctl::kPowerPages), powerIndex);
    entry->SetKind(kind, subKind);
    // The entry starts hidden; AttachConfiguration or a link answer shows it.
    entry->SetVisible(false);
    entry->SetModelName(QString::fromUtf8(k.modelName.data(), static_cast<qsizetype>(k.modelName.size())));
    entry->LinkDevice(device.get());
    // The entry is linked to the device and is also its events sink; the destructor undoes both,
    // sink first.
    device->SetEventsSink(entry.get());
    if (window) {
        window->AttachControls(power.get());
        window->AttachControls(entry.get());
    }

    // The widgets were handed to the window above; from here on they are only watched through
    // QPointer.
    m->power = power.release();
    m->entry = entry.release();
    m->device = std::move(device);
    m->lighting = std::make_unique<DeviceLightingTarget>(*m->device);
    if (setup_.deviceAdded) setup_.deviceAdded(*m->lighting);
    // The reference stays valid after push_back moves the unique_ptr, because the Managed object
    // itself does not move.
    Managed& made = *m;
    devices_.push_back(std::move(m));
    if (buildPage) BuildPage(made);
    list->UpdatePlaceholder();
    return true;
}

// The page is the costly part of a device (a control tree of hundreds of widgets and the profile
// list read from disk), so a device made before it was ever plugged in gets it on its first arrival.
bool ConnectionManager::BuildPage(Managed& m) {
    // A page is built at most once per device.
    if (m.page) return true;
    CWindowBase* window = setup_.window;
    auto* pages =
        window ? window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages)) : nullptr;
    // There is no page without the pages stack, or when the entry is gone.
    if (!pages || !m.entry) return false;
    std::unique_ptr<CDevicePageUI> page(CDevicePageUI::FromLayout(m.pageFile, nullptr, setup_.hook));
    if (!page) {
        qCWarning(lcApp) << "the page" << m.pageFile << "cannot be built; the device has no page";
        return false;
    }
    // The device gets its binding to the page and initialises from it before the page joins the
    // stack.
    m.device->SetPageBinding(page->MakeBinding());
    m.device->InitPage();
    const int pageIndex = pages->addWidget(page.get());
    m.entry->BindPage(QString::fromLatin1(ctl::kDevicePages), pageIndex);
    m.entry->SetPreviewControl(page->SelectPanel());
    window->AttachControls(page.get());
    // The stack now holds the page; m.page reads null if the page is deleted elsewhere.
    m.page = page.release();
    return true;
}

void ConnectionManager::BuildPages() {
    // Each device gets its page; devices that already have one return at once.
    for (const auto& m : devices_)
        BuildPage(*m);
}

} // namespace talonyx
