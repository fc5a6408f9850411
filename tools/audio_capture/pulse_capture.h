#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

namespace talonyx::audio {

// Captures what the default output plays, from its monitor, on a libpulse main loop (PulseAudio, or
// PipeWire's pulse server). Follows the default output when the user switches it and reconnects,
// with a growing pause, when the sound server is missing or restarts. While not wanted it holds no
// connection and no timer, so the main loop sleeps.
class PulseCapture {
public:
    using BlockHandler = std::function<void(std::span<const float>)>;
    static constexpr uint32_t kRate = 44100;

    PulseCapture(pa_mainloop_api* api, size_t blockSize, BlockHandler onBlock);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    void SetWanted(bool wanted);
    bool Wanted() const { return wanted_; }
    // The monitor captured now; empty when none.
    const std::string& Source() const { return source_; }

private:
    void Connect();
    void Disconnect();
    void ScheduleRetry();
    void QueryDefaultSink();
    void OpenStream(const std::string& source);
    void CloseStream();
    void Read();

    static void OnContextState(pa_context* c, void* self);
    static void OnSubscription(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void OnSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void OnStreamState(pa_stream* s, void* self);
    static void OnStreamRead(pa_stream* s, size_t bytes, void* self);
    static void OnRetry(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv, void* self);

    pa_mainloop_api* api_;
    const size_t blockSize_;
    BlockHandler onBlock_;
    bool wanted_ = false;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    int retrySeconds_ = 1;
    std::string sink_;
    std::string source_;
    std::vector<float> pending_;
};

} // namespace talonyx::audio
