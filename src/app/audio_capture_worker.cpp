/*
 * Passes the audio companion's messages to the target keyboard. The constructor gives the
 * companion a callback into OnMessage. Sample messages go through the spectrum analyser and level
 * messages through ReadLevels, and each result is fed to the target under targetLock_. SetTarget
 * and RefreshCapture have the companion capture only while there is a target whose current effect
 * is 29 or 30.
 */
#include "app/audio_capture_worker.h"

#include "devices/usb_device.h"
#include "lighting/audio_capture_messages.h"

namespace talonyx {
namespace {

bool ShowsSound(uint8_t effect) {
    return effect == 29 || effect == 30;
}

} // namespace

AudioCaptureWorker::AudioCaptureWorker(AudioCompanion::Options options)
    : companion_(std::move(options),
                 [this](uint32_t kind, std::span<const uint8_t> data) { OnMessage(kind, data); }) {}

void AudioCaptureWorker::Start() {
    companion_.Start();
}

void AudioCaptureWorker::Stop() {
    companion_.Stop();
}

void AudioCaptureWorker::SetTarget(CTirevaleUSBDevice* keyboard) {
    {
        std::lock_guard lock(targetLock_);
        target_ = keyboard;
    }
    RefreshCapture();
}

CTirevaleUSBDevice* AudioCaptureWorker::Target() {
    std::lock_guard lock(targetLock_);
    return target_;
}

void AudioCaptureWorker::RefreshCapture() {
    std::lock_guard lock(targetLock_);
    // The effect is read under the lock, so the target cannot change between the null check and
    // the read.
    companion_.SetCaptureWanted(target_ && ShowsSound(target_->CurrentEffect()));
}

void AudioCaptureWorker::OnMessage(uint32_t kind, std::span<const uint8_t> data) {
    if (kind == audio::kSamplesKind) {
        const auto bands = spectrum_.Analyse(data);
        // When Analyse gives no result, nothing is fed.
        if (!bands) return;
        // The keyboard takes the bands as the first 25 of 500 values.
        std::array<int32_t, lighting::kSampleCount> values{};
        std::copy(bands->begin(), bands->end(), values.begin());
        std::lock_guard lock(targetLock_);
        // The lock is held during the feed, so SetTarget cannot swap the target in the middle of
        // the call.
        if (target_) target_->FeedAudioSpectrum(values, static_cast<int>(values.size()));
    } else if (kind == audio::kLevelsKind) {
        if (!lighting::ReadLevels(data, levels_)) return;
        std::lock_guard lock(targetLock_);
        if (target_) target_->FeedAudioLevels(levels_, static_cast<int>(levels_.size()));
    }
}

} // namespace talonyx
