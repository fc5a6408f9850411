/*
 * Drives the mouse through its command channel. It reads the button table, the information block
 * and the settings block, and writes the key table, the macro image, the shooting patterns and the
 * settings block, keeping the profile document and the lighting state in step. Most operations
 * first require an open channel and an answering wireless link, returning kNoReply or kLinkLost
 * otherwise. activeProfile_, settingsBlock_ and notifiedStage_ are shared with the notification
 * handlers under stateLock_. A notified stage waits there until TakeNotifiedStage moves it into
 * activeStage_ and the document.
 */
#include "devices/mouse_device.h"

#include <algorithm>
#include <bit>

#include "devices/in_transfer.h"
#include "devices/macro_image_write.h"
#include "devices/shooting_image.h"
#include "devices/trace.h"
#include "profiles/json_file.h"

namespace talonyx {

CTirevaleMouseDevice::CTirevaleMouseDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{kKindMouse, kKindMouse, kKindMouseReceiver, 0x0401}, backends) {
    profile_.SetDeviceIndex(0);
}

CTirevaleMouseDevice::~CTirevaleMouseDevice() {
    // Stops the lighting thread and the notification readers before the members are destroyed.
    StopLighting();
    StopNotificationReaders();
}

// --- buttons ---------------------------------------------------------------------------------------

int CTirevaleMouseDevice::QueryWirelessLink() {
    // 1 only when the channel is open and the link query answers true.
    return Channel().IsOpen() && Channel().QueryWirelessLink() ? 1 : 0;
}

int CTirevaleMouseDevice::ReadButtons() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    // Through the receiver a switched-off mouse is told by the link query before anything else.
    if (!QueryWirelessLink()) return result::kLinkLost;
    InformationBlock info{};
    std::array<uint8_t, CommandChannel::kMaxTransferLength> table{};
    size_t count = 0;
    const int r = InTransfer(channel, [&] {
        if (const int read = channel.ReadInformationBlock(info); read != result::kSuccess) return read;
        // info_ is updated as soon as the block is read, even if a later step in the transfer
        // fails.
        info_ = info;
        // The transfer length is set to count × 3; for example, 12 buttons give 36 bytes.
        count = info[kButtonCountByte];
        // More than 170 buttons do not fit the 512 bytes of a table: the block is not what it should be.
        if (count == 0 || count > kMaxMouseButtons ||
            !channel.SetTransferLength(static_cast<uint16_t>(count * 3)))
            return result::kInvalidRequest;
        return channel.ReadKeyTable(table);
    });
    if (r != result::kSuccess) return r;
    // The table, the count and the map change together, and only after the whole transfer
    // succeeded.
    buttonTable_ = table;
    buttons_ = count;
    map_ = MapMouseButtons(std::span(table).first(count * 3));
    // A block without steps cannot place a stage: the page keeps the scale it had.
    const SensitivityScale scale = SensitivityScaleFrom(info_);
    // The button state above is already updated when the scale is rejected.
    if (!scale.Usable()) return result::kInvalidRequest;
    scale_ = scale;
    return result::kSuccess;
}

int CTirevaleMouseDevice::ReadDeviceState() {
    const int buttons = ReadButtons();
    LoadProfile();
    // After a lost link the settings are not tried. Otherwise they are read even if the buttons
    // failed, and the buttons' failure is the one returned.
    const int settings = buttons == result::kLinkLost ? buttons : ReadSettingsBlock();
    RefreshPage();
    return buttons != result::kSuccess ? buttons : settings;
}

std::vector<uint8_t> CTirevaleMouseDevice::ButtonTable() const {
    // The first buttons_ × 3 bytes; empty before ReadButtons has succeeded.
    return {buttonTable_.begin(), buttonTable_.begin() + static_cast<std::ptrdiff_t>(buttons_ * 3)};
}

int CTirevaleMouseDevice::RefreshInformation() {
    InformationBlock info{};
    if (const int r = Channel().ReadInformationBlock(info); r != result::kSuccess) return r;
    info_ = info;
    const size_t count = info[kButtonCountByte];
    // The count must still equal the one the map was built from, or the table and the map would
    // not describe the same buttons.
    if (count == 0 || count != buttons_ || !Channel().SetTransferLength(static_cast<uint16_t>(count * 3)))
        return result::kInvalidRequest;
    return result::kSuccess;
}

