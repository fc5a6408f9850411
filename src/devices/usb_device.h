#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/command_channel.h"
#include "devices/device_page_binding.h"
#include "devices/notification_reader.h"
#include "hid/supported_devices.h"
#include "lighting/lighting_engine.h"
#include "lighting/lighting_thread.h"

namespace talonyx {

struct KeyAssignmentRecord; // one row of a key-assignment list, kept by the profile documents

// The 14-byte lighting state: effect index, brightness, speed, variant, colourful flag, red, green,
// blue, three zero bytes, the lighting page's extra mode, the custom colour group, the previous effect.
using LightStateBytes = std::array<uint8_t, 14>;
// One LED's own effect, in the layout of the lighting state.
using LedEffectRecord = std::array<uint8_t, 14>;
// One step of a saved effect sequence.
using SequenceStep = std::array<uint8_t, 24>;

struct EffectSequence {
    std::vector<SequenceStep> steps;
    size_t index = 0; // the step running now
    int count = 0;    // ticks spent in it
};

// The pages of the two function tab layouts a function tab type shows; none leaves a layout as it is.
struct FunctionTabPages {
    std::optional<int> functionPage;    // of "device_function_switch"
    std::optional<int> keyFunctionPage; // of "device_key_function_switch"
    bool operator==(const FunctionTabPages&) const = default;
};
FunctionTabPages FunctionTabPagesFor(int type, int kind);

// What sets one device class apart from the others in the base behaviour.
struct DeviceTraits {
    int kind = 0;
    int wiredNotificationKind = 0;    // interface kind of the cable's notification interface; 0: none
    int wirelessNotificationKind = 0; // of the receiver's; 0: none
    uint16_t lastRereadCode = 0x0401; // notification codes 0x0401..this ask for a re-read
    std::chrono::milliseconds rereadDelay{50};
};

// What every device object offers: its state, the two command channels (commands and lighting frames,
// and the notifications the device sends by itself), the settings page binding, the paths of its files
// and the operations the main window, the device list entry and the pages call. The device classes of
// each kind override the operations their hardware needs; the base forms below are what a device does
// without them.
//
// Threads: the UI thread calls everything unless said otherwise. The lighting thread computes the
// colour frame, publishes it (each entry one atomic word, so a frame may mix two steps of an effect but
// never two halves of one colour) and sends it to the device itself, so at most one frame per device
// is ever in flight and the UI thread never waits for one. The synchronisation thread writes the frame
// while the channel's external colour flag is set. The notification readers call HandleNotification.
class CTirevaleUSBDevice {
public:
    static constexpr uint32_t kWhite = 0xFFFFFF;
    // Bytes of a lighting frame: 3 per LED for at most 170 LEDs; LED 170 has no place in it.
    static constexpr size_t kFrameBufferSize = 512;
    static constexpr size_t kFrameLedLimit = 170;
    // Counts above these come only from corrupt data; they are cut down so the vectors stay small.
    static constexpr int kMaxLedCount = 1024;
    static constexpr int kMaxKeyCount = 1024;
    // After a lighting frame failed, the entry waits this long before it sends the next one.
    static constexpr std::chrono::milliseconds kFailedFrameBackoff{200};
    static constexpr std::chrono::milliseconds kRereadDelay{50};
    static constexpr int kSoftwareLightingKind = kKindKeyboard; // only this kind is told with 0x1C

    explicit CTirevaleUSBDevice(HidBackends& backends = HidBackends::System());
    virtual ~CTirevaleUSBDevice();
    CTirevaleUSBDevice(const CTirevaleUSBDevice&) = delete;
    CTirevaleUSBDevice& operator=(const CTirevaleUSBDevice&) = delete;

    // --- set-up by the main window when it creates the object -----------------------------------
    void SetPageDescriptionPath(std::string path) { pageDescriptionPath_ = std::move(path); }
    const std::string& PageDescriptionPath() const { return pageDescriptionPath_; }
    void SetKeyCount(int count);
    int KeyCount() const { return keyCount_; }
    // Resizes the colour frame and the per-LED records and clears every entry of both.
    void SetLedCount(int count);
    int LedCount() const { return ledCount_; }
    void SetDeviceTableIndex(int index) { deviceTableIndex_ = index; }
    int DeviceTableIndex() const { return deviceTableIndex_; }
    void SetHasPowerStatus(bool on) { hasPowerStatus_ = on; }
    bool HasPowerStatus() const { return hasPowerStatus_; }
    void SetPowerPollingSuspended(bool on) { powerPollingSuspended_ = on; }
    bool PowerPollingSuspended() const { return powerPollingSuspended_; }
    void SetProfileName(std::string name) { profileName_ = std::move(name); }
    const std::string& ProfileName() const { return profileName_; }
    void SetModelName(std::string name) { modelName_ = std::move(name); }
    const std::string& ModelName() const { return modelName_; }
    void SetConfigurationName(std::string name) { configurationName_ = std::move(name); }
    const std::string& ConfigurationName() const { return configurationName_; }
    // The supported-interface row the object stands for; its kind and role become kind and sub-kind.
    void SetIdentity(const InterfaceRecord& record);
    const InterfaceRecord& Identity() const { return identity_; }
    int Kind() const { return kind_; }
    int SubKind() const { return subKind_; }

