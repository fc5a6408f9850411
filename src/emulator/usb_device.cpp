/*
 * Implements the host side of an emulated USB device. Open registers one Inbox per handle and
 * returns a Handle, whose reads and writes come back into UsbDevice under one mutex. A command
 * report written to the commands collection goes to HandleCommand, which applies any injected
 * fault and asks the firmware for an answer (a receiver whose link is down answers itself). It
 * then seals the reply and delivers it to every inbox open on that collection, and Read hands out
 * queued reports once their readyAt has passed. Unplug and abort wake waiting readers through each
 * inbox's condition variable, and reports in both directions go into a bounded log.
 */
#include "emulator/usb_device.h"

#include <algorithm>
#include <cstdio>

#include "emulator/firmware_model.h"

namespace talonyx::emu {

using Clock = std::chrono::steady_clock;

// Keeps the device alive through a shared_ptr and is the only owner of its inbox. The device holds
// just a weak_ptr to the inbox, so the inbox drops out of delivery once the handle is gone.
class UsbDevice::Handle final : public HidDevice {
public:
    Handle(std::shared_ptr<UsbDevice> device, std::shared_ptr<Inbox> inbox, HidOpenMode mode)
        : device_(std::move(device)), inbox_(std::move(inbox)), mode_(mode) {}
    // Marks the inbox aborted and empties it under the device lock, so it takes no more reports
    // before its weak pointer expires.
    ~Handle() override { device_->Abort(*inbox_); }

    HidAttributes Attributes() const override {
        const auto& layout = device_->Layout();
        return {layout.vendorId, layout.productId, layout.version};
    }
    const HidCollection& Collection() const override {
        return device_->Layout().collections[inbox_->collection].hid;
    }
    HidIo Read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) override {
        if (!mode_.read) return {HidIo::Failed, 0};
        return device_->Read(*inbox_, buffer, timeout);
    }
    // The timeout is unused: a write completes at once under the lock.
    HidIo Write(std::span<const uint8_t> report, std::chrono::milliseconds) override {
        return device_->Write(*inbox_, mode_, report);
    }
    HidIo SetOutputReport(std::span<const uint8_t> report) override {
        return device_->Write(*inbox_, mode_, report);
    }
    void Abort() override { device_->Abort(*inbox_); }

private:
    std::shared_ptr<UsbDevice> device_;
    std::shared_ptr<Inbox> inbox_;
    HidOpenMode mode_;
};

UsbDevice::UsbDevice(std::string name, EmuKind kind, std::shared_ptr<emu::Firmware> firmware)
    : name_(std::move(name)), kind_(kind), layout_(LayoutOf(kind)), firmware_(std::move(firmware)) {}

// For example, collection {1, 4} gives "emu:<name>?vid_…&pid_…&mi_01&col04", while collection
// number 0 gets no "&col" part. The longest formatted piece is 24 characters, which fits in ids.
std::string UsbDevice::Path(size_t collection) const {
    const auto& c = layout_.collections.at(collection);
    char ids[48];
    std::snprintf(ids, sizeof ids, "?vid_%04X&pid_%04X&mi_%02X", layout_.vendorId, layout_.productId,
                  c.interfaceNumber);
    std::string path = "emu:" + name_ + ids;
    if (c.collectionNumber != 0) {
        std::snprintf(ids, sizeof ids, "&col%02X", c.collectionNumber);
        path += ids;
    }
    return path;
}

// Also cancels a pending LinkDownAfter countdown, so an explicit setting is not overridden later.
void UsbDevice::SetLinkUp(bool up) {
    std::lock_guard lock(mutex_);
    linkUp_ = up;
    linkDownAfter_ = 0;
}

// A count of zero or less leaves the countdown inactive, because HandleCommand only counts down
// while it is above zero.
void UsbDevice::LinkDownAfter(int reports) {
    std::lock_guard lock(mutex_);
    linkDownAfter_ = reports;
}

bool UsbDevice::LinkUp() const {
    std::lock_guard lock(mutex_);
    return linkUp_;
}

// The report is the notification report id followed by the code, low byte first: 0x0123 gives id,
// 0x23, 0x01. The layout is const, so it is searched before the lock is taken.
bool UsbDevice::Notify(uint16_t code) {
    const auto& collections = layout_.collections;
    const auto it = std::ranges::find(collections, CollectionRole::Notifications, &EmuCollection::role);
    if (it == collections.end()) return false;
    std::lock_guard lock(mutex_);
    // A device on a cable ignores linkUp_.
    if (!plugged_ || (IsReceiver(kind_) && !linkUp_)) return false;
    Deliver(static_cast<size_t>(it - collections.begin()),
            {kNotificationReportId, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)},
            Clock::now());
    return true;
}

