/*
 * Talks to the keyboard over the command channel. ReadTables reads the information block, key
 * table and LED index table inside one transfer, then maps them to board positions and keeps the
 * learned key positions in the user folder. The maps then place key-table writes, lighting frames
 * and custom colour groups, which produce nothing until a table has been read (tableKeys_ 0). The
 * settings block is found through the active profile byte at memory address 0, decoded into the
 * light and system state, and saved to the document when one is loaded. stateLock_ guards the
 * active profile and cached block, which the notification path updates.
 */
#include "devices/keyboard_device.h"

#include <algorithm>
#include <bit>

#include "devices/in_transfer.h"
#include "devices/keyboard_key_table.h"
#include "devices/keyboard_known_keys.h"
#include "devices/macro_image.h"
#include "devices/macro_image_write.h"
#include "devices/trace.h"

namespace talonyx {
namespace {

// The device's LED index of a position, when it has one that fits a frame.
std::optional<size_t> FrameLed(const PositionMaps& maps, size_t position) {
    // Positions past the board, and LEDs at or past kFrameLedLimit, give none, so only LEDs below
    // that limit are written.
    if (position >= kKeyboardPositions) return std::nullopt;
    const uint8_t led = maps.leds[position];
    if (led >= CTirevaleUSBDevice::kFrameLedLimit) return std::nullopt;
    return led;
}

void PutColour(std::array<uint8_t, CTirevaleUSBDevice::kFrameBufferSize>& buffer, size_t led, uint8_t red,
               uint8_t green, uint8_t blue) {
    // Three bytes per LED, red, green and blue, starting at 3 * led.
    buffer[3 * led] = red;
    buffer[3 * led + 1] = green;
    buffer[3 * led + 2] = blue;
}

// Takes one colour byte times the level, divided by 256; 0xFF at level 0x80 gives 0x7F.
uint8_t Scaled(uint32_t component, uint32_t level) {
    return static_cast<uint8_t>((component & 0xFF) * level >> 8);
}

} // namespace

CTirevaleKeyboardDevice::CTirevaleKeyboardDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindKeyboard, kKindKeyboard, kKindKeyboardReceiver, 0x0402},
                         backends) {
    profile_.SetDeviceIndex(0);
}

// The lighting and notification threads are stopped before the members they use are destroyed.
CTirevaleKeyboardDevice::~CTirevaleKeyboardDevice() {
    StopLighting();
    StopNotificationReaders();
}

void CTirevaleKeyboardDevice::ShowFunctionTab(int type) {
    CTirevaleUSBDevice::ShowFunctionTab(type);
    // Tabs 1 and 2 are the ones whose key buttons depend on the read table.
    if (type == 1 || type == 2) ShowKeyAvailability();
}

void CTirevaleKeyboardDevice::ShowKeyAvailability() {
    DevicePageBinding* page = PageBinding();
    if (!page) return;
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        const auto button = KeyButton(static_cast<int>(j));
        if (!button) continue;
        // Before the first table read nothing is known to be missing.
        bool enabled = tableKeys_ == 0 || maps_.keys[j] != PositionMaps::kNone;
        // On tab 2 the function-tab key's button is always disabled.
        if (j == kFunctionTabKey && GetFunctionTab() == 2) enabled = false;
        page->EnableButton(*button, enabled);
    }
}

// --- tables ----------------------------------------------------------------------------------------

int CTirevaleKeyboardDevice::ReadTables() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    InformationBlock info{};
    std::array<uint8_t, kFrameBufferSize> keys{};
    std::array<uint8_t, kFrameBufferSize> leds{};
    size_t count = 0;
    // The information block is read first because its key count sets the transfer length (3 bytes
    // per key) that the key-table read depends on. info_ is stored even when a later step fails.
    const int r = InTransfer(channel, [&] {
        if (const int read = channel.ReadInformationBlock(info); read != result::kSuccess) return read;
        info_ = info;
        count = info[kKeyCountByte];
        // More keys than positions means the block is not what it should be; a table of that size
        // would not fit the buffers either.
        if (count > kMaxKeyboardKeys || !channel.SetTransferLength(static_cast<uint16_t>(count * 3)))
            return result::kInvalidRequest;
        if (const int read = channel.ReadKeyTable(keys); read != result::kSuccess) return read;
        return channel.ReadLedIndexTable(leds);
    });
    // On any failure the stored tables, count and maps stay as they were.
    if (r != result::kSuccess) return r;
    const KnownKeys known = KnownKeysFor(count);
    // Only the bytes the count covers are mapped, not the whole buffers.
    const auto mapping =
        MapPositions(std::span(keys).first(count * 3), std::span(leds).first(count), count, known);
    if (!mapping) return result::kInvalidRequest;
    // The tables, count, maps and known keys are committed together, only after the mapping
    // succeeded.
    keyTable_ = keys;
    ledTable_ = leds;
    tableKeys_ = count;
    TakeMaps(mapping->maps);
    KeepKnownKeys(known, mapping->known);
    return result::kSuccess;
}