    // The page part; the device owns it. Null leaves the device without a page.
    void SetPageBinding(std::unique_ptr<DevicePageBinding> binding);
    DevicePageBinding* PageBinding() const { return page_.get(); }
    // Not owned; the owner clears it before the sink goes away (no call is running once this returns).
    void SetEventsSink(DeviceEventsSink* sink);

    CommandChannel& Channel() { return channel_; }
    CommandChannel& NotificationChannel() { return notificationChannel_; }

    // --- files ----------------------------------------------------------------------------------
    // DefaultData/<model>.Json beside the program.
    std::filesystem::path DefaultDocumentPath() const;
    // The default document new profiles of this device start from.
    virtual std::filesystem::path ModelDefaultDocument() const { return DefaultDocumentPath(); }
    // <user data>/TALONYX/<model>, created when missing.
    std::filesystem::path UserFolderPath() const;
    // <profile>.Json and <configuration>.config in the user folder.
    std::filesystem::path ProfileDocumentPath() const;
    std::filesystem::path ConfigurationDocumentPath() const;
    // Each is empty when the name it is built from is empty or would lead out of its folder.

    // --- operations -----------------------------------------------------------------------------
    // Files the page's buttons as key buttons ("key_" N, N below the key count) and LED buttons
    // (user data "light_" N, N below the LED count), shows every LED button white, then runs the
    // class's own page set-up. Without a page description both counts become 0.
    virtual void InitPage();
    virtual int ApplyLighting() { return 0; }
    // Sends the colour frame (see the .cpp); runs on the lighting thread. The result of the frame
    // write, or kSuccess when the software lighting flag is off; after a failure the lighting thread
    // sends again after kFailedFrameBackoff.
    virtual int SendLightingFrame();
    // The page's LED buttons show the colour frame (UI thread); each button repaints only when its
    // colour changed. Nothing while the software lighting flag is off.
    void ShowFrameOnPage();
    // Entry `index` of the colour frame as red | green << 8 | blue << 16 | level << 24. Indexes
    // outside the frame are ignored (read as 0).
    void SetLedColour(int index, uint32_t packed);
    uint32_t GetLedColour(int index) const;
    virtual int ReadDeviceState() { return result::kSuccess; }
    virtual int ReadSettings() { return result::kSuccess; }
    void OnTimer1003() {}
    void OnTimer1004() {}
    virtual int ReadPowerStatus() { return result::kSuccess; }
    virtual int QueryWirelessLink() { return 1; }
    virtual int LoadProfile() { return 0; }
    virtual void RefreshPage() {}
    virtual void DropDanglingMacros() {}
    virtual void RestoreDefaults() {}
    // Indexes into the macro list of the macros the key table uses, in order of first use.
    virtual std::vector<int> CollectUsedMacros() { return {}; }
    virtual int WriteKeyTable(int /*profile*/, const std::vector<KeyAssignmentRecord>& /*assignments*/) {
        return 0;
    }
    virtual int WriteCurrentKeyTable(int /*profile*/) { return 0; }
    virtual int WriteMacroImage(const std::vector<int>& /*macros*/) { return 0; }
    virtual int WriteSettings(int /*profile*/, int /*firstByte*/, int /*flag*/, int /*width*/,
                              int /*height*/) {
        return 0;
    }
    virtual void ReloadDataFiles() {}
    void SetThirdIndexMap(std::map<int, int> map) { thirdIndexMap_ = std::move(map); }
    const std::map<int, int>& ThirdIndexMap() const { return thirdIndexMap_; }
    // Remembers `type` and selects the pages FunctionTabPagesFor gives on the page.
    virtual void ShowFunctionTab(int type);
    int GetFunctionTab() const { return functionTab_; }
    virtual void SetProfilePaths() {}
    virtual std::filesystem::path GetProfilePath() const { return {}; }
    virtual void SaveProfile() {}
    void SetLightingDataIndex(int index) { lightingDataIndex_ = index; }
    int GetLightingDataIndex() const { return lightingDataIndex_; }
    // Bytes 0-3, 4-7, 8-11 from the first three ints and 12-13 from the low half of the fourth, each
    // int low byte first.
    void SetLightState(int a, int b, int c, int d);
    void SetLightState(const LightStateBytes& bytes);
    std::array<int, 4> GetLightState() const;
    const LightStateBytes& LightState() const { return lightState_; }
    // Byte 0 of the lighting state, readable from any thread.
    uint8_t CurrentEffect() const { return currentEffect_.load(std::memory_order_relaxed); }
    virtual void SetColourSelection(int a, int b, int c) { colourSelection_ = {a, b, c}; }
    virtual std::array<int, 3> GetColourSelection(bool /*takeButton*/) { return colourSelection_; }
    virtual void SelectKey(int row) { selectedKey_ = row; }
    // The key editor's new assignment for the key selected last: into the key list and the profile
    // document (not saved, not sent).
    virtual void StoreKeyAssignment(const KeyAssignmentRecord& /*record*/) {}
    int SelectedKey() const { return selectedKey_; }
    virtual void FeedAudioSpectrum(std::span<const int32_t> /*values*/, int /*count*/) {}
    virtual void FeedAudioLevels(std::span<const int32_t> /*values*/, int /*count*/) {}

