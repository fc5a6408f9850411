#pragma once
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "devices/macro_image.h"
#include "devices/mouse_buttons.h"
#include "devices/mouse_sensitivity.h"
#include "devices/mouse_settings_block.h"
#include "devices/shooting_files.h"
#include "devices/usb_device.h"
#include "profiles/mouse_profile_data.h"

namespace talonyx {

// The mouse, by cable (interface kind 2) or through its receiver (6). Its buttons carry the standard
// functions in an order of its own (the button map finds them); a profile's key list says what each
// standard function becomes. Each onboard profile has a settings block with the lighting, the report
// rate and five sensitivity stages.
//
// Operations run on the UI thread. The notification hooks run on the reader threads: they touch only
// the notified profile and stage, which are guarded, and hand a click to the lighting engine.
class CTirevaleMouseDevice : public CTirevaleUSBDevice {
public:
    using InformationBlock = std::array<uint8_t, CommandChannel::kInformationBlockSize>;
    static constexpr size_t kButtonCountByte = 5;
    static constexpr size_t kMacroUnitsByte = 6;

    explicit CTirevaleMouseDevice(HidBackends& backends = HidBackends::System());
    ~CTirevaleMouseDevice() override;

    // The mouse parameter of the device-kind table, handed over when the object is created.
    void SetMouseIndexParameter(int value) { mouseIndexParameter_ = value; }
    int MouseIndexParameter() const { return mouseIndexParameter_; }
    // Where the model's default document and the effect list are read from: the program's DefaultData
    // folder unless set.
    void SetDefaultDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    // --- operations -----------------------------------------------------------------------------
    // Information block, button table and button map, then the profile and the settings block. The
    // first failing result; a failed read keeps what the last good one gave. Through the receiver a
    // mouse out of reach gives kLinkLost and nothing is read.
    int ReadDeviceState() override;
    // The active profile's settings block into the lighting state and the profile document (saved):
    // its lighting and its active stage. Nothing changes when it cannot be read.
    int ReadSettings() override;
    int QueryWirelessLink() override;
    int LoadProfile() override;
    int ApplyLighting() override;
    void RefreshPage() override;
    void DropDanglingMacros() override;
    // The model's default document replaces the profile's settings, and the profile is saved.
    void RestoreDefaults() override;
    std::vector<int> CollectUsedMacros() override;
    // kInvalidRequest before the first button table read, for another profile than 0 (the only one the
    // mouse takes), or when the mouse now reports another button count.
    int WriteKeyTable(int profile, const std::vector<KeyAssignmentRecord>& assignments) override;
    int WriteCurrentKeyTable(int profile) override;
    // The overflow count when the image does not fit, else 0; WriteMacroImageChecked says more.
    int WriteMacroImage(const std::vector<int>& macros) override;
    MacroImageWriteResult WriteMacroImageChecked(const std::vector<int>& macros);
    // The settings block of `profile` from the profile document, with `firstByte` and `flag` at bytes 0
    // and 59 and the screen size at 60-63.
    int WriteSettings(int profile, int firstByte, int flag, int width, int height) override;
    void ReloadDataFiles() override;
    void SetProfilePaths() override;
    std::filesystem::path GetProfilePath() const override { return ProfileDocumentPath(); }
    // The lighting state goes into the document with it, and the document is written.
    void SaveProfile() override;
    std::filesystem::path ModelDefaultDocument() const override { return DefaultDocument(); }
    // Rows are standard functions; a function no button carries takes no assignment.
    void SelectKey(int row) override;
    void StoreKeyAssignment(const KeyAssignmentRecord& record) override;

    // --- shooting patterns ----------------------------------------------------------------------
    // The four patterns of the user folder into the mouse (command 0x17, 56-byte chunks also through
    // the receiver). kInvalidRequest when they do not fit the image's 16-bit fields.
    int WriteShootImage();
    // The default pattern of `gun` replaces the user's; false (the user's file unchanged) when the
    // default cannot be read or the file cannot be written.
    bool RestoreShootingPattern(int gun);
    // Every gun whose user file reads as nothing gets its default.
    void EnsureShootingPatterns();
    std::filesystem::path ShootingPatternPath(int gun) const;
    // The shooting files of this mouse's user folder, with the program's default copies.
    ShootingFiles ShootingPatterns() const;

    // --- the page's sensitivity, report rate and system values -----------------------------------
    // Each stores into the profile document (not saved, not written to the mouse).
    void SetStage(size_t stage, const DpiStage& value);
    void SetActiveStage(int stage);
    void SetReportRate(int option);
    void SetSystemSettings(const MouseSystemSettings& system);

    // --- state ----------------------------------------------------------------------------------
    CMouseProfiledata& Profile() { return profile_; }
    const std::vector<KeyAssignmentRecord>& Assignments() const { return assignments_; }
    const InformationBlock& Information() const { return info_; }
    // Empty before the first good read.
    std::vector<uint8_t> ButtonTable() const;
    const MouseButtonMap& ButtonMap() const { return map_; }
    // Unusable (Usable() false) before a read gave a usable one.
    const SensitivityScale& Scale() const { return scale_; }
    const std::vector<DpiStage>& Stages() const { return stages_; }
    int ActiveStage() const { return activeStage_; }
    const MouseSystemSettings& SystemSettings() const { return system_; }
    uint8_t ActiveProfile() const;
    // The last block read, byte 0 being the active profile.
    MouseSettingsBlock LastSettingsBlock() const;
    const std::vector<uint8_t>& EffectCodes() const { return effectCodes_; }
    std::optional<KeyAssignmentRecord> SelectedAssignment() const;

protected:
    void SetUpPage() override;
    void OnProfileNotification(uint16_t code) override;
    bool OnLinkNotification(uint16_t code, bool fromCable) override;

private:
    std::filesystem::path DataFolder() const;
    std::filesystem::path DefaultDocument() const;
    bool DocumentLoaded() const { return profile_.CurrentDocument().isObject(); }
    void TakeDocument();
    LightInfo CurrentLight() const;
    void StoreLightState(const LightInfo& light);
    std::optional<size_t> MacroCount() const;
    std::vector<std::string> MacroNames() const;
    int ReadButtons();
    int ReadSettingsBlock();
    // Re-reads the information block and checks that the button count is that of the table read.
    int RefreshInformation();
    // The stage the mouse reported by itself, into the document (UI thread).
    void TakeNotifiedStage();
    void StoreStages();

    int mouseIndexParameter_ = -1;
    CMouseProfiledata profile_;
    std::filesystem::path dataFolder_;
    std::vector<uint8_t> effectCodes_;
    std::vector<EffectEntry> effectNames_;
    std::vector<KeyAssignmentRecord> assignments_;
    std::vector<DpiStage> stages_;
    int activeStage_ = 0;
    MouseSystemSettings system_;
    InformationBlock info_{};
    std::array<uint8_t, CommandChannel::kMaxTransferLength> buttonTable_{};
    size_t buttons_ = 0; // N of the last good table read; 0 before it
    MouseButtonMap map_ = MapMouseButtons({});
    SensitivityScale scale_;

    mutable std::mutex stateLock_; // the three below, also set by the notification readers
    uint8_t activeProfile_ = 0;
    MouseSettingsBlock settingsBlock_{};
    std::optional<uint8_t> notifiedStage_;
};

} // namespace talonyx