// The cached known keys are reused only when they were learned for the same key count. Otherwise
// they come from the file, or are empty without a user folder.
KnownKeys CTirevaleKeyboardDevice::KnownKeysFor(size_t count) const {
    if (knownKeys_.keyCount == count) return knownKeys_;
    const auto folder = UserFolderPath();
    return folder.empty() ? KnownKeys{} : ReadKnownKeys(folder / kKnownKeysFileName);
}

void CTirevaleKeyboardDevice::KeepKnownKeys(const KnownKeys& before, const KnownKeys& known) {
    const bool learned = known != before;
    knownKeys_ = known;
    const auto folder = UserFolderPath();
    // Without the file the next run would have to guess again; this run goes on with what it knows.
    if (learned && !folder.empty() && !WriteKnownKeys(folder / kKnownKeysFileName, known))
        Trace("keyboard", "the learned key positions could not be saved");
}

// Copies each position's key-table index and LED index into the base class's maps, so both views
// agree.
void CTirevaleKeyboardDevice::TakeMaps(const PositionMaps& maps) {
    maps_ = maps;
    auto& keyMap = KeyTableIndexMap();
    auto& ledMap = LedIndexMap();
    for (size_t j = 0; j < kKeyboardPositions; ++j) {
        keyMap[static_cast<int>(j)] = maps_.keys[j];
        ledMap[static_cast<int>(j)] = maps_.leds[j];
    }
}

// Rereads the information block before a write. A zero count, or a count other than the one the
// maps were built from, fails before anything is written.
int CTirevaleKeyboardDevice::RefreshInformation() {
    InformationBlock info{};
    if (const int r = Channel().ReadInformationBlock(info); r != result::kSuccess) return r;
    info_ = info;
    const size_t count = info[kKeyCountByte];
    if (count == 0 || count != tableKeys_ || !Channel().SetTransferLength(static_cast<uint16_t>(count * 3)))
        return result::kInvalidRequest;
    return result::kSuccess;
}

// The profile and settings are read even when the tables fail, and the tables' error is reported
// first.
int CTirevaleKeyboardDevice::ReadDeviceState() {
    const int tables = ReadTables();
    LoadProfile();
    const int settings = ReadSettingsBlock();
    RefreshPage();
    return tables != result::kSuccess ? tables : settings;
}

std::vector<uint8_t> CTirevaleKeyboardDevice::KeyTable() const {
    // Only the first 3 * tableKeys_ bytes hold the read table, so the vector is empty before the
    // first read.
    return {keyTable_.begin(), keyTable_.begin() + static_cast<std::ptrdiff_t>(tableKeys_ * 3)};
}

std::vector<uint8_t> CTirevaleKeyboardDevice::LedTable() const {
    return {ledTable_.begin(), ledTable_.begin() + static_cast<std::ptrdiff_t>(tableKeys_)};
}

int CTirevaleKeyboardDevice::WriteKeyTable(int profile, const std::vector<KeyAssignmentRecord>& assignments) {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    if (const int r = RefreshInformation(); r != result::kSuccess) return r;
    // Without a known macro count, 0 is passed.
    const auto table = BuildKeyTable(KeyTable(), maps_, assignments, MacroCount().value_or(0));
    return InTransfer(channel, [&] { return channel.WriteKeyTable(table, profile); });
}

int CTirevaleKeyboardDevice::WriteCurrentKeyTable(int profile) {
    return WriteKeyTable(profile, assignments_);
}

// --- macros ----------------------------------------------------------------------------------------

MacroImageWriteResult CTirevaleKeyboardDevice::WriteMacroImageChecked(const std::vector<int>& macros) {
    // An empty list returns a default result without touching the device.
    if (macros.empty()) return {};
    if (!Channel().IsOpen()) return {result::kNoReply};
    return WriteMacroImageFrom(Channel(), info_, UserFolderPath(), macros, kMacroUnitsByte);
}

int CTirevaleKeyboardDevice::WriteMacroImage(const std::vector<int>& macros) {
    // Only the overflow field of the checked result is returned.
    return WriteMacroImageChecked(macros).overflow;
}

// --- settings --------------------------------------------------------------------------------------