    // On: frames are sent again, and a keyboard is told to show what the program sends (0x1C; its
    // result is returned). Off: frames stop; the device goes back to its own effects.
    int SetSoftwareLighting(bool on);
    bool SoftwareLighting() const { return softwareLighting_; }
    // While set, the device list entry repaints its preview after each frame.
    void SetPreviewFlag(bool on) { preview_ = on; }
    bool PreviewFlag() const { return preview_; }

    // --- software lighting ----------------------------------------------------------------------
    // Starts the lighting thread (after the first read); it computes frames only while somebody needs
    // them: the page is shown, or the program drives the device's LEDs.
    void StartLighting();
    // Ends the lighting thread; bounded (the thread only ever waits on its condition variable).
    // A class whose overrides the thread calls stops it in its own destructor.
    void StopLighting();
    bool LightingRunning() const { return lightingThread_ && lightingThread_->Running(); }
    // The device's lighting engine, made for its kind and LED count on first use.
    lighting::LightingEngine& Engine();
    // The page is on screen (its window shown and the page selected).
    void SetPreviewWanted(bool on);
    bool PreviewWanted() const { return previewWanted_; }
    // Called on the lighting or synchronisation thread whenever the published frame changed while the
    // preview is wanted; the listener hands the work to the UI thread and returns at once. Empty to
    // stop.
    void SetFrameListener(std::function<void()> listener);
    // Whether the program drives the device's LEDs with frames now (base: the software lighting flag).
    virtual bool HostDrivesLeds() const { return SoftwareLighting(); }
    // Synchronised lighting: every LED takes `entry` (synchronisation thread, while the channel's
    // external colour flag is set); the frame is published and sent like the lighting thread's.
    void ShowExternalEntry(uint32_t entry);
    // A key went down (1) or up (2) at page position `position` (the reactive effects). Any thread.
    void KeyEvent(int position, int kind);
    // Something the engine was handed needs a step soon. Any thread.
    void WakeLighting();
    // Called (on the thread that set the state) whenever the effect index changed. Empty to stop.
    void SetEffectListener(std::function<void()> listener);
    // The lighting family of this device's kind.
    lighting::Family LightingFamily() const;

    // --- notifications --------------------------------------------------------------------------
    // Opens the notification interface `path` of interface kind `kind` (the class's cable or receiver
    // kind) and reads it on a thread of its own. False for a kind this class does not listen to or an
    // interface that cannot be opened.
    bool AttachNotificationInterface(std::string_view path, int kind);
    void DetachNotificationInterface(int kind);
    bool HasNotificationInterface(int kind) const;
    // Stops both readers; bounded, because stopping wakes a waiting read. Called by the destructor;
    // a class that overrides a notification hook calls it in its own destructor.
    void StopNotificationReaders();
    // One code a device sent (reader thread), by cable or through the receiver: a re-read request, or
    // a profile notification.
    void HandleNotification(uint16_t code, bool fromCable = true);

