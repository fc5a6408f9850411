/*
 * Emulates a device firmware that answers 64-byte command reports against a set of byte regions,
 * and also decodes raw lighting reports into frames. Handle checks the checksum, command and
 * length, then under the mutex either runs a control command or copies bytes between the report
 * and the region that the kCommands table names. Completed lighting frames are kept in a bounded
 * history with a running count, whether they arrive through the command channel or are assembled
 * from twelve register reports. The accessors read and change the same regions under the same
 * mutex.
 */
#include "emulator/firmware.h"

#include <algorithm>
#include <optional>

namespace talonyx::emu {
namespace {

enum class Access : uint8_t { Control, Read, Write };

struct CommandRow {
    uint8_t command;
    Access access;
    Region region;
    bool fullChunks; // the data image always travels in 56-byte chunks, even over the radio
};

// Each command maps to one access kind and one region; Handle ignores the region of a Control row.
constexpr std::array kCommands{
    CommandRow{kCmdBegin, Access::Control, Region::Info, false},
    CommandRow{kCmdEnd, Access::Control, Region::Info, false},
    CommandRow{kCmdReadInfo, Access::Read, Region::Info, false},
    CommandRow{kCmdReadMemory, Access::Read, Region::Memory, false},
    CommandRow{kCmdWriteMemory, Access::Write, Region::Memory, false},
    CommandRow{kCmdReadKeyTable, Access::Read, Region::KeyTable, false},
    CommandRow{kCmdWriteKeyTable, Access::Write, Region::KeyTable, false},
    CommandRow{kCmdWriteCustomColours, Access::Write, Region::CustomColours, false},
    CommandRow{kCmdLightingFrame, Access::Write, Region::LightingFrame, false},
    CommandRow{kCmdWriteMacroImage, Access::Write, Region::MacroImage, false},
    CommandRow{kCmdWriteDataImage, Access::Write, Region::DataImage, true},
    CommandRow{kCmdReadStatus, Access::Read, Region::Status, false},
    CommandRow{kCmdReadLedTable, Access::Read, Region::LedTable, false},
    CommandRow{kCmdHostLighting, Access::Control, Region::Info, false},
    CommandRow{kCmdLinkQuery, Access::Control, Region::Info, false},
};

std::optional<CommandRow> FindCommand(uint8_t command) {
    auto it = std::ranges::find(kCommands, command, &CommandRow::command);
    return it == kCommands.end() ? std::nullopt : std::optional(*it);
}

constexpr uint8_t kLightingReportId = 0xFF;
constexpr std::array<uint8_t, 2> kLightingTargets{0x22, 0x44};
constexpr uint8_t kFirstLightingRegister = 0xAA;
constexpr size_t kLightingReportMin = 11; // id, target, register, 0, seven LED bytes

} // namespace

Firmware::Firmware(FirmwareModel model)
    : kindName_(model.kindName), ledCount_(model.ledCount), frameBytes_(model.frameBytes),
      regions_(std::move(model.regions)) {}

CommandReport Firmware::Handle(const CommandReport& request, size_t maxData) {
    const CommandFields f = ReadCommandFields(request);
    // The reply starts as success with the request's header echoed. fail rebuilds it with status
    // 0xFF and seals it, so an error reply carries nothing from a partly handled request.
    CommandReport reply = MakeReply(f.command, f.length, f.offset, kStatusOk);
    auto fail = [&] {
        reply = MakeReply(f.command, f.length, f.offset, kStatusError);
        SealCommandReport(reply);
        return reply;
    };

    const uint16_t checksum = static_cast<uint16_t>(request[1] | request[2] << 8);
    const auto row = FindCommand(f.command);
    // The checksum sits little-endian in bytes 1 and 2 and is tested first, so a corrupt report
    // fails even for an unknown command.
    if (checksum != CommandChecksum(request) || !row) return fail();
    // Over the radio maxData is 24, so there a 30-byte read fails, while the data image still
    // takes full 56-byte chunks. No length above 56 passes in any case.
    const size_t limit = row->fullChunks ? kMaxCommandData : std::min(maxData, kMaxCommandData);
    if (f.length > limit) return fail();

    std::lock_guard lock(mutex_);
    if (row->access == Access::Control) {
        if (!RunControl(f.command, reply)) return fail();
    } else {
        auto& region = At(row->region);
        // Summed in size_t, so offset 65535 plus length 56 cannot wrap. The whole range must fit:
        // offset 1000 with length 30 on the pad's 1024-byte memory ends at 1030 and fails.
        const size_t end = size_t{f.offset} + f.length;
        if (end > region.size()) return fail();
        const auto first = region.begin() + f.offset;
        if (row->access == Access::Read) {
            std::copy(first, first + f.length, reply.begin() + kCommandDataOffset);
        } else {
            // f.data spans the report's 56 data bytes, and length has already been held to at most
            // 56, so the copy stays within it.
            std::copy_n(f.data.begin(), f.length, first);
            // A frame is complete with the chunk that carries its last byte; later chunks (the host may
            // send more LEDs than the device has) do not complete it again.
            if (row->region == Region::LightingFrame && f.length > 0 && f.offset < frameBytes_ && end >= frameBytes_)
                KeepFrame({region.begin(), region.begin() + static_cast<long>(frameBytes_)});
        }
    }
    SealCommandReport(reply);
    return reply;
}

bool Firmware::RunControl(uint8_t command, CommandReport& reply) {
    switch (command) {
    case kCmdBegin:
        ++transfers_.begun;
        // Begin counts every call and reopens the transfer even if one is already open, so two
        // begins followed by one end count one commit.
        transfers_.open = true;
        return true;
    case kCmdEnd:
        // Ending without a begin is harmless on the device: there is simply nothing to commit.
        if (transfers_.open) ++transfers_.committed;
        transfers_.open = false;
        return true;
    case kCmdHostLighting:
        hostLighting_ = true;
        return true;
    case kCmdLinkQuery:
        reply[kCommandDataOffset] = 0xFF; // reachable
        return true;
    default:
        return false;
    }
}

bool Firmware::HandleLightingReport(std::span<const uint8_t> report) {
    // A report needs id 0xFF, a target of 0x22 or 0x44, and a register from 0xAA to 0xAF, which
    // gives reg 0 to 5; anything else is declined with false.
    if (report.size() < kLightingReportMin || report[0] != kLightingReportId) return false;
    const auto target = std::ranges::find(kLightingTargets, report[1]);
    const int reg = report[2] - kFirstLightingRegister;
    if (target == kLightingTargets.end() || reg < 0 || reg >= 6) return false;

    std::lock_guard lock(mutex_);
    // Bytes 4 to 10 hold the register's seven LED values; target 0x22 uses index 0 and 0x44 uses
    // index 1.
    auto& targetRegisters = lightingRegisters_[static_cast<size_t>(target - kLightingTargets.begin())];
    std::copy_n(report.begin() + 4, 7, targetRegisters[static_cast<size_t>(reg)].begin());
    // The host sends twelve reports per frame and ends with the second target's last blue register.
    if (report[1] != kLightingTargets[1] || reg != 5) return true;

    // Only the first target's registers feed the frame. Registers 0 to 2 give colours 0 to 2 of
    // LEDs 0 to 6, and registers 3 to 5 give those of LEDs 7 to 12; LEDs past 13 stay zero. For
    // example, LED 9 takes bank 3 and slot 2, so its bytes are regs[3][2], regs[4][2] and
    // regs[5][2].
    const auto& regs = lightingRegisters_[0];
    std::vector<uint8_t> frame(frameBytes_, 0);
    for (size_t led = 0; led < ledCount_ && led < 13; ++led) {
        const size_t bank = led < 7 ? 0 : 3;
        const size_t slot = led < 7 ? led : led - 7;
        for (size_t c = 0; c < 3; ++c)
            frame[led * 3 + c] = regs[bank + c][slot];
    }
    // The assembled frame also overwrites the start of the LightingFrame region, so
    // Read(Region::LightingFrame) shows it too.
    std::ranges::copy(frame, At(Region::LightingFrame).begin());
    KeepFrame(std::move(frame));
    return true;
}

// The history keeps at most kKeptFrames frames, dropping the oldest, while frameCount_ counts
// every frame ever kept. Both callers hold mutex_ when they call it.
void Firmware::KeepFrame(std::vector<uint8_t> frame) {
    frames_.push_back(std::move(frame));
    if (frames_.size() > kKeptFrames) frames_.pop_front();
    ++frameCount_;
}

std::vector<uint8_t> Firmware::Read(Region region) const {
    std::lock_guard lock(mutex_);
    return regions_[static_cast<size_t>(region)];
}

bool Firmware::Write(Region region, size_t offset, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    auto& target = At(region);
    // Checked in two steps so that offset plus size cannot overflow; an offset equal to the region
    // size with no bytes succeeds as an empty write.
    if (offset > target.size() || bytes.size() > target.size() - offset) return false;
    std::ranges::copy(bytes, target.begin() + static_cast<long>(offset));
    return true;
}

void Firmware::SetActiveProfile(uint8_t profile) {
    std::lock_guard lock(mutex_);
    // Byte 0 of the settings memory holds the active profile; a model with empty memory ignores
    // the call.
    if (!At(Region::Memory).empty()) At(Region::Memory)[0] = profile;
}

void Firmware::SetBattery(uint8_t percent, uint8_t chargingState) {
    std::lock_guard lock(mutex_);
    auto& status = At(Region::Status);
    // The percentage is written at both byte 0 and byte 4; a status block shorter than five bytes
    // is left unchanged.
    if (status.size() < 5) return;
    status[0] = percent;
    status[1] = chargingState;
    status[4] = percent;
}

std::vector<std::vector<uint8_t>> Firmware::LightingFrames() const {
    std::lock_guard lock(mutex_);
    // Copies the kept frames into a vector under the lock, oldest first.
    return {frames_.begin(), frames_.end()};
}

size_t Firmware::LightingFrameCount() const {
    std::lock_guard lock(mutex_);
    return frameCount_;
}

bool Firmware::HostLighting() const {
    std::lock_guard lock(mutex_);
    return hostLighting_;
}

Firmware::Transfers Firmware::TransferState() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}

} // namespace talonyx::emu
