#pragma once
// The messages between the program and its audio capture companion "talonyx-audio-capture". They
// travel over a Unix sequenced-packet socket, one message per packet: a 32-bit little-endian kind,
// then the data. Header only: the companion includes it without linking the program's libraries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace talonyx::audio {

// Companion → program.
inline constexpr uint32_t kSamplesKind = 1; // up to 500 signed 32-bit values
inline constexpr uint32_t kLevelsKind = 2;  // up to 6 values: red, green, blue, bass, middle, treble
// Program → companion.
inline constexpr uint32_t kCommandKind = 3; // command, argument: two signed 32-bit values
inline constexpr uint32_t kColourKind = 10; // red, green, blue of the audio style (0..9), 28 bytes zero

inline constexpr size_t kColourRecordSize = 40;
// Larger packets are cut here; what lies beyond a buffer is ignored anyway.
inline constexpr size_t kMaxPacket = 4 + 2000 + 64;

// The companion's commands.
enum Command : int32_t {
    kHello = 0,      // argument: the program's process id
    kCaptureOn = 1,  // capture and send while the keyboard shows the sound
    kCaptureOff = 2, // stop capturing; the companion then only waits for commands
    kReset = 3,      // forget the smoothing of earlier sound
    kGoodbye = 4,    // the program is leaving: send nothing more
    kQuit = 5,       // end the companion
    kRedGain = 6,    // "R_light_slider": weight of red in the external colour, 0..255
    kGreenGain = 7,  // "G_light_slider"
    kBlueGain = 8,   // "B_light_slider"
};

// The fd number the companion finds its end of the socket at when the program starts it.
inline constexpr int kCompanionSocketFd = 3;

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint32_t GetU32(std::span<const uint8_t> in, size_t at) {
    return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 |
           uint32_t{in[at + 3]} << 24;
}

inline std::vector<uint8_t> EncodeValues(uint32_t kind, std::span<const int32_t> values) {
    std::vector<uint8_t> out;
    out.reserve(4 + 4 * values.size());
    PutU32(out, kind);
    for (const int32_t v : values)
        PutU32(out, static_cast<uint32_t>(v));
    return out;
}

inline std::vector<uint8_t> EncodeCommand(int32_t command, int32_t argument) {
    const std::array<int32_t, 2> values{command, argument};
    return EncodeValues(kCommandKind, values);
}

// The colour record of an audio style: each component 0..9; a green of 0 is sent as 1.
inline std::vector<uint8_t> EncodeColour(uint8_t red, uint8_t green, uint8_t blue) {
    std::array<int32_t, kColourRecordSize / 4> values{};
    values[0] = red;
    values[1] = green == 0 ? 1 : green;
    values[2] = blue;
    return EncodeValues(kColourKind, values);
}

struct Message {
    uint32_t kind = 0;
    std::span<const uint8_t> data;
};

// A packet shorter than its kind is no message.
inline std::optional<Message> DecodeMessage(std::span<const uint8_t> packet) {
    if (packet.size() < 4) return std::nullopt;
    return Message{GetU32(packet, 0), packet.subspan(4)};
}

// The values of a message's data: whole 32-bit values only, at most `max`.
inline std::vector<int32_t> DecodeValues(std::span<const uint8_t> data, size_t max) {
    std::vector<int32_t> out;
    for (size_t at = 0; at + 4 <= data.size() && out.size() < max; at += 4)
        out.push_back(static_cast<int32_t>(GetU32(data, at)));
    return out;
}

} // namespace talonyx::audio