void UsbDevice::Unplug() {
    std::lock_guard lock(mutex_);
    MarkUnplugged();
}

// Runs its effects only on the first call, so the unplug signal fires once. It wakes readers,
// which then drain their queues and get Failed.
void UsbDevice::MarkUnplugged() {
    if (!plugged_) return;
    plugged_ = false;
    WakeAll();
    if (unplugSignal_) unplugSignal_();
}

bool UsbDevice::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

void UsbDevice::InjectFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    fault_.Set(fault);
}

void UsbDevice::ClearFault() {
    std::lock_guard lock(mutex_);
    fault_.Clear();
}

// A count of zero or less unplugs at once.
void UsbDevice::UnplugAfter(int reports) {
    std::lock_guard lock(mutex_);
    if (reports > 0) {
        fault_.UnplugAfter(reports);
        return;
    }
    MarkUnplugged();
}

void UsbDevice::SetReplyHook(ReplyHook hook) {
    std::lock_guard lock(mutex_);
    replyHook_ = std::move(hook);
}

std::vector<LoggedReport> UsbDevice::ReportsLog() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void UsbDevice::ClearReportsLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

// The inbox is built before the lock is taken. Expired inboxes are pruned on each open, so
// inboxes_ holds only live handles plus those closed since the last open.
std::shared_ptr<HidDevice> UsbDevice::Open(size_t collection, const HidOpenMode& mode) {
    if (collection >= layout_.collections.size()) return nullptr;
    auto inbox = std::make_shared<Inbox>();
    inbox->collection = collection;
    {
        std::lock_guard lock(mutex_);
        if (!plugged_) return nullptr;
        std::erase_if(inboxes_, [](const auto& weak) { return weak.expired(); });
        inboxes_.push_back(inbox);
    }
    // shared_from_this requires the device itself to be owned by a shared_ptr.
    return std::make_shared<Handle>(shared_from_this(), std::move(inbox), mode);
}

// A negative timeout waits forever, and zero polls once. The loop checks again after every wake,
// because a wait can end spuriously or for a report that is not ready yet.
HidIo UsbDevice::Read(Inbox& inbox, std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
    const bool forever = timeout.count() < 0;
    const auto deadline = forever ? Clock::time_point::max() : Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        if (inbox.aborted) return {HidIo::Aborted, 0};
        const auto now = Clock::now();
        // Like hidraw, reports that arrived before the device vanished can still be read.
        if (!inbox.reports.empty() && inbox.reports.front().readyAt <= now) {
            const auto bytes = std::move(inbox.reports.front().bytes);
            inbox.reports.pop_front();
            // A shorter buffer truncates the report, and the count says how much was copied.
            const size_t n = std::min(bytes.size(), buffer.size());
            std::copy_n(bytes.begin(), n, buffer.begin());
            return {HidIo::Ok, n};
        }
        // Checked after the queue, so reports already queued stay readable after an unplug.
        if (!plugged_) return {HidIo::Failed, 0};
        if (now >= deadline) return {HidIo::TimedOut, 0};
        // Only the front report is examined, so a report queued behind a delayed one also waits
        // until the delayed one's readyAt.
        const auto wake =
            inbox.reports.empty() ? deadline : std::min(deadline, inbox.reports.front().readyAt);
        if (wake == Clock::time_point::max())
            inbox.arrived.wait(lock);
        else
            inbox.arrived.wait_until(lock, wake);
    }
}

// The checks run in order: Aborted first, then Failed for an unplugged device, a handle without
// write mode, an empty report or one longer than the collection's output. Anything that passes
// these is logged before it is dispatched, so a report rejected for its id still appears in the
// log.
HidIo UsbDevice::Write(Inbox& inbox, const HidOpenMode& mode, std::span<const uint8_t> report) {
    std::lock_guard lock(mutex_);
    if (inbox.aborted) return {HidIo::Aborted, 0};
    if (!plugged_ || !mode.write || report.empty()) return {HidIo::Failed, 0};
    const auto& collection = layout_.collections[inbox.collection];
    if (report.size() > collection.hid.output.byteLength) return {HidIo::Failed, 0};
    Log(LoggedReport::Out, inbox.collection, report);

    // An Inert collection accepts and discards any report, while a Notifications collection
    // rejects every write.
    if (collection.role == CollectionRole::Commands && report[0] == kCommandReportId) {
        HandleCommand(inbox.collection, report);
    } else if (collection.role == CollectionRole::Commands && report[0] == kHeadsetLightingReportId &&
               std::ranges::count(collection.hid.reportIds, kHeadsetLightingReportId) > 0) {
        // The firmware's result is not checked, so a lighting report the firmware ignores still
        // returns Ok.
        firmware_->HandleLightingReport(report);
    } else if (collection.role != CollectionRole::Inert) {
        return {HidIo::Failed, 0}; // a report id the collection does not have
    }
    return {HidIo::Ok, report.size()};
}