int CTirevaleMouseDevice::WriteKeyTable(int profile, const std::vector<KeyAssignmentRecord>& assignments) {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    if (!QueryWirelessLink()) return result::kLinkLost;
    // The mouse keeps one button table; another profile's would be refused.
    if (profile != 0 || buttons_ == 0) return result::kInvalidRequest;
    // Rereads the block to check the button count and to set the transfer length before the write.
    if (const int r = RefreshInformation(); r != result::kSuccess) return r;
    // An unknown macro count counts as 0.
    const auto table = BuildKeyTable(ButtonTable(), RowsOf(map_), assignments, MacroCount().value_or(0));
    return InTransfer(channel, [&] { return channel.WriteKeyTable(table, profile); });
}

int CTirevaleMouseDevice::WriteCurrentKeyTable(int profile) {
    return WriteKeyTable(profile, assignments_);
}

std::vector<int> CTirevaleMouseDevice::CollectUsedMacros() {
    return UsedMacrosInSlotOrder(RowsOf(map_), assignments_, MacroCount().value_or(0));
}

MacroImageWriteResult CTirevaleMouseDevice::WriteMacroImageChecked(const std::vector<int>& macros) {
    // Without macros nothing is touched, not even the link.
    if (macros.empty()) return {};
    if (!Channel().IsOpen()) return {result::kNoReply};
    if (!QueryWirelessLink()) return {result::kLinkLost};
    return WriteMacroImageFrom(Channel(), info_, UserFolderPath(), macros, kMacroUnitsByte);
}

int CTirevaleMouseDevice::WriteMacroImage(const std::vector<int>& macros) {
    // Only the overflow count is passed on. It is 0 when written, when there was nothing to write,
    // and when a command failed.
    return WriteMacroImageChecked(macros).overflow;
}

// --- shooting patterns -----------------------------------------------------------------------------

int CTirevaleMouseDevice::WriteShootImage() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    if (!QueryWirelessLink()) return result::kLinkLost;
    InformationBlock info{};
    if (const int r = channel.ReadInformationBlock(info); r != result::kSuccess) return r;
    info_ = info;
    std::array<Json::Value, kShootingGuns> patterns;
    // Guns without a pattern path stay null JSON values.
    for (int g = 0; g < kShootingGuns; ++g)
        if (const auto path = ShootingPatternPath(g); !path.empty())
            patterns[static_cast<size_t>(g)] = ReadJsonFile(path);
    const auto image = BuildShootingImage(patterns);
    // Without an image, nothing is sent.
    if (!image) return result::kInvalidRequest;
    return InTransfer(channel, [&] { return channel.WriteFixedChunkImage(*image); });
}

// --- settings --------------------------------------------------------------------------------------

int CTirevaleMouseDevice::ReadSettingsBlock() {
    CommandChannel& channel = Channel();
    if (!channel.IsOpen()) return result::kNoReply;
    if (!QueryWirelessLink()) return result::kLinkLost;
    uint8_t active = 0;
    if (const int r = channel.ReadMemory(std::span(&active, 1), 0); r != result::kSuccess) return r;
    // The settings block's address follows from the active profile; there is none for a profile
    // number it does not place.
    const auto address = MouseSettingsBlockAddress(active);
    if (!address) return result::kInvalidRequest;
    MouseSettingsBlock block{};
    if (const int r = channel.ReadMemory(block, *address); r != result::kSuccess) return r;
    block[mouse_byte::kFirst] = active;

    const MouseSettingsReading reading = DecodeMouseSettingsBlock(block, CurrentLight(), effectCodes_);
    {
        // Profile, block and pending stage change together under the lock that notifications use.
        std::lock_guard lock(stateLock_);
        activeProfile_ = active;
        settingsBlock_ = block;
        notifiedStage_.reset(); // the block is newer
    }
    // The light state, the active stage and the document are updated outside the lock.
    StoreLightState(reading.light);
    activeStage_ = reading.activeStage;
    // The document takes the stage and the light only when loaded.
    if (DocumentLoaded()) {
        profile_.SetActiveStage(activeStage_);
        profile_.SetLightInfo(reading.light);
        profile_.Save();
    }
    return result::kSuccess;
}

