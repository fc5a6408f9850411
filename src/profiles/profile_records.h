#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talonyx {

// The fixed-width forms of the profile sections that the device classes send to the hardware. Records
// made of bytes only keep their device layout (sizeof is the record size), so they can be copied into
// a device buffer as they are. A sensitivity stage has its own encoder: with its two 16-bit values the
// struct pads to 10 bytes, the device form has 9.

// The lighting state of a device.
struct LightInfo {
    uint8_t effect = 0;     // "SelectItem": position in the model's effect list
    uint8_t brightness = 0; // "Light" 0..4
    uint8_t speed = 0;      // "Speed" 0..4
    uint8_t variant = 0;    // "Fx": direction of moving effects
    uint8_t colourful = 0;  // "MultiColor": colours from the colour wheel
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    std::array<uint8_t, 3> unused{}; // never stored in a document
    uint8_t extraMode = 0;           // "ZZCCLedMode", passed to the keyboard unchanged
    uint8_t customGroup = 0;         // "CustomGroup": custom colour group
    uint8_t previousEffect = 0;      // "OldLedmode"
    bool operator==(const LightInfo&) const = default;
};
static_assert(sizeof(LightInfo) == 14);

// The keyboard's colours for the sound-driven effect.
struct AudioLightInfo {
    uint8_t mode = 0; // "AudioMode": drawing routine
    uint8_t backRed = 0;
    uint8_t backGreen = 0;
    uint8_t backBlue = 0;
    uint8_t foreRed = 0;
    uint8_t foreGreen = 0;
    uint8_t foreBlue = 0;
    uint8_t sevenColour = 0; // "7ColorFlags"
    uint8_t colourType = 0;  // "ColorTypeFlags": 1 when the foreground colour is being edited
    bool operator==(const AudioLightInfo&) const = default;
};
static_assert(sizeof(AudioLightInfo) == 9);

// Between a device and its page the record travels as three ints: bytes 0-3, 4-7 and 8, low byte
// first.
inline std::array<int, 3> PackAudioLightInfo(const AudioLightInfo& info) {
    const auto b = std::bit_cast<std::array<uint8_t, 9>>(info);
    auto word = [&](size_t from, size_t count) {
        uint32_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v |= uint32_t{b[from + i]} << (8 * i);
        return static_cast<int>(v);
    };
    return {word(0, 4), word(4, 4), word(8, 1)};
}
inline AudioLightInfo UnpackAudioLightInfo(int a, int b, int c) {
    std::array<uint8_t, 9> bytes{};
    const std::array<uint32_t, 3> words{static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                                        static_cast<uint32_t>(c)};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return std::bit_cast<AudioLightInfo>(bytes);
}

// One per-LED effect of "LightList", in the layout of LightInfo.
struct LightListEntry {
    uint8_t mode = 0; // "LEDREGMode": 0 breathing, 1 static, 2 blink, 3 colour cycle, 4 off
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t direction = 0;
    uint8_t colourful = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    std::array<uint8_t, 2> unused1{};
    uint8_t present = 0; // 0 when the document holds a null element at this place
    std::array<uint8_t, 3> unused2{};
    bool operator==(const LightListEntry&) const = default;
};
static_assert(sizeof(LightListEntry) == 14);

// A 3-byte device function code: type byte, then two parameters.
using FunctionCode = std::array<uint8_t, 3>;

// The code held in a document integer: the low 24 bits, type byte highest.
constexpr FunctionCode SplitFunctionCode(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
constexpr int32_t JoinFunctionCode(const FunctionCode& code) {
    return (code[0] << 16) + (code[1] << 8) + code[2];
}

// What one key position (keyboard) or standard function row (mouse) is assigned to.
struct KeyAssignmentRecord {
    uint16_t row = 0; // position of the element in "KeyList"
    FunctionCode code{};
    uint8_t unused1 = 0;
    uint16_t defaultRow = 0;
    FunctionCode defaultCode{};
    uint8_t unused2 = 0;
    bool operator==(const KeyAssignmentRecord&) const = default;
};
static_assert(sizeof(KeyAssignmentRecord) == 12);

struct KeyboardSystemSettings {
    uint16_t repeat = 0;      // key repeat rate (slider value)
    uint16_t repeatDelay = 0; // option 0..3
    uint16_t key6Flag = 0;
    uint16_t pollingRate = 0; // option 0..3
    uint16_t wFlag = 0;
    uint16_t winFlag = 0;
    bool operator==(const KeyboardSystemSettings&) const = default;
};

struct ColourRGBA {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    bool operator==(const ColourRGBA&) const = default;
};
static_assert(sizeof(ColourRGBA) == 4);

// A sensitivity stage; values are slider steps, not counts per inch.
struct DpiStage {
    uint8_t enabled = 0;    // "StageActive"
    uint8_t separateXY = 0; // "StageXY"
    uint16_t x = 0;         // "StageDPIX"
    uint16_t y = 0;         // "StageDPIY"
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const DpiStage&) const = default;
};

// The 9-byte device form of a stage (X and Y little-endian) and back.
inline constexpr size_t kDpiStageBytes = 9;
std::array<uint8_t, kDpiStageBytes> EncodeDpiStage(const DpiStage& stage);
DpiStage DecodeDpiStage(const std::array<uint8_t, kDpiStageBytes>& bytes);

struct MouseSystemSettings {
    uint16_t doubleClickTime = 0;
    uint16_t mouseSpeed = 0;
    uint16_t pointerPrecision = 0;
    uint16_t scrollPage = 0; // "ScorllPage"
    uint16_t wheelLines = 0; // "WheelScorlllinse"
    uint16_t reportRate = 0; // "ReportStages"/"StageActive": option 0..4
    bool operator==(const MouseSystemSettings&) const = default;
};

// An angle correction choice of the mouse; read only.
struct CorrectionEntry {
    uint8_t pixelThreshold = 0; // "CorrectPixThresh"
    uint8_t minimumSquare = 0;  // "CorrectMinSq"
    uint8_t selected = 0;       // "CorrectSelect"
    std::string name;           // "CorrectName"
    bool operator==(const CorrectionEntry&) const = default;
};

// The headset's audio state.
struct HeadsetSystemSettings {
    int32_t magicEnable = 0;   // voice changer on
    int32_t magicType = 0;     // voice changer preset 1-4
    int32_t eqType = 0;        // preset 1-12, 13 custom curve
    int32_t customEqIndex = 0; // "CustomEqSeletIndex"
    int32_t micInSelect = 0;   // microphone on
    int32_t micInValue = 0;    // 0-100
    int32_t monitorSelect = 0; // "MicMoniterSelect"
    int32_t monitorValue = 0;  // "MicMoniterValue" 0-100
    bool operator==(const HeadsetSystemSettings&) const = default;
};

// One step of a saved effect sequence.
struct EffectStep {
    uint8_t mode = 0; // "LEDREGMode": step kind
    uint8_t brightness = 0;
    uint8_t speed = 0;
    uint8_t direction = 0;
    uint8_t colourful = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    std::array<int32_t, 2> unused{}; // not filled from files
    int32_t time = 0;                // "Time": duration in ms
    int32_t cycle = 0;               // "Cyle"
    bool operator==(const EffectStep&) const = default;
};
static_assert(sizeof(EffectStep) == 24);

} // namespace talonyx