int CTirevaleKeyboardDevice::ReadSettingsBlock() {
    CommandChannel& channel = Channel();
    // External colour is switched off even when the channel is closed.
    channel.SetExternalColour(false);
    if (!channel.IsOpen()) return result::kNoReply;
    uint8_t active = 0;
    // Byte 0 of device memory is the active profile, and it chooses the settings block's address;
    // an index without an address fails.
    if (const int r = channel.ReadMemory(std::span(&active, 1), 0); r != result::kSuccess) return r;
    SettingsBlock block{};
    const auto address = SettingsBlockAddress(active);
    if (!address) return result::kInvalidRequest;
    if (const int r = channel.ReadMemory(block, *address); r != result::kSuccess) return r;

    // The current light, system_ and effectCodes_ are the basis the decoder reads against.
    const auto reading = DecodeSettingsBlock(block, active, CurrentLight(), system_, effectCodes_);
    {
        // Locked because OnProfileNotification writes these two fields too.
        std::lock_guard lock(stateLock_);
        activeProfile_ = active;
        settingsBlock_ = reading.block;
    }
    StoreLightState(reading.light);
    system_ = reading.system;
    if (DocumentLoaded()) {
        profile_.SetKeyboardSystem(system_);
        profile_.SetLightInfo(reading.light);
        profile_.Save();
    }
    return result::kSuccess;
}

int CTirevaleKeyboardDevice::ReadSettings() {
    // exchange clears the flag as it reads it, so one reload serves every RereadProfiles
    // notification received before it.
    if (profilesChanged_.exchange(false)) {
        if (PageBinding()) PageBinding()->ReloadProfileList();
        LoadProfile();
    }
    const int r = ReadSettingsBlock();
    RefreshPage();
    return r;
}

int CTirevaleKeyboardDevice::WriteSettings(int profile, int firstByte, int /*flag*/, int /*width*/,
                                           int /*height*/) {
    // Without a document there are no values; zeros would switch the keyboard's lighting off.
    if (!DocumentLoaded()) return result::kInvalidRequest;
    // firstByte becomes the block's first byte, the active profile.
    const SettingsBlock block = EncodeSettingsBlock(profile_.GetLightInfo(), profile_.GetKeyboardSystem(),
                                                    static_cast<uint8_t>(firstByte), effectCodes_);
    // Only block 0 is written, whole: its first byte is the active profile, its last the first byte
    // of block 1. A later block would begin on the custom colour group of the block before it.
    if (profile != 0) return result::kInvalidRequest;
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    return InTransfer(channel, [&] { return channel.WriteMemory(block, 0); });
}

uint8_t CTirevaleKeyboardDevice::ActiveProfile() const {
    std::lock_guard lock(stateLock_);
    return activeProfile_;
}

SettingsBlock CTirevaleKeyboardDevice::LastSettingsBlock() const {
    std::lock_guard lock(stateLock_);
    return settingsBlock_;
}

void CTirevaleKeyboardDevice::StoreLightState(const LightInfo& light) {
    // Copies the light info byte for byte into the base class's light state; CurrentLight reads it
    // back the same way.
    SetLightState(std::bit_cast<LightStateBytes>(light));
}

LightInfo CTirevaleKeyboardDevice::CurrentLight() const {
    return std::bit_cast<LightInfo>(LightState());
}

// --- power and link --------------------------------------------------------------------------------

int CTirevaleKeyboardDevice::QueryWirelessLink() {
    return Channel().IsOpen() && Channel().QueryWirelessLink() ? 1 : 0;
}

int CTirevaleKeyboardDevice::ReadPowerStatus() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    // While polling is suspended, success is reported and powerStatus_ keeps its last value.
    if (PowerPollingSuspended()) return result::kSuccess;
    // By cable the link is always there, and the battery still charges.
    if (!QueryWirelessLink()) return result::kLinkLost;
    KeyboardPowerStatusBlock raw{};
    if (const int r = channel.ReadStatusBlock(raw, 0); r != result::kSuccess) return r;
    powerStatus_ = DecodeKeyboardPowerStatus(raw, channel.Wireless());
    return result::kSuccess;
}

// --- notifications ---------------------------------------------------------------------------------

void CTirevaleKeyboardDevice::OnRereadNotification(uint16_t code) {
    // Kept until a read takes it: a 0x0401 right behind must not cancel the profile reload.
    if (DecodeKeyboardNotification(code).kind == KeyboardNotification::Kind::RereadProfiles)
        profilesChanged_ = true;
}

// Only active-profile changes are taken. The cached block's first byte and notified byte are
// updated so LastSettingsBlock matches without a memory read.
void CTirevaleKeyboardDevice::OnProfileNotification(uint16_t code) {
    if (!Channel().IsOpen()) return;
    const KeyboardNotification note = DecodeKeyboardNotification(code);
    if (note.kind != KeyboardNotification::Kind::ActiveProfileChanged) return;
    {
        std::lock_guard lock(stateLock_);
        activeProfile_ = note.activeProfile;
        settingsBlock_[settings_byte::kFirst] = note.activeProfile;
        if (note.notifiedByte) settingsBlock_[settings_byte::kNotified] = *note.notifiedByte;
    }
    RequestPageRefresh();
}

