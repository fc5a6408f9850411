// A stand-in for the audio capture companion with faults on request:
//   echo      sends every packet it gets back as kind 99 (the test reads the commands that way)
//   garbage   first sends empty, short, oversized and unknown packets, then echoes
//   crash     ends at once with status 1
//   stubborn  echoes, but ignores the quit command and SIGTERM
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "lighting/audio_capture_messages.h"

int main(int argc, char** argv) {
    using namespace talonyx::audio;
    const std::string_view mode = argc > 1 ? argv[1] : "echo";
    if (mode == "crash") return 1;
    if (mode == "stubborn") signal(SIGTERM, SIG_IGN);
    const int fd = kCompanionSocketFd;
    if (mode == "garbage") {
        send(fd, "", 0, 0);
        send(fd, "\x01\x00", 2, 0);
        std::vector<uint8_t> huge(65536, 0x7F);
        huge[0] = 1;
        huge[1] = huge[2] = huge[3] = 0;
        send(fd, huge.data(), huge.size(), 0);
        const std::vector<uint8_t> unknown{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
        send(fd, unknown.data(), unknown.size(), 0);
        const std::vector<uint8_t> kindOnly{2, 0, 0, 0};
        send(fd, kindOnly.data(), kindOnly.size(), 0);
    }
    std::vector<uint8_t> packet(kMaxPacket);
    for (;;) {
        const ssize_t n = recv(fd, packet.data(), packet.size(), 0);
        if (n <= 0) return 0;
        std::vector<uint8_t> echo;
        PutU32(echo, 99);
        echo.insert(echo.end(), packet.begin(), packet.begin() + n);
        send(fd, echo.data(), echo.size(), MSG_NOSIGNAL);
        const auto message = DecodeMessage(std::span<const uint8_t>(packet.data(), static_cast<size_t>(n)));
        if (mode != "stubborn" && message && message->kind == kCommandKind && message->data.size() >= 4 &&
            GetU32(message->data, 0) == kQuit)
            return 0;
    }
}
