#include "devices/notification_reader.h"

#include <utility>

namespace talonyx {

std::optional<uint16_t> NotificationCode(const std::vector<HidDataItem>& items) {
    if (items.empty()) return std::nullopt;
    const HidDataItem& first = items.front();
    if (!first.isButtonData || !first.isDataSet || first.usageList.empty() || first.usageList[0] == 0)
        return std::nullopt;
    return first.usageList[0];
}

NotificationReader::NotificationReader(CommandChannel& channel, Handler handler)
    : handler_(std::move(handler)), cable_{channel.WiredTransport(), channel.IoLock(), {}, false},
      receiver_{channel.WirelessTransport(), channel.AuxiliaryLock(), {}, false} {}

NotificationReader::~NotificationReader() {
    StopAll();
}

bool NotificationReader::Start(Link link, std::string_view path) {
    std::lock_guard control(control_);
    Lane& lane = LaneOf(link);
    StopLane(lane);

    std::vector<HidDataItem> items;
    size_t length = 0;
    {
        std::lock_guard open(lane.openLock);
        if (!lane.transport.Open(path, true, false, true, false)) return false;
        items = lane.transport.InputItems();
        length = lane.transport.InputReportLength();
        // Nothing to read from an interface without input reports; keep no handle to it.
        if (length == 0 || items.empty()) {
            lane.transport.Close();
            return false;
        }
    }
    lane.open = true;
    lane.thread = std::jthread([this, link, &transport = lane.transport, items = std::move(items),
                                length](std::stop_token stop) mutable {
        Read(std::move(stop), link, transport, std::move(items), length);
    });
    return true;
}

void NotificationReader::Stop(Link link) {
    std::lock_guard control(control_);
    StopLane(LaneOf(link));
}

void NotificationReader::StopAll() {
    std::lock_guard control(control_);
    StopLane(cable_);
    StopLane(receiver_);
}

bool NotificationReader::IsOpen(Link link) const {
    std::lock_guard control(control_);
    return LaneOf(link).open;
}

void NotificationReader::StopLane(Lane& lane) {
    {
        // Close wakes a read that waits without time-out, so the join below ends promptly.
        std::lock_guard open(lane.openLock);
        lane.transport.Close();
    }
    if (lane.thread.joinable()) {
        lane.thread.request_stop();
        lane.thread.join();
    }
    lane.open = false;
}

void NotificationReader::Read(std::stop_token stop, Link link, HidInterface& transport,
                              std::vector<HidDataItem> items, size_t length) {
    const std::vector<HidDataItem> blank = items;
    std::vector<uint8_t> report(length);
    while (!stop.stop_requested()) {
        size_t got = 0;
        // A failed read means the transport was closed or the device is gone: either way no further
        // report will come, so the reader ends instead of trying again.
        if (!transport.ReadReport(report.data(), report.size(), &got, HidInterface::kInfinite)) return;
        if (stop.stop_requested()) return;
        // Items of another report id keep the usages of an earlier report; start from blank ones.
        items = blank;
        if (!transport.UnpackReport(report.data(), got, HidReportType::Input, items)) continue;
        if (const auto code = NotificationCode(items)) handler_(link, *code);
    }
}

} // namespace talonyx