// --- lighting --------------------------------------------------------------------------------------

bool CTirevaleKeyboardDevice::HostDrivesLeds() const {
    return SoftwareLighting() &&
           std::ranges::find(kHostDrivenEffects, CurrentEffect()) != kHostDrivenEffects.end();
}

int CTirevaleKeyboardDevice::SendLightingFrame() {
    const size_t keys = tableKeys_;
    // Without a read table there is no LED mapping, so nothing is sent.
    if (!HostDrivesLeds() || keys == 0) return result::kSuccess;
    std::array<uint8_t, kFrameBufferSize> buffer{};
    for (size_t i = 0; i < static_cast<size_t>(LedCount()); ++i) {
        const uint32_t entry = GetLedColour(static_cast<int>(i));
        const uint32_t level = entry >> 24;
        // Entries hold red in the low byte, then green and blue, and the level in the top byte;
        // positions without a fitting LED are skipped.
        if (const auto led = FrameLed(maps_, i))
            PutColour(buffer, *led, Scaled(entry, level), Scaled(entry >> 8, level),
                      Scaled(entry >> 16, level));
    }
    // The frame is 3 bytes for each key of the table, whatever the LED count.
    return Channel().WriteLightingFrame(std::span(buffer).first(keys * 3));
}

void CTirevaleKeyboardDevice::SetCustomKeyColour(int led) {
    const LightInfo light = CurrentLight();
    if (light.effect != kCustomColourEffect || led < 0 || led >= LedCount()) return;
    // Only with the custom colour effect: the LED takes the effect's colour at full level 0xFF,
    // and then every LED's colour goes to the engine.
    SetLedColour(led, light.red | light.green << 8 | light.blue << 16 | 0xFFu << 24);
    std::vector<uint32_t> colours(static_cast<size_t>(LedCount()));
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = GetLedColour(static_cast<int>(i));
    Engine().SetCustomColours(std::move(colours));
    LightStateChanged();
}

int CTirevaleKeyboardDevice::StoreCustomColours(int group) {
    if (!DocumentLoaded() || group < 0 || group >= CKeyboardProfiledata::kMaxColourGroups)
        return result::kInvalidRequest;
    std::vector<ColourRGBA> colours;
    // At most kMaxColoursPerGroup colours are stored, with the level byte as alpha.
    const int count = std::min<int>(LedCount(), CKeyboardProfiledata::kMaxColoursPerGroup);
    for (int i = 0; i < count; ++i) {
        const uint32_t entry = GetLedColour(i);
        colours.push_back({static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),
                           static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 24)});
    }
    profile_.SetCustomColours(colours, group);
    profile_.Save();
    return WriteCustomColours(group);
}

int CTirevaleKeyboardDevice::FillCustomColours(uint32_t colour, int group) {
    if (!DocumentLoaded() || group < 0 || group >= CKeyboardProfiledata::kMaxColourGroups)
        return result::kInvalidRequest;
    const ColourRGBA rgba{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16), 0xFF};
    const auto count =
        static_cast<size_t>(std::min<int>(LedCount(), CKeyboardProfiledata::kMaxColoursPerGroup));
    profile_.SetCustomColours(std::vector<ColourRGBA>(count, rgba), group);
    profile_.Save();
    // The engine gets the colour's low 24 bits with full level.
    Engine().SetCustomColours(std::vector<uint32_t>(count, (colour & 0xFFFFFF) | 0xFFu << 24));
    LightStateChanged();
    return WriteCustomColours(group);
}

int CTirevaleKeyboardDevice::WriteCustomColours(int group) {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    // Over the wireless link nothing is sent, and success is reported.
    if (channel.Wireless()) return result::kSuccess;
    // Before the first table read every position is without an LED: the group would go out black.
    if (!DocumentLoaded() || tableKeys_ == 0 || group < 0 || group >= CKeyboardProfiledata::kMaxColourGroups)
        return result::kInvalidRequest;
    const auto colours = profile_.GetCustomColours(group, CKeyboardProfiledata::kMaxColoursPerGroup);
    std::array<uint8_t, kFrameBufferSize> buffer{};
    // Colour i goes to position i's LED, so LEDs of unmapped positions stay black.
    for (size_t i = 0; i < colours.size(); ++i)
        if (const auto led = FrameLed(maps_, i))
            PutColour(buffer, *led, colours[i].red, colours[i].green, colours[i].blue);
    return channel.WriteCustomColours(std::span(buffer).first(tableKeys_ * 3), static_cast<uint8_t>(group));
}

} // namespace talonyx
