#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "app/worker_slots.h"
#include "lighting/audio_spectrum.h"
#include "platform/audio_companion.h"

namespace talonyx {

class CTirevaleUSBDevice;

// The audio daemon (worker slot 1): keeps the audio capture companion running, analyses what it
// sends and feeds the first keyboard. The companion captures only while that keyboard shows effect
// 29 or 30; otherwise it waits without using the processor.
class AudioCaptureWorker : public Worker {
public:
    explicit AudioCaptureWorker(AudioCompanion::Options options);
    std::string Name() const override { return "audio daemon"; }
    void Start() override;
    void Stop() override;

    // The keyboard that gets the audio data: the first of the keyboard list. UI thread; device objects
    // live until the connection manager goes, after the workers have stopped.
    void SetTarget(CTirevaleUSBDevice* keyboard);
    CTirevaleUSBDevice* Target();
    // The target's effect may have changed: capture follows (any thread).
    void RefreshCapture();
    bool SendCommand(int command, int value) { return companion_.SendCommand(command, value); }
    bool SendColour(uint8_t red, uint8_t green, uint8_t blue) {
        return companion_.SendColour(red, green, blue);
    }
    AudioCompanion& Companion() { return companion_; }

private:
    // The companion's messages, on its supervising thread.
    void OnMessage(uint32_t kind, std::span<const uint8_t> data);

    std::mutex targetLock_;
    CTirevaleUSBDevice* target_ = nullptr;
    lighting::AudioSpectrum spectrum_;                    // supervising thread only
    std::array<int32_t, lighting::kLevelCount> levels_{}; // supervising thread only
    AudioCompanion companion_;                            // last: its thread uses the above
};

} // namespace talonyx