    // --- state for the device classes and the lighting code --------------------------------------
    const std::vector<std::optional<size_t>>& KeyButtons() const { return keyButtons_; }
    const std::vector<std::optional<size_t>>& LedButtons() const { return ledButtons_; }
    std::map<int, int>& KeyTableIndexMap() { return keyTableIndexMap_; }
    std::map<int, int>& LedIndexMap() { return ledIndexMap_; }
    // Run `f` on the per-LED records (or the effect sequence) under their lock.
    template <class F> decltype(auto) WithLedEffects(F&& f) {
        std::lock_guard lock(ledListLock_);
        return f(ledEffects_);
    }
    template <class F> decltype(auto) WithEffectSequence(F&& f) {
        std::lock_guard lock(sequenceLock_);
        return f(sequence_);
    }

protected:
    explicit CTirevaleUSBDevice(const DeviceTraits& traits, HidBackends& backends = HidBackends::System());

    // The class's own page set-up, run at the end of InitPage.
    virtual void SetUpPage() {}
    // Any notification code first, with the link it came by (reader thread); true when the class took
    // it and nothing else is to be done with it.
    virtual bool OnLinkNotification(uint16_t /*code*/, bool /*fromCable*/) { return false; }
    // A notification code above the re-read codes (reader thread).
    virtual void OnProfileNotification(uint16_t /*code*/) {}
    // A re-read code, before the entry is asked to read again (reader thread).
    virtual void OnRereadNotification(uint16_t /*code*/) {}
    // Asks the device list entry to show the device's state again (any thread).
    void RequestPageRefresh();
    // Recomputes whether the lighting thread has anyone to compute frames for.
    void UpdateLightingActivity();
    // The lighting state changed in a way that may change HostDrivesLeds: the thread follows.
    void LightStateChanged();
    // The button of key `key`, if the page has one.
    std::optional<size_t> KeyButton(int key) const;

private:
    std::optional<NotificationReader::Link> LinkOfKind(int kind) const;
    // One run of the lighting thread: see the .cpp.
    uint32_t LightingStep(uint32_t ticks, bool changed);
    // Stores `frame` as the colour frame; true when an entry changed.
    bool PublishFrame(std::span<const uint32_t> frame);
    // Sends the published frame when the program drives the LEDs and tells the listener. False when
    // the frame could not be sent (it is sent again later).
    bool DeliverFrame(bool changed);

    const DeviceTraits traits_;
    int kind_;
    int subKind_ = 0;
    InterfaceRecord identity_;
    int deviceTableIndex_ = -1;
    int keyCount_ = 0;
    int ledCount_ = 0;
    std::vector<std::optional<size_t>> keyButtons_;
    std::vector<std::optional<size_t>> ledButtons_;
    std::vector<std::atomic<uint32_t>> frame_;
    std::mutex ledListLock_;
    std::vector<LedEffectRecord> ledEffects_;
    std::mutex sequenceLock_;
    EffectSequence sequence_;
    std::map<int, int> keyTableIndexMap_;
    std::map<int, int> ledIndexMap_;
    std::map<int, int> thirdIndexMap_;
    LightStateBytes lightState_{};
    std::atomic<uint8_t> currentEffect_{0};
    std::mutex effectListenerLock_;
    std::function<void()> effectListener_;
    std::array<int, 3> colourSelection_{};
    std::atomic<bool> softwareLighting_{true};
    std::atomic<bool> preview_{true};
    std::string pageDescriptionPath_;
    std::string profileName_;
    std::string configurationName_;
    std::string modelName_;
    int functionTab_ = 0;
    int lightingDataIndex_ = 0;
    int selectedKey_ = -1;
    bool hasPowerStatus_ = false;
    bool powerPollingSuspended_ = false;

    std::mutex engineLock_; // making the engine; KeyEvent may come from another thread
    std::unique_ptr<lighting::LightingEngine> engine_;
    std::atomic<bool> previewWanted_{false};
    std::mutex frameListenerLock_;
    std::function<void()> frameListener_;
    std::atomic<bool> resendFrame_{false}; // the last frame could not be sent
    std::mutex sendLock_;                  // one frame in flight: the lighting and the synchronisation thread
    std::mutex threadLock_;                // the pointer below, for KeyEvent from other threads
    std::unique_ptr<lighting::LightingThread> lightingThread_;

    std::unique_ptr<DevicePageBinding> page_;
    std::mutex sinkLock_;
    DeviceEventsSink* sink_ = nullptr;

    // Declared last: the readers stop before the channels whose transports they read go away.
    CommandChannel channel_;
    CommandChannel notificationChannel_;
    NotificationReader readers_;
};

} // namespace talonyx
