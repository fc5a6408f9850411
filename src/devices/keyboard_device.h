#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/keyboard_maps.h"
#include "devices/keyboard_settings_block.h"
#include "devices/keyboard_status.h"
#include "devices/macro_image.h"
#include "devices/usb_device.h"
#include "profiles/keyboard_profile_data.h"

namespace talonyx {

// The keyboard, by cable (interface kind 1) or through its receiver (9). It sends 0x0402 as well as
// 0x0401 when its settings changed, and codes above those when the user switched profile on it.
//
// The page shows key positions ("key_" N, also the LED buttons and the colour frame entries); the
// keyboard numbers its keys and LEDs in its own orders. The position maps, rebuilt from the key table,
// the LED index table and the keys learned before at every full read, translate (MapPositions).
//
// Operations run on the UI thread. The notification hooks run on the reader threads and touch only the
// active profile and the settings block, which are guarded.
class CTirevaleKeyboardDevice : public CTirevaleUSBDevice {
public:
    // The key whose button the key tab greys out: its function cannot be reassigned there.
    static constexpr int kFunctionTabKey = 110;
    static constexpr uint8_t kCustomColourEffect = 20;
    // The effects the program animates itself; the keyboard shows the frames it is sent.
    static constexpr std::array<uint8_t, 2> kHostDrivenEffects{29, 30};
    // Bytes of the information block the keyboard reports its layout in.
    static constexpr size_t kKeyCountByte = 5;
    static constexpr size_t kMacroUnitsByte = 6;
    using InformationBlock = std::array<uint8_t, CommandChannel::kInformationBlockSize>;

    explicit CTirevaleKeyboardDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleKeyboardDevice() override;

    // Where the model's default document and the effect list are read from: the program's DefaultData
    // folder unless set.
    void SetDefaultDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    // --- operations -----------------------------------------------------------------------------
    void ShowFunctionTab(int type) override;
    // The profile's lighting becomes the lighting state.
    int ApplyLighting() override;
    // Places each position's colour at its LED's place in the frame (lighting thread).
    int SendLightingFrame() override;
    // Only the host-driven effects are sent (by cable, after a table read); the others animate on the
    // keyboard and the frame feeds the page alone.
    bool HostDrivesLeds() const override;
    // The first full read: information block, key table and LED index table (position maps), then the
    // profile and the settings block. The first failing result; a failed table read keeps the tables
    // and maps of the last good read.
    int ReadDeviceState() override;
    // The active profile's settings block into the lighting state and the profile document (saved).
    // Nothing changes when it cannot be read: a block that was never read must not reach the profile.
    int ReadSettings() override;
    // The status block into PowerStatus(), for the power widget and the battery level.
    int ReadPowerStatus() override;
    int QueryWirelessLink() override;
    // Loads the current profile's document. 0 when it cannot be loaded (no name, no file, no defaults).
    int LoadProfile() override;
    void RefreshPage() override;
    // Key assignments that play a macro the macro list no longer has get their defaults back (in the
    // document only; it is not saved). Nothing changes while the macro list cannot be read.
    void DropDanglingMacros() override;
    // The model's default document replaces the profile's settings, and the profile is saved.
    void RestoreDefaults() override;
    std::vector<int> CollectUsedMacros() override;
    // Channel results: kSuccess, kNoReply when the channel is closed, kInvalidRequest when the
    // keyboard's key count is unusable or differs from that of the key table last read (a table built
    // on another layout would scramble the keys).
    int WriteKeyTable(int profile, const std::vector<KeyAssignmentRecord>& assignments) override;
    int WriteCurrentKeyTable(int profile) override;
    // The overflow count when the image does not fit, else 0; WriteMacroImageChecked says more.
    int WriteMacroImage(const std::vector<int>& macros) override;
    // The settings block of profile 0 (the only one the program writes; others: kInvalidRequest) from
    // the profile document, with `firstByte` in front; the last three values mean nothing to a keyboard.
    int WriteSettings(int profile, int firstByte, int flag, int width, int height) override;
    void ReloadDataFiles() override;
    void SetProfilePaths() override;
    std::filesystem::path GetProfilePath() const override;
    void SaveProfile() override;
    // Rows outside the key positions are ignored; the page's key editor shows the key's assignment.
    void SelectKey(int row) override;
    void StoreKeyAssignment(const KeyAssignmentRecord& record) override;
    std::filesystem::path ModelDefaultDocument() const override { return DefaultDocument(); }
    // The audio colour settings: kept, given to the sound-driven routines and written into the profile
    // document (not saved).
    void SetColourSelection(int a, int b, int c) override;
    // Band values for the sound-driven effect (any thread); the count is not used.
    void FeedAudioSpectrum(std::span<const int32_t> values, int count) override;
    // The external colour of effect 30 (any thread).
    void FeedAudioLevels(std::span<const int32_t> values, int count) override;

