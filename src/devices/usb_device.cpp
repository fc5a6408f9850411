/*
 * Implements the shared base of the program's USB devices: document paths from the model, profile
 * and configuration names, the binding of page buttons to key and LED numbers, notification
 * handling and software lighting. The notification readers built in the constructor call
 * HandleNotification on their own threads, which passes codes to the device classes' hooks and
 * asks the events sink for a reread. A LightingThread runs LightingStep, which advances the
 * engine, publishes its frame into the atomic frame_ and hands it to DeliverFrame to be sent and
 * previewed. The engine is made on first use and dropped when the LED count or the kind changes.
 */
#include "devices/usb_device.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "devices/lighting_registry.h"
#include "devices/trace.h"
#include "platform/folders.h"

namespace talonyx {
namespace {

constexpr std::string_view kTraceCategory = "talonyx.devices";
// Codes from here to traits_.lastRereadCode make the device read its settings again.
constexpr uint16_t kFirstRereadCode = 0x0401;
constexpr uint16_t kLastCommonCode = 0x0402; // codes above it are the device classes' own
constexpr std::string_view kKeyButtonPrefix = "key_";
constexpr std::string_view kLedButtonPrefix = "light_";
constexpr size_t kMaxNumberDigits = 9; // keeps the number inside an int

// N of "<prefix>N"; none unless all that follows the prefix is decimal digits.
std::optional<int> NumberAfter(std::string_view text, std::string_view prefix) {
    // For example "key_17" with prefix "key_" gives 17, while "key_1a" and "key_" give none.
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = text.substr(prefix.size());
    if (digits.empty() || digits.size() > kMaxNumberDigits) return std::nullopt;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A name that makes one file in its folder: names come from documents the user can edit.
bool SafeFileStem(std::string_view name) {
    // Rejects the names that would leave the folder or be cut short: one containing '/' or NUL,
    // and "." or "..".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int ClampCount(int count, int limit) {
    return std::clamp(count, 0, limit);
}

uint8_t Scaled(uint32_t component, uint32_t level) {
    // Scales one 8-bit component by a level of 0 to 255; 200 at level 128 gives 100, and 255 at
    // level 255 gives 254.
    return static_cast<uint8_t>((component & 0xFF) * level >> 8);
}

} // namespace

FunctionTabPages FunctionTabPagesFor(int type, int kind) {
    // Types 3 and 8 pick function page 1 and type 5 page 2; type 4 picks page 3 only for a
    // keyboard or mouse. Otherwise it is function page 0 with a key function page: 1 for types 2
    // and 6, 2 for types 4 and 7, and 0 for the rest.
    if (type == 3 || type == 8) return {1, std::nullopt};
    if (type == 5) return {2, std::nullopt};
    if (type == 4 && (kind == kKindKeyboard || kind == kKindMouse)) return {3, std::nullopt};
    const int keyPage = (type == 2 || type == 6) ? 1 : (type == 4 || type == 7) ? 2 : 0;
    return {0, keyPage};
}

CTirevaleUSBDevice::CTirevaleUSBDevice(HidBackends& backends)
    : CTirevaleUSBDevice(DeviceTraits{}, backends) {}

CTirevaleUSBDevice::CTirevaleUSBDevice(const DeviceTraits& traits, HidBackends& backends)
    : traits_(traits), kind_(traits.kind), channel_(backends), notificationChannel_(backends),
      readers_(notificationChannel_, [this](NotificationReader::Link link, uint16_t code) {
          // Runs on the reader threads; the cable link is passed as fromCable.
          HandleNotification(code, link == NotificationReader::Link::Cable);
      }) {}

CTirevaleUSBDevice::~CTirevaleUSBDevice() {
    // Lighting stops first, then the readers are joined, so no thread of the device is still
    // running once both return.
    StopLighting();
    StopNotificationReaders();
}

void CTirevaleUSBDevice::SetKeyCount(int count) {
    // The count is clamped to 0 to kMaxKeyCount, so -3 gives 0 keys; new slots hold no button.
    keyCount_ = ClampCount(count, kMaxKeyCount);
    keyButtons_.resize(static_cast<size_t>(keyCount_));
}

void CTirevaleUSBDevice::SetLedCount(int count) {
    // The engine and the thread are made for one LED count.
    StopLighting();
    {
        std::lock_guard lock(engineLock_);
        // Dropped under engineLock_ so Engine() on another thread does not see it half-made; the
        // next Engine() call builds one for the new count.
        engine_.reset();
    }
    ledCount_ = ClampCount(count, kMaxLedCount);
    const auto n = static_cast<size_t>(ledCount_);
    // Atomics cannot be moved, so the frame is replaced by a fresh vector of zeroed entries rather
    // than resized.
    frame_ = std::vector<std::atomic<uint32_t>>(n);
    ledButtons_.resize(n);
    std::lock_guard lock(ledListLock_);
    ledEffects_.assign(n, LedEffectRecord{});
}

void CTirevaleUSBDevice::SetIdentity(const InterfaceRecord& record) {
    identity_ = record;
    // A new kind may mean another lighting family, so the engine is dropped unless the lighting
    // thread runs on it; it is rebuilt on next use.
    if (kind_ != record.kind && !LightingRunning()) engine_.reset();
    kind_ = record.kind;
    subKind_ = record.role;
}

void CTirevaleUSBDevice::SetPageBinding(std::unique_ptr<DevicePageBinding> binding) {
    page_ = std::move(binding);
}

void CTirevaleUSBDevice::SetEventsSink(DeviceEventsSink* sink) {
    std::lock_guard lock(sinkLock_);
    sink_ = sink;
}

std::filesystem::path CTirevaleUSBDevice::DefaultDocumentPath() const {
    // An unusable model name gives an empty path, which callers take as no default document.
    if (!SafeFileStem(modelName_)) return {};
    return DefaultDataFolder() / (modelName_ + ".Json");
}

std::filesystem::path CTirevaleUSBDevice::UserFolderPath() const {
    if (!SafeFileStem(modelName_)) return {};
    return UserFolder(modelName_);
}

std::filesystem::path CTirevaleUSBDevice::ProfileDocumentPath() const {
    if (!SafeFileStem(profileName_)) return {};
    const auto folder = UserFolderPath();
    // Both the profile name and the model folder must be usable; otherwise the path is empty.
    return folder.empty() ? folder : folder / (profileName_ + ".Json");
}

std::filesystem::path CTirevaleUSBDevice::ConfigurationDocumentPath() const {
    if (!SafeFileStem(configurationName_)) return {};
    const auto folder = UserFolderPath();
    return folder.empty() ? folder : folder / (configurationName_ + ".config");
}

void CTirevaleUSBDevice::InitPage() {
    // Without a page description there are no keys or LEDs, so both counts go to 0.
    if (pageDescriptionPath_.empty()) {
        SetKeyCount(0);
        SetLedCount(0);
        return;
    }
    // Bindings are cleared first so buttons of an earlier page do not stay bound.
    std::fill(keyButtons_.begin(), keyButtons_.end(), std::nullopt);
    std::fill(ledButtons_.begin(), ledButtons_.end(), std::nullopt);
    if (page_) {
        const auto buttons = page_->SelectPanelButtons();
        for (size_t b = 0; b < buttons.size(); ++b) {
            // Key numbers come from a button's name, LED numbers from its user data; "key_5" binds
            // key 5 only when there are more than 5 keys. A later button with the same number
            // replaces the earlier one.
            if (const auto key = NumberAfter(buttons[b].name, kKeyButtonPrefix); key && *key < keyCount_)
                keyButtons_[static_cast<size_t>(*key)] = b;
            if (const auto led = NumberAfter(buttons[b].userData, kLedButtonPrefix); led && *led < ledCount_)
                ledButtons_[static_cast<size_t>(*led)] = b;
        }
        for (const auto& button : ledButtons_)
            if (button) page_->ShowButtonColour(*button, kWhite, 255);
        const std::string selected = page_->SetUpProfiles(kind_, UserFolderPath(), ModelDefaultDocument());
        // The page may choose a profile; an empty choice keeps the current name.
        if (!selected.empty()) SetProfileName(selected);
    }
    SetUpPage();
}

// The colour frame goes to the device as 3 bytes per LED, each component scaled by the LED's level.
// LEDs from 170 on have no place in the frame: the frame buffer ends there, whatever LED count the
// device was given.
int CTirevaleUSBDevice::SendLightingFrame() {
    // With software lighting off nothing is sent and the call counts as success.
    if (!softwareLighting_) return result::kSuccess;
    std::array<uint8_t, kFrameBufferSize> buffer{};
    const size_t count = std::min(frame_.size(), kFrameLedLimit);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t entry = frame_[i].load(std::memory_order_relaxed);
        // The low three bytes of an entry go out in order, each scaled by the top byte; for
        // example 0x80FF0000 sends 0, 0, 127.
        const uint32_t level = entry >> 24;
        buffer[3 * i] = Scaled(entry, level);
        buffer[3 * i + 1] = Scaled(entry >> 8, level);
        buffer[3 * i + 2] = Scaled(entry >> 16, level);
    }
    const size_t bytes = std::min(count, kFrameLedLimit) * 3;
    return channel_.WriteLightingFrame(std::span<const uint8_t>(buffer.data(), bytes));
}

void CTirevaleUSBDevice::ShowFrameOnPage() {
    if (!softwareLighting_ || !page_) return;
    for (size_t i = 0; i < frame_.size() && i < ledButtons_.size(); ++i) {
        // Only LEDs with a bound and visible button are drawn, with the colour and level split
        // from the packed entry.
        if (!ledButtons_[i] || !page_->ButtonVisible(*ledButtons_[i])) continue;
        const uint32_t entry = frame_[i].load(std::memory_order_relaxed);
        page_->ShowButtonColour(*ledButtons_[i], entry & 0xFFFFFF, static_cast<uint8_t>(entry >> 24));
    }
}

void CTirevaleUSBDevice::SetLedColour(int index, uint32_t packed) {
    // Out-of-range indexes are ignored; relaxed order is used because each entry is read and
    // written on its own.
    if (index < 0 || static_cast<size_t>(index) >= frame_.size()) return;
    frame_[static_cast<size_t>(index)].store(packed, std::memory_order_relaxed);
}

uint32_t CTirevaleUSBDevice::GetLedColour(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= frame_.size()) return 0;
    return frame_[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void CTirevaleUSBDevice::ShowFunctionTab(int type) {
    functionTab_ = type;
    if (!page_) return;
    const FunctionTabPages pages = FunctionTabPagesFor(type, kind_);
    // A tab layout is switched only when FunctionTabPagesFor gives it a page.
    if (pages.functionPage) page_->SelectTabPage(kFunctionTabLayout, *pages.functionPage);
    if (pages.keyFunctionPage) page_->SelectTabPage(kKeyFunctionTabLayout, *pages.keyFunctionPage);
}

void CTirevaleUSBDevice::SetLightState(int a, int b, int c, int d) {
    // Each int is split low byte first, so a fills bytes 0 to 3, b bytes 4 to 7 and so on;
    // GetLightState joins them back the same way.
    const std::array<uint32_t, 4> words{static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                                        static_cast<uint32_t>(c), static_cast<uint32_t>(d)};
    LightStateBytes bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    SetLightState(bytes);
}

void CTirevaleUSBDevice::SetLightState(const LightStateBytes& bytes) {
    lightState_ = bytes;
    // Byte 0 is the effect; exchange both stores it and tells whether it changed, so the effect
    // listener runs only for a new effect.
    const bool effectChanged = currentEffect_.exchange(lightState_[0]) != lightState_[0];
    // The bytes are reinterpreted as a LightInfo, which bit_cast allows only when both have the
    // same size.
    Engine().SetState(std::bit_cast<LightInfo>(lightState_));
    LightStateChanged();
    if (!effectChanged) return;
    // The listener runs under its lock, so it must not call SetEffectListener itself.
    std::lock_guard lock(effectListenerLock_);
    if (effectListener_) effectListener_();
}

void CTirevaleUSBDevice::SetEffectListener(std::function<void()> listener) {
    std::lock_guard lock(effectListenerLock_);
    effectListener_ = std::move(listener);
}

std::array<int, 4> CTirevaleUSBDevice::GetLightState() const {
    std::array<uint32_t, 4> words{};
    for (size_t i = 0; i < lightState_.size(); ++i)
        words[i / 4] |= uint32_t{lightState_[i]} << (8 * (i % 4));
    return {static_cast<int>(words[0]), static_cast<int>(words[1]), static_cast<int>(words[2]),
            static_cast<int>(words[3])};
}

int CTirevaleUSBDevice::SetSoftwareLighting(bool on) {
    softwareLighting_ = on;
    // Makes the next step send a frame even if no entry changed.
    resendFrame_ = true;
    UpdateLightingActivity();
    // Only kSoftwareLightingKind is told to turn host lighting on; for other kinds the result is
    // success.
    if (on && kind_ == kSoftwareLightingKind) return channel_.HostLightingOn();
    return result::kSuccess;
}

std::optional<NotificationReader::Link> CTirevaleUSBDevice::LinkOfKind(int kind) const {
    // Kind 0 never maps to a link, even when a trait holds 0.
    if (kind == 0) return std::nullopt;
    if (kind == traits_.wiredNotificationKind) return NotificationReader::Link::Cable;
    if (kind == traits_.wirelessNotificationKind) return NotificationReader::Link::Receiver;
    return std::nullopt;
}

bool CTirevaleUSBDevice::AttachNotificationInterface(std::string_view path, int kind) {
    const auto link = LinkOfKind(kind);
    // A kind that maps to no link gives false without touching the readers.
    return link && readers_.Start(*link, path);
}

void CTirevaleUSBDevice::DetachNotificationInterface(int kind) {
    if (const auto link = LinkOfKind(kind)) readers_.Stop(*link);
}

bool CTirevaleUSBDevice::HasNotificationInterface(int kind) const {
    const auto link = LinkOfKind(kind);
    return link && readers_.IsOpen(*link);
}

void CTirevaleUSBDevice::StopNotificationReaders() {
    readers_.StopAll();
}

void CTirevaleUSBDevice::HandleNotification(uint16_t code, bool fromCable) {
    // A device class may take the code first; then nothing else happens.
    if (OnLinkNotification(code, fromCable)) return;
    // With lastRereadCode 0x0403, codes 0x0401 to 0x0403 ask for a reread; the sink is called
    // under sinkLock_ so SetEventsSink cannot swap it during the call.
    if (code >= kFirstRereadCode && code <= traits_.lastRereadCode) {
        if (TraceEnabled()) {
            char text[64];
            std::snprintf(text, sizeof text, "notification 0x%04x: read the settings again", code);
            Trace(kTraceCategory, text);
        }
        OnRereadNotification(code);
        std::lock_guard lock(sinkLock_);
        if (sink_) sink_->RequestReread(traits_.rereadDelay);
        return;
    }
    // Codes up to kLastCommonCode that are not rereads are dropped; higher ones go to the profile
    // hook.
    if (code > kLastCommonCode) OnProfileNotification(code);
}

void CTirevaleUSBDevice::RequestPageRefresh() {
    std::lock_guard lock(sinkLock_);
    if (sink_) sink_->RequestRefresh();
}

std::optional<size_t> CTirevaleUSBDevice::KeyButton(int key) const {
    if (key < 0 || static_cast<size_t>(key) >= keyButtons_.size()) return std::nullopt;
    return keyButtons_[static_cast<size_t>(key)];
}

// --- software lighting ------------------------------------------------------------------------------

lighting::Family CTirevaleUSBDevice::LightingFamily() const {
    // Receiver kinds share the family of the device they serve; every other kind is a pad or a
    // headset.
    if (kind_ == kKindKeyboard || kind_ == kKindKeyboardReceiver) return lighting::Family::Keyboard;
    if (kind_ == kKindMouse || kind_ == kKindMouseReceiver) return lighting::Family::Mouse;
    return lighting::Family::PadOrHeadset;
}

lighting::LightingEngine& CTirevaleUSBDevice::Engine() {
    // A notification reader may hand the engine a click while the UI thread makes it.
    std::lock_guard lock(engineLock_);
    // Built once for the current frame size and seeded with the stored light state, so a state set
    // before the engine existed still applies.
    if (!engine_) {
        engine_ = std::make_unique<lighting::LightingEngine>(LightingFamily(), frame_.size());
        engine_->SetState(std::bit_cast<LightInfo>(lightState_));
    }
    return *engine_;
}

void CTirevaleUSBDevice::StartLighting() {
    if (LightingRunning()) return;
    // Makes the engine exist before the thread's step uses engine_ without the lock.
    Engine();
    resendFrame_ = true;
    auto thread = std::make_unique<lighting::LightingThread>(
        lighting::TickLength(engine_->GetFamily()),
        [this](uint32_t ticks, bool changed) { return LightingStep(ticks, changed); });
    // Started before it is stored under threadLock_, so Wake and StopLighting only find a running
    // thread.
    thread->Start();
    {
        std::lock_guard lock(threadLock_);
        lightingThread_ = std::move(thread);
    }
    UpdateLightingActivity();
    LightingRegistry::Instance().Add(this);
}

void CTirevaleUSBDevice::StopLighting() {
    // The thread is moved out under the lock and stopped outside it, so KeyEvent and WakeLighting
    // do not wait on the stop.
    LightingRegistry::Instance().Remove(this);
    std::unique_ptr<lighting::LightingThread> thread;
    {
        std::lock_guard lock(threadLock_);
        thread = std::move(lightingThread_);
    }
    if (thread) thread->Stop();
}

void CTirevaleUSBDevice::SetPreviewWanted(bool on) {
    previewWanted_ = on;
    UpdateLightingActivity();
}

void CTirevaleUSBDevice::UpdateLightingActivity() {
    // The thread is active while a preview is wanted or the host drives the LEDs.
    if (lightingThread_) lightingThread_->SetActive(previewWanted_ || HostDrivesLeds());
}

void CTirevaleUSBDevice::LightStateChanged() {
    resendFrame_ = true;
    UpdateLightingActivity();
    if (lightingThread_) lightingThread_->Wake();
}

void CTirevaleUSBDevice::SetFrameListener(std::function<void()> listener) {
    std::lock_guard lock(frameListenerLock_);
    frameListener_ = std::move(listener);
}

void CTirevaleUSBDevice::KeyEvent(int position, int kind) {
    // The engine takes the key first, then the thread is woken to run a step for it.
    Engine().KeyEvent(position, kind);
    std::lock_guard lock(threadLock_);
    if (lightingThread_) lightingThread_->Wake();
}

void CTirevaleUSBDevice::WakeLighting() {
    std::lock_guard lock(threadLock_);
    if (lightingThread_) lightingThread_->Wake();
}

bool CTirevaleUSBDevice::PublishFrame(std::span<const uint32_t> frame) {
    bool changed = false;
    for (size_t i = 0; i < frame.size() && i < frame_.size(); ++i)
        if (frame_[i].exchange(frame[i], std::memory_order_relaxed) != frame[i]) changed = true;
    return changed;
}

// A frame the device has not had yet (the first one, one after host lighting came back, one whose send
// failed) goes out even when no entry changed.
bool CTirevaleUSBDevice::DeliverFrame(bool changed) {
    // exchange clears the pending flag as it reads it, so a request set by another thread after
    // this point is kept for the next frame.
    const bool due = resendFrame_.exchange(false) || changed;
    if (!due) return true;
    bool sent = true;
    // A frame is sent only while the host drives the LEDs; otherwise it counts as delivered.
    if (HostDrivesLeds()) {
        std::lock_guard lock(sendLock_);
        sent = SendLightingFrame() == result::kSuccess;
    }
    // A failed send is tried again at the next step even if the frame is unchanged.
    if (!sent) resendFrame_ = true;
    // Nobody looks at the page: the UI thread is not woken for a frame it would not show.
    if (!previewWanted_) return sent;
    std::lock_guard lock(frameListenerLock_);
    if (frameListener_) frameListener_();
    return sent;
}

// The lighting thread: while the channel is closed or synchronised lighting owns the frame it changes
// nothing; otherwise it runs the steps that fell due, publishes the frame and sends it when it changed.
// It asks to run again at the effect's next step; a static effect waits until something changes.
uint32_t CTirevaleUSBDevice::LightingStep(uint32_t ticks, bool /*changed*/) {
    if (!channel_.IsOpen() || channel_.ExternalColour()) return 0;
    engine_->Advance(ticks);
    const bool sent = DeliverFrame(PublishFrame(engine_->Frame()));
    const uint32_t next = engine_->Animated() ? engine_->TicksToNextStep() : 0;
    if (sent) return next;
    const auto tick = lighting::TickLength(engine_->GetFamily());
    // After a failed send the wait is at least the backoff counted in ticks; with a 500 ms backoff
    // and 20 ms ticks that is 25 ticks, even for a static effect.
    const auto backoff = static_cast<uint32_t>(kFailedFrameBackoff / tick);
    return next ? std::max(next, backoff) : backoff;
}

void CTirevaleUSBDevice::ShowExternalEntry(uint32_t entry) {
    // Fills every LED with one entry and delivers it like an engine frame, so it is sent and
    // previewed by the same rules.
    std::vector<uint32_t> frame(frame_.size(), entry);
    DeliverFrame(PublishFrame(frame));
}

} // namespace talonyx
