/*
 * Keeps a record stream on the default output's monitor while capture is wanted. SetWanted(true)
 * creates a context; once ready, it subscribes to server changes and asks for server info. The
 * default sink's name leads to a sink-info query, and that sink's monitor source is opened as a
 * mono float stream. Reads from the stream are cut into blocks of blockSize_ samples for the
 * handler. A failed context tears everything down and schedules a retry whose delay doubles from 1
 * s up to 30 s, while a failed stream or a server change queries the default sink again.
 * Disconnect clears the callbacks before releasing each object.
 */
#include "pulse_capture.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace talonyx::audio {
namespace {

constexpr int kMaxRetrySeconds = 30;

PulseCapture* Self(void* p) {
    return static_cast<PulseCapture*>(p);
}

} // namespace

PulseCapture::PulseCapture(pa_mainloop_api* api, size_t blockSize, BlockHandler onBlock)
    : api_(api), blockSize_(blockSize), onBlock_(std::move(onBlock)) {}

PulseCapture::~PulseCapture() {
    // wanted_ is cleared first so ScheduleRetry does nothing during teardown.
    wanted_ = false;
    Disconnect();
}

void PulseCapture::SetWanted(bool wanted) {
    // Repeated calls do nothing, and each switch on starts the backoff at 1 s again.
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (wanted) {
        retrySeconds_ = 1;
        Connect();
    } else {
        Disconnect();
    }
}

void PulseCapture::Connect() {
    // Dropping any earlier context and timer first keeps one connection at a time.
    Disconnect();
    context_ = pa_context_new(api_, "TALONYX audio capture");
    if (!context_) return ScheduleRetry();
    pa_context_set_state_callback(context_, &PulseCapture::OnContextState, this);
    // No autospawn: a desktop without a sound server gets none started for the keyboard's lights.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Disconnect();
        ScheduleRetry();
    }
}

void PulseCapture::Disconnect() {
    if (retry_) {
        api_->time_free(retry_);
        retry_ = nullptr;
    }
    CloseStream();
    if (context_) {
        // The callbacks are cleared before disconnecting, so the terminated state this causes
        // never reaches OnContextState to schedule a retry.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // With sink_ cleared, the next server info after reconnecting opens a stream even for the same
    // sink.
    sink_.clear();
}

void PulseCapture::ScheduleRetry() {
    // At most one timer runs, and none while capture is unwanted. Successive delays are 1, 2, 4,
    // 8, 16, 30, 30 seconds.
    if (!wanted_ || retry_) return;
    timeval when{};
    gettimeofday(&when, nullptr);
    when.tv_sec += retrySeconds_;
    retry_ = api_->time_new(api_, &when, &PulseCapture::OnRetry, this);
    retrySeconds_ = std::min(retrySeconds_ * 2, kMaxRetrySeconds);
}

void PulseCapture::OnRetry(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* p) {
    PulseCapture* self = Self(p);
    // The timer is freed and retry_ cleared before Connect, whose Disconnect would otherwise free
    // it a second time.
    api->time_free(e);
    self->retry_ = nullptr;
    if (self->wanted_) self->Connect();
}

void PulseCapture::OnContextState(pa_context* c, void* p) {
    PulseCapture* self = Self(p);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        self->retrySeconds_ = 1;
        pa_context_set_subscribe_callback(c, &PulseCapture::OnSubscription, self);
        // The subscribe operation's handle is released at once; its completion is not waited for.
        pa_operation_unref(pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
        self->QueryDefaultSink();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away (or never came): start over once it may be back.
        std::fprintf(stderr, "talonyx-audio-capture: sound server: %s\n", pa_strerror(pa_context_errno(c)));
        self->Disconnect();
        self->ScheduleRetry();
        break;
    default:
        break;
    }
}

void PulseCapture::OnSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t, void* p) {
    // A change of the server's defaults: perhaps another output.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
        Self(p)->QueryDefaultSink();
}

void PulseCapture::QueryDefaultSink() {
    if (context_) pa_operation_unref(pa_context_get_server_info(context_, &PulseCapture::OnServerInfo, this));
}

void PulseCapture::OnServerInfo(pa_context* c, const pa_server_info* info, void* p) {
    PulseCapture* self = Self(p);
    // With no default sink the stream closes until a later server change names one.
    if (!info || !info->default_sink_name) return self->CloseStream();
    const std::string sink = info->default_sink_name;
    // The same sink with a stream already open is left alone, so unrelated server changes do not
    // restart capture.
    if (sink == self->sink_ && self->stream_) return;
    self->sink_ = sink;
    pa_operation_unref(pa_context_get_sink_info_by_name(c, sink.c_str(), &PulseCapture::OnSinkInfo, self));
}

void PulseCapture::OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* p) {
    PulseCapture* self = Self(p);
    if (eol != 0 || !info) return;
    // The reply is used only if it still names the sink asked for last, since the default can
    // change while a query is in flight.
    if (!info->name || self->sink_ != info->name || !info->monitor_source_name) return;
    self->OpenStream(info->monitor_source_name);
}

void PulseCapture::OpenStream(const std::string& source) {
    CloseStream();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    stream_ = pa_stream_new(context_, "sound for the keyboard lights", &spec, nullptr);
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, &PulseCapture::OnStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseCapture::OnStreamRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // A fragment of one block (1024 samples is 4096 bytes) asks the server to deliver data about a
    // block at a time.
    attr.fragsize = static_cast<uint32_t>(blockSize_ * sizeof(float));
    // Not moved elsewhere when the output goes away (it might land on a microphone): the stream ends
    // and the default output is asked for again.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) return CloseStream();
    source_ = source;
    // pending_ is cleared so leftover samples from the previous source do not join the new
    // source's samples.
    pending_.clear();
    std::fprintf(stderr, "talonyx-audio-capture: capturing %s\n", source.c_str());
}

void PulseCapture::CloseStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    source_.clear();
}

void PulseCapture::OnStreamState(pa_stream* s, void* p) {
    PulseCapture* self = Self(p);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
    self->CloseStream();
    // Clearing sink_ lets the reply reopen a stream even when the default is still the same sink.
    self->sink_.clear();
    self->QueryDefaultSink();
}

void PulseCapture::OnStreamRead(pa_stream*, size_t, void* p) {
    Self(p)->Read();
}

void PulseCapture::Read() {
    // stream_ is rechecked because a block handler can stop the capture and close the stream
    // mid-loop. Example: 600 pending samples plus 1024 read give one block, and 600 stay pending.
    while (stream_ && pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0) return;
        const size_t count = bytes / sizeof(float);
        const size_t at = pending_.size();
        pending_.resize(at + count, 0.0f); // a hole in the stream reads as silence
        // When peek reports a hole, data is null and the zeros added by resize stay.
        if (data) std::memcpy(pending_.data() + at, data, count * sizeof(float));
        pa_stream_drop(stream_);
        size_t used = 0;
        while (pending_.size() - used >= blockSize_) {
            onBlock_(std::span<const float>(pending_.data() + used, blockSize_));
            used += blockSize_;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

} // namespace talonyx::audio
