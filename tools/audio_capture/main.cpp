// talonyx-audio-capture: the program's companion that listens to what the computer plays and sends
// the keyboard's sound-driven lighting its measurements. The program starts it with its end of a
// sequenced-packet socket at fd 3 and talks to it with the messages of audio_capture_messages.h.
// It ends when the program says so or goes away.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <pulse/pulseaudio.h>

#include "band_analyser.h"
#include "lighting/audio_capture_messages.h"
#include "pulse_capture.h"

namespace talonyx::audio {
namespace {

// Ties the socket to the analyser and the capture on one main loop. Incoming packets change
// settings or switch capture, and each captured block is analysed and, once hello has come, sent
// back as a samples message followed by a levels message.
class Companion {
public:
    // Members start in declaration order, analyser_ before capture_, so the block callback finds
    // the analyser built. The socket is then watched for input and hang-up.
    Companion(int socket, pa_mainloop* loop)
        : socket_(socket), loop_(loop), analyser_(PulseCapture::kRate),
          capture_(pa_mainloop_get_api(loop), BandAnalyser::kBlock, [this](auto block) { OnBlock(block); }) {
        pa_mainloop_api* api = pa_mainloop_get_api(loop);
        io_ = api->io_new(api, socket_,
                          static_cast<pa_io_event_flags_t>(PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP),
                          &Companion::OnSocket, this);
    }
    // Only the socket watch is freed here. capture_ is destroyed after this body and drops its own
    // connection while the loop still exists.
    ~Companion() {
        pa_mainloop_api* api = pa_mainloop_get_api(loop_);
        api->io_free(io_);
    }

private:
    static void OnSocket(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* p) {
        static_cast<Companion*>(p)->Receive();
    }

    void Receive() {
        std::array<uint8_t, kMaxPacket> packet{};
        for (;;) {
            // Drains every waiting packet without blocking. EAGAIN or EINTR hands control back to
            // the main loop, which reports the socket again while data waits. A return of 0 means
            // the peer closed the socket.
            const ssize_t n = recv(socket_, packet.data(), packet.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (n <= 0) return Quit(); // the program has gone
            const auto message =
                DecodeMessage(std::span<const uint8_t>(packet.data(), static_cast<size_t>(n)));
            // Packets that fail to decode are skipped.
            if (message) Handle(*message);
        }
    }

    void Handle(const Message& message) {
        const auto values = DecodeValues(message.data, 16);
        // Missing values read as 0, so a short colour message sets the remaining components to 0.
        auto value = [&](size_t i) { return i < values.size() ? values[i] : 0; };
        if (message.kind == kColourKind) return analyser_.SetStyleColour(value(0), value(1), value(2));
        if (message.kind != kCommandKind || values.empty()) return;
        // Hello only enables sending; capture needs its own command. Goodbye stops both sending
        // and capture.
        switch (value(0)) {
        case kHello:
            sending_ = true;
            break;
        case kCaptureOn:
            capture_.SetWanted(true);
            break;
        case kCaptureOff:
            capture_.SetWanted(false);
            break;
        case kReset:
            analyser_.Reset();
            break;
        case kGoodbye:
            sending_ = false;
            capture_.SetWanted(false);
            break;
        case kQuit:
            Quit();
            break;
        case kRedGain:
        case kGreenGain:
        case kBlueGain:
            // The second value is the gain, clamped to 0..255; SetGain ignores a channel outside
            // 0..2.
            analyser_.SetGain(static_cast<size_t>(value(0) - kRedGain), value(1));
            break;
        default:
            break;
        }
    }

    void OnBlock(std::span<const float> block) {
        // Analysis runs even before hello, so Bands and the next levels message reflect the latest
        // block.
        analyser_.Analyse(block);
        if (!sending_) return;
        Send(EncodeValues(kSamplesKind, analyser_.Samples()));
        const auto levels = analyser_.Levels();
        Send(EncodeValues(kLevelsKind, levels));
    }

    // A program too busy to read loses this block rather than stalling the capture.
    void Send(const std::vector<uint8_t>& message) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE rather than SIGPIPE. Other failures, such as
        // a full socket buffer, drop just this message.
        if (send(socket_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
            (errno == EPIPE || errno == ECONNRESET))
            Quit();
    }

    void Quit() {
        // Capture stops before the loop ends; pa_mainloop_run then returns with 0.
        capture_.SetWanted(false);
        pa_mainloop_quit(loop_, 0);
    }

    int socket_;
    pa_mainloop* loop_;
    pa_io_event* io_ = nullptr;
    BandAnalyser analyser_;
    PulseCapture capture_;
    bool sending_ = false;
};

} // namespace
} // namespace talonyx::audio

int main(int argc, char** argv) {
    using namespace talonyx::audio;
    int socket = kCompanionSocketFd;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only --fd N is accepted; any other argument prints the usage and exits with 2.
        if (arg == "--fd" && i + 1 < argc) {
            socket = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--fd N]\nStarted by TALONYX with a socket at fd %d.\n", argv[0],
                         kCompanionSocketFd);
            return 2;
        }
    }
    int type = 0;
    socklen_t length = sizeof type;
    // The descriptor must be open and be a sequenced-packet socket.
    if (fcntl(socket, F_GETFD) < 0 || getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) < 0 ||
        type != SOCK_SEQPACKET) {
        std::fprintf(stderr, "talonyx-audio-capture: no program to talk to at fd %d\n", socket);
        return 2;
    }
    // FD_CLOEXEC keeps the socket out of any program this process executes.
    fcntl(socket, F_SETFD, FD_CLOEXEC);

    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return 1;
    // SIGTERM keeps its default: the sound server drops the connection of a process that ended.
    int result = 0;
    {
        // The inner scope destroys the companion, whose destructor uses the loop, before
        // pa_mainloop_free.
        Companion companion(socket, loop);
        pa_mainloop_run(loop, &result);
    }
    pa_mainloop_free(loop);
    close(socket);
    return result;
}
