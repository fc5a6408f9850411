/*
 * Links a lighting-block device's command channel to its profile document and its lighting state.
 * Reads fill info_ and block_. TakeBlock decodes a block into the light state and, when a document
 * is loaded, into the document. ApplyLighting pushes the document's lighting, per-LED records and
 * sequence into the engine. RefreshPage reloads the effect lists and shows them on the page.
 * Blocks are translated to and from effect numbers with effectCodes_, as ReloadDataFiles last
 * loaded it.
 */
#include "devices/lighting_block_device.h"

#include <algorithm>
#include <bit>

#include "devices/effect_code_list.h"
#include "devices/profile_document.h"
#include "platform/folders.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

// Runs `body` between the begin and the end of a configuration transfer; the end goes out whenever
// the begin was taken.
template <class F> int InTransfer(CommandChannel& channel, F&& body) {
    // When Begin fails, neither the body nor End runs, and Begin's result is returned.
    if (const int r = channel.Begin(); r != result::kSuccess) return r;
    const int r = body();
    const int end = channel.End();
    // A failing body wins over End. End's result is reported only when the body succeeded.
    return r != result::kSuccess ? r : end;
}

// Index, within the 6-byte power status, of the byte that ReadPowerStatus overwrites with the
// channel's wireless state.
constexpr size_t kWirelessFlagByte = 3;

} // namespace

CTirevaleLightingBlockDevice::CTirevaleLightingBlockDevice(const DeviceTraits& traits,
                                                           std::unique_ptr<CBasicProfiledata> profile,
                                                           HidBackends& backends)
    : CTirevaleUSBDevice(traits, backends), profile_(std::move(profile)) {
    // The profile document is addressed as device 0.
    profile_->SetDeviceIndex(0);
}

std::filesystem::path CTirevaleLightingBlockDevice::DataFolder() const {
    return ModelDataFolder(dataFolder_);
}

std::filesystem::path CTirevaleLightingBlockDevice::DefaultDocument() const {
    return ModelDefaultDocumentIn(*this, DataFolder());
}

void CTirevaleLightingBlockDevice::SetProfilePaths() {
    SetDocumentPaths(*profile_, *this, DefaultDocument(), effectCodes_.size());
}

void CTirevaleLightingBlockDevice::ReloadDataFiles() {
    auto [codes, names] = ReadEffectLists(*this, DataFolder());
    effectCodes_ = std::move(codes);
    effectNames_ = std::move(names);
}

LightInfo CTirevaleLightingBlockDevice::CurrentLight() const {
    // The light state is kept as raw bytes, so LightInfo and LightStateBytes must have the same
    // size for bit_cast to compile.
    return std::bit_cast<LightInfo>(LightState());
}

void CTirevaleLightingBlockDevice::StoreLight(const LightInfo& light) {
    SetLightState(std::bit_cast<LightStateBytes>(light));
}

int CTirevaleLightingBlockDevice::ReadDeviceState() {
    CommandChannel& channel = Channel();
    int r = result::kSuccess;
    if (channel.IsOpen()) {
        std::array<uint8_t, CommandChannel::kInformationBlockSize> info{};
        r = InTransfer(channel, [&] { return channel.ReadInformationBlock(info); });
        // info_ is replaced only by a complete, successful read, so a failed read keeps the
        // previous block. The profile and page below are refreshed either way.
        if (r == result::kSuccess) info_ = info;
    }
    LoadProfile();
    RefreshPage();
    return r;
}

int CTirevaleLightingBlockDevice::LoadProfile() {
    // Returns 0 when no document could be loaded, leaving the lighting state as it was.
    if (!LoadProfileDocument(*this, *profile_)) return 0;
    ApplyLighting();
    return 1;
}