// Runs with mutex_ held, because it is called only from Write.
void UsbDevice::HandleCommand(size_t collection, std::span<const uint8_t> report) {
    CommandReport request{};
    std::copy(report.begin(), report.end(), request.begin()); // a short report arrives zero-padded

    // Whether a fault applies is decided from the command byte, request[3].
    const auto fault = fault_.Take(request[3]);
    // Returning here also skips the link and unplug countdowns, so an unanswered report does not
    // count toward them.
    if (fault && fault->kind == FaultKind::NoReply) return;

    CommandReport reply;
    const uint8_t command = request[3];
    if (fault && (fault->kind == FaultKind::StatusFF || fault->kind == FaultKind::StatusFE)) {
        // The error reply echoes the command, byte 4 and the little-endian value in bytes 5 and 6
        // without calling the firmware, so its memory stays unchanged. For example, bytes 0x10 and
        // 0x02 give 0x0210.
        reply = MakeReply(command, request[4], static_cast<uint16_t>(request[5] | request[6] << 8),
                          fault->kind == FaultKind::StatusFF ? kStatusError : kStatusBusy);
    } else if (!IsReceiver(kind_)) {
        reply = firmware_->Handle(request, kMaxCommandData);
    } else if (linkUp_) {
        reply = firmware_->Handle(request, kReceiverMaxData);
    } else {
        reply = MakeReply(kCmdLinkQuery, 0, 0, kStatusOk); // byte 8 stays 0: nobody there
    }
    // The command byte is changed before sealing, so the sealed report covers the wrong echo.
    if (fault && fault->kind == FaultKind::WrongEcho) reply[3] = FaultState::OtherCommand(*fault, command);
    SealCommandReport(reply);

    auto readyAt = Clock::now();
    if (fault && fault->kind == FaultKind::Delay) readyAt += fault->delay;
    // The hook sees the sealed reply. Its answers are delivered unchanged with the same readyAt,
    // and an empty list delivers nothing.
    if (replyHook_) {
        for (const CommandReport& answer : replyHook_(request, reply))
            Deliver(collection, {answer.begin(), answer.end()}, readyAt);
    } else {
        Deliver(collection, {reply.begin(), reply.end()}, readyAt);
    }
    // The countdown runs after delivery, so the last answered report still arrives. For example,
    // with LinkDownAfter(2) the second report is answered and drops the link, and the third gets
    // the receiver's own answer.
    if (linkDownAfter_ > 0 && --linkDownAfter_ == 0) linkUp_ = false;
    // Once the count set by UnplugAfter is used up, the device goes right after the reply is
    // queued.
    if (fault_.CountAnswered()) MarkUnplugged();
}

// Logs the report once, however many handles receive it, and gives each open handle on that
// collection its own copy. A full queue drops its oldest report.
void UsbDevice::Deliver(size_t collection, std::vector<uint8_t> bytes, Clock::time_point readyAt) {
    Log(LoggedReport::In, collection, bytes);
    for (const auto& weak : inboxes_) {
        const auto inbox = weak.lock();
        if (!inbox || inbox->collection != collection || inbox->aborted) continue;
        if (inbox->reports.size() >= kQueueLimit) inbox->reports.pop_front();
        inbox->reports.push_back({readyAt, bytes});
        inbox->arrived.notify_all();
    }
}

void UsbDevice::WakeAll() {
    for (const auto& weak : inboxes_)
        if (const auto inbox = weak.lock()) inbox->arrived.notify_all();
}

// The inbox stays aborted: later reads and writes through it return Aborted, and Deliver skips it.
void UsbDevice::Abort(Inbox& inbox) {
    std::lock_guard lock(mutex_);
    inbox.aborted = true;
    inbox.reports.clear();
    inbox.arrived.notify_all();
}

// Keeps at most kLogLimit entries and drops the oldest first.
void UsbDevice::Log(LoggedReport::Direction direction, size_t collection, std::span<const uint8_t> bytes) {
    if (log_.size() >= kLogLimit) log_.pop_front();
    log_.push_back({direction, collection, {bytes.begin(), bytes.end()}});
}

} // namespace talonyx::emu
