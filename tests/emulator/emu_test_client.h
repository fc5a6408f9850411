#pragma once
// Shared by the emulator tests: an emulator served through a HidBackends set of its own, and hand-built
// command reports exchanged through HidInterface as the program would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/command_frame.h"
#include "emulator/emulator.h"
#include "hid/hid_interface.h"

namespace talonyx::emu::test {

inline CommandReport Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                             std::span<const uint8_t> data = {}) {
    CommandReport report = MakeReply(command, length, offset, 0);
    std::ranges::copy(data.first(std::min(data.size(), kMaxCommandData)),
                      report.begin() + kCommandDataOffset);
    SealCommandReport(report);
    return report;
}

inline size_t IndexOf(const UsbDevice& device, CollectionRole role) {
    const auto& c = device.Layout().collections;
    return static_cast<size_t>(std::ranges::find(c, role, &EmuCollection::role) - c.begin());
}

class EmuTest : public ::testing::Test {
protected:
    EmuTest() { backends.Add(emulator.Backend()); }

    // Opens a collection of `device` (its configuration collection by default).
    std::unique_ptr<HidInterface> Open(const UsbDevice& device,
                                       CollectionRole role = CollectionRole::Commands) {
        auto hid = std::make_unique<HidInterface>(backends);
        if (!hid->Open(device.Path(IndexOf(device, role)), true, true, true, false)) return nullptr;
        return hid;
    }

    static std::optional<CommandReport> Exchange(HidInterface& hid, const CommandReport& request,
                                                 uint32_t timeoutMs = 1000) {
        size_t n = 0;
        if (!hid.WriteReport(request.data(), request.size(), &n, 1000)) return std::nullopt;
        CommandReport reply{};
        if (!hid.ReadReport(reply.data(), reply.size(), &n, timeoutMs) || n != reply.size())
            return std::nullopt;
        return reply;
    }

    // A chunked transfer as the program makes it; the replies in order, or fewer when one went missing.
    static std::vector<CommandReport> Transfer(HidInterface& hid, uint8_t command, std::vector<uint8_t> data,
                                               size_t total, size_t chunk, uint16_t base = 0) {
        std::vector<CommandReport> replies;
        for (size_t pos = 0; pos < total; pos += chunk) {
            const size_t len = std::min(chunk, total - pos);
            const auto bytes = data.empty() ? std::span<const uint8_t>{} : std::span(data).subspan(pos, len);
            auto reply = Exchange(
                hid, Request(command, static_cast<uint8_t>(len), static_cast<uint16_t>(base + pos), bytes));
            if (!reply) break;
            replies.push_back(*reply);
        }
        return replies;
    }

    // The data of a chunked read, taken from byte 8 of each reply.
    static std::vector<uint8_t> Gather(const std::vector<CommandReport>& replies) {
        std::vector<uint8_t> data;
        for (const auto& r : replies)
            data.insert(data.end(), r.begin() + kCommandDataOffset, r.begin() + kCommandDataOffset + r[4]);
        return data;
    }

    Emulator emulator;
    HidBackends backends;
};

} // namespace talonyx::emu::test