int CTirevaleLightingBlockDevice::ApplyLighting() {
    // Without a loaded object document, nothing changes and 0 is returned.
    if (!DocumentLoaded()) return 0;
    StoreLight(profile_->GetLightInfo());
    std::vector<lighting::LedRecord> records;
    for (const LightListEntry& entry : profile_->GetLightList())
        records.push_back(std::bit_cast<lighting::LedRecord>(entry));
    Engine().SetLedRecords(std::move(records));
    std::vector<lighting::SequenceRecord> steps;
    for (const EffectStep& step : profile_->GetCustomEffect())
        steps.push_back(std::bit_cast<lighting::SequenceRecord>(step));
    Engine().SetSequence(std::move(steps));
    // Signalled once, after the light, the LED records and the sequence are all set.
    LightStateChanged();
    return 1;
}

void CTirevaleLightingBlockDevice::RefreshPage() {
    ReloadDataFiles();
    // The effect lists are reloaded even when no page is bound.
    if (!PageBinding()) return;
    PageBinding()->ShowLighting(Kind(), effectNames_, CurrentLight());
    PageBinding()->Refresh();
}

void CTirevaleLightingBlockDevice::RestoreDefaults() {
    if (!LoadDefaultDocument(*this, *profile_, DefaultDocument())) return;
    ApplyLighting();
    // The document is saved only after its lighting has been applied.
    profile_->Save();
    RefreshPage();
}

void CTirevaleLightingBlockDevice::SaveProfile() {
    SaveProfileDocument(*profile_, CurrentLight());
}

void CTirevaleLightingBlockDevice::TakeBlock(const LightingBlock& block) {
    // The block is decoded with the current light as its base.
    const LightInfo light = DecodeLightingBlock(block, CurrentLight(), effectCodes_);
    StoreLight(light);
    // The lighting state always takes the block; the document does so only when loaded.
    if (DocumentLoaded()) {
        profile_->SetLightInfo(light);
        profile_->Save();
    }
}

int CTirevaleLightingBlockDevice::ReadSettings() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) {
        // With the channel closed, the block kept from the last successful read is replayed. It is
        // all zeros before any read.
        TakeBlock(block_);
        RefreshPage();
        return result::kNoReply;
    }
    uint8_t active = 0;
    // The byte at address 0 holds the active profile's index.
    if (const int r = channel.ReadMemory(std::span(&active, 1), 0); r != result::kSuccess) return r;
    std::array<uint8_t, kLightingBlockReadSize> raw{};
    // For example, active profile 2 reads at 2 × kLightingBlockReadStride, truncated to 16 bits.
    const auto address = static_cast<uint16_t>(active * kLightingBlockReadStride);
    if (const int r = channel.ReadMemory(raw, address); r != result::kSuccess) return r;
    // Only the first block_.size() bytes of the read are kept.
    std::copy_n(raw.begin(), block_.size(), block_.begin());
    // The first byte is replaced with the active profile index read above.
    block_[0] = active;
    TakeBlock(block_);
    RefreshPage();
    return result::kSuccess;
}

int CTirevaleLightingBlockDevice::WriteSettings(int profile, int /*firstByte*/, int /*flag*/, int /*width*/,
                                                int /*height*/) {
    // Refuses negative profiles and profiles whose block would end past 0xFFFF, so the 16-bit
    // address computed below cannot wrap.
    if (profile < 0 || profile * kLightingBlockWriteStride + block_.size() > 0xFFFF) return 0;
    // Encoded from the block of the last read, with the current light merged in.
    const LightingBlock block = EncodeLightingBlock(block_, CurrentLight(), effectCodes_);
    CommandChannel& channel = Channel();
    const auto address = static_cast<uint16_t>(profile * kLightingBlockWriteStride);
    if (!channel.IsOpen()) return 1;
    InTransfer(channel, [&] { return channel.WriteMemory(block, address); });
    return 1;
}

int CTirevaleLightingBlockDevice::ReadPowerStatus() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    PowerStatus status{};
    if (const int r = channel.ReadStatusBlock(status, 0); r != result::kSuccess) return r;
    // Whatever the device reported in byte 3, the channel's own wireless state replaces it.
    status[kWirelessFlagByte] = channel.Wireless() ? 1 : 0;
    // power_ is set only on success, so LastPowerStatus keeps the previous reading after a
    // failure.
    power_ = status;
    return result::kSuccess;
}

} // namespace talonyx
