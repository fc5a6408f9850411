#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/lighting_block.h"
#include "devices/usb_device.h"
#include "profiles/basic_profile_data.h"

namespace talonyx {

// What the mouse pad and the headset share: the 21-byte lighting settings block, the power status,
// the profile document with the lighting keys, and the lighting thread with their effect numbering
// (0 wave, 1 spectrum, 2 breathing, 3 static, 4 blink, 6 and 7 running lights, 8 off).
class CTirevaleLightingBlockDevice : public CTirevaleUSBDevice {
public:
    static constexpr size_t kPowerStatusSize = 6;
    using PowerStatus = std::array<uint8_t, kPowerStatusSize>;

    // Where the model's default document and the effect list are read from: the program's DefaultData
    // folder unless set.
    void SetDefaultDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    // If the channel is open: begin, the information block, end; then the profile and the page.
    int ReadDeviceState() override;
    // The active profile's block into the lighting state and the profile document (saved). With the
    // channel closed the block kept from the last read is taken again.
    int ReadSettings() override;
    // The 6-byte status (battery, charging state, -, wireless flag set by us, -, phone type).
    int ReadPowerStatus() override;
    int LoadProfile() override;
    // The profile's lighting, per-LED effects and sequence become the lighting state.
    int ApplyLighting() override;
    void RefreshPage() override;
    void RestoreDefaults() override;
    // Block `profile` from the lighting state, written at profile × 64; 1 when it went out.
    int WriteSettings(int profile, int firstByte, int flag, int width, int height) override;
    void ReloadDataFiles() override;
    void SetProfilePaths() override;
    std::filesystem::path GetProfilePath() const override { return ProfileDocumentPath(); }
    // The lighting state goes into the profile document, which is written.
    void SaveProfile() override;
    std::filesystem::path ModelDefaultDocument() const override { return DefaultDocument(); }

    CBasicProfiledata& Profile() { return *profile_; }
    const std::vector<uint8_t>& EffectCodes() const { return effectCodes_; }
    LightingBlock LastBlock() const { return block_; }
    const std::optional<PowerStatus>& LastPowerStatus() const { return power_; }
    const std::array<uint8_t, CommandChannel::kInformationBlockSize>& Information() const { return info_; }

protected:
    CTirevaleLightingBlockDevice(const DeviceTraits& traits, std::unique_ptr<CBasicProfiledata> profile,
                                 HidBackends& backends);

private:
    std::filesystem::path DataFolder() const;
    std::filesystem::path DefaultDocument() const;
    bool DocumentLoaded() const { return profile_->CurrentDocument().isObject(); }
    LightInfo CurrentLight() const;
    void StoreLight(const LightInfo& light);
    void TakeBlock(const LightingBlock& block);

    std::unique_ptr<CBasicProfiledata> profile_;
    std::filesystem::path dataFolder_;
    std::vector<uint8_t> effectCodes_;
    std::vector<EffectEntry> effectNames_;
    LightingBlock block_{};
    std::optional<PowerStatus> power_;
    std::array<uint8_t, CommandChannel::kInformationBlockSize> info_{};
};

} // namespace talonyx