    // --- the keyboard's own ---------------------------------------------------------------------
    MacroImageWriteResult WriteMacroImageChecked(const std::vector<int>& macros);
    // While the custom colour effect runs, LED `led` takes the current colour.
    void SetCustomKeyColour(int led);
    // Stores the frame's colours as custom colour group `group` of the profile (saved), then sends
    // them to the keyboard.
    int StoreCustomColours(int group);
    // Sends the profile's colours of `group` to the keyboard (by cable; nothing through the receiver).
    int WriteCustomColours(int group);
    // Every LED's custom colour becomes `colour` (red | green << 8 | blue << 16): stored as group
    // `group` of the profile (saved), shown by the custom colour effect and sent.
    int FillCustomColours(uint32_t colour, int group);

    // --- state ----------------------------------------------------------------------------------
    CKeyboardProfiledata& Profile() { return profile_; }
    const std::vector<KeyAssignmentRecord>& Assignments() const { return assignments_; }
    const PositionMaps& Maps() const { return maps_; }
    // The key table and LED index table of the last good read (K × 3 and K bytes).
    std::vector<uint8_t> KeyTable() const;
    std::vector<uint8_t> LedTable() const;
    size_t DeviceKeyCount() const { return tableKeys_; }
    InformationBlock Information() const { return info_; }
    uint8_t ActiveProfile() const;
    // The last block read, byte 0 being the active profile.
    SettingsBlock LastSettingsBlock() const;
    const KeyboardSystemSettings& SystemSettings() const { return system_; }
    const std::optional<KeyboardPowerStatus>& PowerStatus() const { return powerStatus_; }
    const std::vector<uint8_t>& EffectCodes() const { return effectCodes_; }
    std::optional<KeyAssignmentRecord> SelectedAssignment() const;

protected:
    // Binds the page's key editor.
    void SetUpPage() override;
    void OnProfileNotification(uint16_t code) override;
    void OnRereadNotification(uint16_t code) override;

private:
    std::filesystem::path DataFolder() const;
    std::filesystem::path DefaultDocument() const;
    bool DocumentLoaded() const { return profile_.CurrentDocument().isObject(); }
    // Takes the loaded document's key list, lighting and system values.
    void TakeDocument();
    void StoreLightState(const LightInfo& light);
    LightInfo CurrentLight() const;
    // The number of macros in the macro list; none while the list exists but cannot be read.
    std::optional<size_t> MacroCount() const;
    // The names of the macro list; empty while it cannot be read.
    std::vector<std::string> MacroNames() const;
    int ReadTables();
    // What is known of the keys of a keyboard with `count` keys: this run's, else the user folder's.
    KnownKeys KnownKeysFor(size_t count) const;
    // Keeps `known` for the next read, in this run and (when it differs from `before`, what the read
    // started from) in the user folder.
    void KeepKnownKeys(const KnownKeys& before, const KnownKeys& known);
    void TakeMaps(const PositionMaps& maps);
    // Key buttons of positions without a key of this keyboard are greyed out, and so is the key
    // whose function the key tab cannot change.
    void ShowKeyAvailability();
    int ReadSettingsBlock();
    // Re-reads the information block and checks that its key count is that of the tables read.
    int RefreshInformation();

    CKeyboardProfiledata profile_;
    std::filesystem::path dataFolder_;
    std::vector<uint8_t> effectCodes_;
    std::vector<EffectEntry> effectNames_;
    std::vector<KeyAssignmentRecord> assignments_;
    KeyboardSystemSettings system_;
    InformationBlock info_{};
    std::array<uint8_t, kFrameBufferSize> keyTable_{};
    std::array<uint8_t, kFrameBufferSize> ledTable_{};
    std::atomic<size_t> tableKeys_{0}; // K of the last good table read; 0 before it
    PositionMaps maps_ = EmptyPositionMaps();
    KnownKeys knownKeys_;
    std::optional<KeyboardPowerStatus> powerStatus_;
    std::atomic<bool> profilesChanged_{false}; // 0x0402 came: reload the profiles before reading

    mutable std::mutex stateLock_; // the two below, also set by the profile notification
    uint8_t activeProfile_ = 0;
    SettingsBlock settingsBlock_{};
};

} // namespace talonyx
