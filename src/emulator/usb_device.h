#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "emulator/emu_kind.h"
#include "emulator/fault.h"
#include "emulator/firmware.h"
#include "emulator/usb_layout.h"
#include "hid/hid_backend.h"

namespace talonyx::emu {

struct LoggedReport {
    enum Direction { Out, In } direction = Out; // Out: host to device
    size_t collection = 0;                      // index into the device's collections
    std::vector<uint8_t> bytes;
};

// One emulated USB device as the host sees it: its HID collections, the handles opened on them, and
// the connection to a firmware, either by cable or over the radio of a receiver. Thread-safe.
class UsbDevice : public std::enable_shared_from_this<UsbDevice> {
public:
    UsbDevice(std::string name, EmuKind kind, std::shared_ptr<emu::Firmware> firmware);

    const std::string& Name() const { return name_; }
    EmuKind Kind() const { return kind_; }
    const UsbLayout& Layout() const { return layout_; }
    const std::shared_ptr<emu::Firmware>& Firmware() const { return firmware_; }
    // "emu:<name>?vid_XXXX&pid_XXXX&mi_NN" plus "&colNN" on an interface with several collections.
    std::string Path(size_t collection) const;

    // A receiver reaches its firmware while the link is up; otherwise (device switched off or out of
    // reach) it answers every command itself with 0xAA.
    void SetLinkUp(bool up);
    bool LinkUp() const;
    // A receiver answers `reports` more command reports and loses the link right after the last of
    // them: the device switched off in the middle of a transfer.
    void LinkDownAfter(int reports);

    // Sends `code` as an input report on the consumer-control collection. False when the device has
    // none, is unplugged, or is a receiver whose link is down.
    bool Notify(uint16_t code);

    void Unplug();
    bool Plugged() const;
    // Called (with the device's lock held, so it must not call back) when the device goes, by an
    // unplug or a fault; set once, before the device is shared.
    void SetUnplugSignal(std::function<void()> signal) { unplugSignal_ = std::move(signal); }

    // Fault injection; applies to the following command reports (see fault.h).
    void InjectFault(const Fault& fault);
    void ClearFault();
    // Answers `reports` more command reports and vanishes right after the last of them.
    void UnplugAfter(int reports);
    // Replaces the answer to each command report after the firmware carried it out: the reports the
    // hook returns reach the host in its place, in order (none: no answer). It runs with the device's
    // lock held, so it must not call back into the device. For firmware that answers garbage.
    using ReplyHook =
        std::function<std::vector<CommandReport>(const CommandReport& request, const CommandReport& reply)>;
    void SetReplyHook(ReplyHook hook);

    std::vector<LoggedReport> ReportsLog() const;
    void ClearReportsLog();

    // Opens one collection; null when the device is gone.
    std::shared_ptr<HidDevice> Open(size_t collection, const HidOpenMode& mode);

    static constexpr size_t kQueueLimit = 64; // input reports a handle keeps before dropping the oldest
    static constexpr size_t kLogLimit = 4096;

private:
    class Handle;
    struct Inbox {
        struct Pending {
            std::chrono::steady_clock::time_point readyAt;
            std::vector<uint8_t> bytes;
        };
        size_t collection = 0;
        std::deque<Pending> reports;
        bool aborted = false;
        // Woken for this handle's own reports, its abort and the unplug: never for another handle's.
        std::condition_variable arrived;
    };

    HidIo Read(Inbox& inbox, std::span<uint8_t> buffer, std::chrono::milliseconds timeout);
    HidIo Write(Inbox& inbox, const HidOpenMode& mode, std::span<const uint8_t> report);
    void Abort(Inbox& inbox);

    void HandleCommand(size_t collection, std::span<const uint8_t> report);
    void Deliver(size_t collection, std::vector<uint8_t> bytes,
                 std::chrono::steady_clock::time_point readyAt);
    void Log(LoggedReport::Direction direction, size_t collection, std::span<const uint8_t> bytes);
    void MarkUnplugged(); // with mutex_ held
    void WakeAll();       // with mutex_ held

    const std::string name_;
    const EmuKind kind_;
    const UsbLayout layout_;
    const std::shared_ptr<emu::Firmware> firmware_;

    mutable std::mutex mutex_;
    bool plugged_ = true;
    bool linkUp_ = true;
    int linkDownAfter_ = 0;
    std::vector<std::weak_ptr<Inbox>> inboxes_;
    FaultState fault_;
    std::deque<LoggedReport> log_;
    std::function<void()> unplugSignal_;
    ReplyHook replyHook_;
};

} // namespace talonyx::emu
