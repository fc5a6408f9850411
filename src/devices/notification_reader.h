#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/command_channel.h"
#include "hid/hid_interface.h"

namespace talonyx {

// The notification code a device sent: the first usage of the first input item of an unpacked report.
// None when the report carries no usage (a release, another report id, a value item).
std::optional<uint16_t> NotificationCode(const std::vector<HidDataItem>& items);

// Listens to the notifications a device sends by itself, on the transports of its notification channel:
// one reader thread for the cable, one for the receiver. The cable's interface is opened under the
// channel's I/O lock, the receiver's under its auxiliary lock.
//
// A reader waits without time-out; stopping closes its transport from the stopping thread, which wakes
// the read, then joins. A read that fails (device gone, transport closed) ends the reader. Start and
// Stop may be called from any thread except a reader thread, that is never from the handler.
class NotificationReader {
public:
    enum class Link { Cable, Receiver };
    using Handler = std::function<void(Link link, uint16_t code)>;

    // `handler` runs on the reader threads, once per code, told which link it came by.
    NotificationReader(CommandChannel& channel, Handler handler);
    ~NotificationReader();
    NotificationReader(const NotificationReader&) = delete;
    NotificationReader& operator=(const NotificationReader&) = delete;

    // Stops the reader of `link`, opens `path` on its transport and starts reading. False when the
    // interface cannot be opened or delivers no input reports; the link is then closed.
    bool Start(Link link, std::string_view path);
    // Closes the transport and joins the reader; nothing when the link is not open.
    void Stop(Link link);
    void StopAll();
    // True from a successful Start until Stop, even when the reader ended because the device vanished.
    bool IsOpen(Link link) const;

private:
    struct Lane {
        HidInterface& transport;
        std::mutex& openLock;
        std::jthread thread;
        bool open = false;
    };

    Lane& LaneOf(Link link) { return link == Link::Cable ? cable_ : receiver_; }
    const Lane& LaneOf(Link link) const { return link == Link::Cable ? cable_ : receiver_; }
    void StopLane(Lane& lane);
    void Read(std::stop_token stop, Link link, HidInterface& transport, std::vector<HidDataItem> items,
              size_t length);

    Handler handler_;
    mutable std::mutex control_; // serialises Start and Stop
    Lane cable_;
    Lane receiver_;
};

} // namespace talonyx
