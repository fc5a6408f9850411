#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "emulator/command_frame.h"
#include "emulator/firmware_model.h"

namespace talonyx::emu {

// The program running inside one emulated device: its memory and the device side of every command.
// It knows nothing of USB; a wired connection and a receiver can drive the same firmware (a wireless
// keyboard with its cable plugged in). Thread-safe.
class Firmware {
public:
    explicit Firmware(FirmwareModel model);

    std::string_view KindName() const { return kindName_; }
    size_t LedCount() const { return ledCount_; }

    // Answers one command report that arrived over a link carrying at most `maxData` data bytes per
    // report. Malformed requests get the device's error answer (status 0xFF); nothing is changed then.
    CommandReport Handle(const CommandReport& request, size_t maxData);
    // The headset's lighting output report (report id 0xFF, target, register, 0, LED values). False
    // when the device ignores the report.
    bool HandleLightingReport(std::span<const uint8_t> report);

    // Inspection, and changes made on the device itself (a profile key, a battery running down).
    std::vector<uint8_t> Read(Region region) const;
    bool Write(Region region, size_t offset, std::span<const uint8_t> bytes);
    std::vector<uint8_t> Memory() const { return Read(Region::Memory); }
    std::vector<uint8_t> KeyTable() const { return Read(Region::KeyTable); }
    std::vector<uint8_t> LedTable() const { return Read(Region::LedTable); }
    void SetActiveProfile(uint8_t profile);
    void SetBattery(uint8_t percent, uint8_t chargingState);

    // The last complete lighting frames the host sent, oldest first, and how many arrived in all.
    std::vector<std::vector<uint8_t>> LightingFrames() const;
    size_t LightingFrameCount() const;
    bool HostLighting() const;

    struct Transfers {
        size_t begun = 0;
        size_t committed = 0;
        bool open = false; // begun and not yet ended
    };
    Transfers TransferState() const;

    static constexpr size_t kKeptFrames = 32;

private:
    std::vector<uint8_t>& At(Region region) { return regions_[static_cast<size_t>(region)]; }
    bool RunControl(uint8_t command, CommandReport& reply);
    void KeepFrame(std::vector<uint8_t> frame);

    const std::string_view kindName_;
    const size_t ledCount_;
    const size_t frameBytes_;

    mutable std::mutex mutex_;
    std::array<std::vector<uint8_t>, kRegionCount> regions_;
    std::deque<std::vector<uint8_t>> frames_;
    size_t frameCount_ = 0;
    bool hostLighting_ = false;
    Transfers transfers_;
    std::array<std::array<std::array<uint8_t, 7>, 6>, 2> lightingRegisters_{}; // target, register, LED
};

} // namespace talonyx::emu