int CTirevaleMouseDevice::ReadSettings() {
    const int r = ReadSettingsBlock();
    // The page is refreshed whether or not the read succeeded.
    RefreshPage();
    return r;
}

int CTirevaleMouseDevice::WriteSettings(int profile, int firstByte, int flag, int width, int height) {
    // Without a document there are no values; zeros would switch the mouse's lighting and stages off.
    if (!DocumentLoaded()) return result::kInvalidRequest;
    // A profile without an address is refused before anything is encoded.
    const auto address = MouseSettingsBlockAddress(profile);
    if (!address) return result::kInvalidRequest;
    MouseSettings settings{CurrentLight(),
                           stages_,
                           activeStage_,
                           system_.reportRate,
                           SelectedCorrection(profile_.GetCorrections()),
                           width,
                           height};
    // firstByte and flag are truncated to 8 bits.
    const auto block = EncodeMouseSettingsBlock(settings, static_cast<uint8_t>(firstByte),
                                                static_cast<uint8_t>(flag), effectCodes_);
    CommandChannel& channel = Channel();
    // The block is built before the channel checks, so a closed channel or a lost link returns
    // without sending it.
    if (!channel.IsOpen()) return result::kNoReply;
    if (!QueryWirelessLink()) return result::kLinkLost;
    return InTransfer(channel, [&] { return channel.WriteMemory(block, *address); });
}

uint8_t CTirevaleMouseDevice::ActiveProfile() const {
    std::lock_guard lock(stateLock_);
    return activeProfile_;
}

MouseSettingsBlock CTirevaleMouseDevice::LastSettingsBlock() const {
    std::lock_guard lock(stateLock_);
    return settingsBlock_;
}

void CTirevaleMouseDevice::StoreLightState(const LightInfo& light) {
    SetLightState(std::bit_cast<LightStateBytes>(light));
}

LightInfo CTirevaleMouseDevice::CurrentLight() const {
    return std::bit_cast<LightInfo>(LightState());
}

// --- notifications ---------------------------------------------------------------------------------

bool CTirevaleMouseDevice::OnLinkNotification(uint16_t code, bool fromCable) {
    // Only click notifications are taken; any other kind returns false.
    if (DecodeMouseNotification(code, fromCable).kind != MouseNotification::Kind::Click) return false;
    // The engine takes the click over on its own thread at its next step.
    KeyEvent(0, 1);
    return true;
}

void CTirevaleMouseDevice::OnProfileNotification(uint16_t code) {
    // Ignored while the channel is closed.
    if (!Channel().IsOpen()) return;
    const MouseNotification note = DecodeMouseNotification(code, false);
    using Kind = MouseNotification::Kind;
    if (note.kind != Kind::ProfileChanged && note.kind != Kind::StageChanged) return;
    {
        std::lock_guard lock(stateLock_);
        // The profile byte always follows the notification. The stage follows only for stage
        // changes below kMouseStages.
        activeProfile_ = note.profile;
        settingsBlock_[mouse_byte::kFirst] = note.profile;
        if (note.kind == Kind::StageChanged && note.stage < kMouseStages) {
            notifiedStage_ = note.stage;
            settingsBlock_[mouse_byte::kActiveStage] = note.stage;
        }
    }
    // Only requests a refresh; the page is not redrawn here.
    RequestPageRefresh();
}

void CTirevaleMouseDevice::TakeNotifiedStage() {
    std::optional<uint8_t> stage;
    {
        std::lock_guard lock(stateLock_);
        // Swapping empties the pending stage, so each notified stage is taken once.
        stage.swap(notifiedStage_);
    }
    // Nothing happens when no stage is pending or it equals the active one.
    if (!stage || *stage == activeStage_) return;
    activeStage_ = *stage;
    // The mouse holds it already: the profile follows, so the next write does not undo it.
    if (DocumentLoaded()) {
        profile_.SetActiveStage(activeStage_);
        profile_.Save();
    }
}

} // namespace talonyx
