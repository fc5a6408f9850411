#include <algorithm>

#include "emulator/firmware_model.h"
#include "hid/supported_devices.h"

namespace talonyx::emu {
namespace {

using Code = std::array<uint8_t, 3>;

constexpr Code Key(uint8_t usage) {
    return {0x20, 0x00, usage};
}
constexpr Code Modifier(uint8_t bits) {
    return {0x20, bits, 0x00};
}
constexpr Code kEmpty{0x20, 0x00, 0x00};

std::array<Code, kKeyboardPositions> BuildPositionCodes() {
    std::array<Code, kKeyboardPositions> codes;
    codes.fill(kEmpty);
    size_t p = 0;
    auto keys = [&](std::initializer_list<uint8_t> usages) {
        for (uint8_t u : usages)
            codes[p++] = Key(u);
    };
    auto put = [&](Code code) { codes[p++] = code; };

    keys({0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48});
    put({0xA0, 0x1B, 0x00});
    put({0xA0, 0x24, 0x00});
    p += 3;
    keys({0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
          0x2D, 0x2E, 0x2A, 0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56});
    keys({0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12,
          0x13, 0x2F, 0x30, 0x31, 0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61});
    keys({0x32, 0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F,
          0x33, 0x34, 0x28, 0x5C, 0x5D, 0x5E, 0x8A, 0x8B, 0x90, 0x91, 0x88});
    put(Modifier(0x02));
    keys({0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38});
    put(Modifier(0x20));
    keys({0x52, 0x59, 0x5A, 0x5B, 0x87, 0x89, 0x64, 0x85});
    p += 1;
    put(Modifier(0x01));
    put(Modifier(0x08));
    put(Modifier(0x04));
    keys({0x2C});
    put(Modifier(0x40));
    put({0xA0, 0x01, 0x00});
    keys({0x65});
    put(Modifier(0x10));
    keys({0x50, 0x51, 0x4F, 0x62, 0x63, 0x58, 0x57});
    for (uint8_t m = 1; m <= 5; ++m)
        put({0xD0, 0xA2, m});
    put(Modifier(0x80));
    return codes;
}

// The ISO and Japanese/Korean keys: a keyboard of the US layout has none of them, so the host meets
// positions whose key is missing and functions no key of the keyboard carries by default.
constexpr std::array<size_t, 10> kMissingPositions{62, 79, 80, 81, 82, 83, 100, 101, 102, 103};

} // namespace

const std::array<std::array<uint8_t, 3>, kKeyboardPositions>& KeyboardPositionCodes() {
    static const auto codes = BuildPositionCodes();
    return codes;
}

const std::vector<size_t>& KeyboardModelPositions() {
    static const auto positions = [] {
        std::vector<size_t> list;
        for (size_t j = 0; j < kKeyboardPositions; ++j)
            if (KeyboardPositionCodes()[j] != kEmpty &&
                std::ranges::find(kMissingPositions, j) == kMissingPositions.end())
                list.push_back(j);
        return list;
    }();
    return positions;
}

// The key matrix is scanned in another order than the page lays the keys out, and the LED chain runs
// along the rows: device key k is the k-th position of the model from the end, and its LED index is the
// position's rank from the start. A host that confuses key, LED and position numbers shows it at once.
FirmwareModel KeyboardModel() {
    const std::vector<size_t>& positions = KeyboardModelPositions();
    const size_t keys = positions.size();

    FirmwareModel model;
    model.kindName = "keyboard";
    model.ledCount = keys;
    model.frameBytes = keys * 3;

    auto& info = model[Region::Info];
    info.assign(kInfoBlockSize, 0);
    info[0] = static_cast<uint8_t>(kProductKeyboard);
    info[1] = static_cast<uint8_t>(kProductKeyboard >> 8);
    info[2] = 0x03; // firmware 1.03
    info[3] = 0x01;
    info[4] = kKindKeyboard;
    info[kInfoKeyCount] = static_cast<uint8_t>(keys);
    info[kInfoMacroUnits] = 32;
    info[32] = 0x05; // build number
    info[33] = 0x01;

    auto& keyTable = model[Region::KeyTable];
    auto& ledTable = model[Region::LedTable];
    keyTable.assign(keys * 3, 0);
    ledTable.assign(keys, 0);
    for (size_t k = 0; k < keys; ++k) {
        const size_t rank = keys - 1 - k;
        std::ranges::copy(KeyboardPositionCodes()[positions[rank]],
                          keyTable.begin() + static_cast<long>(k * 3));
        ledTable[k] = static_cast<uint8_t>(rank);
    }

    // Four onboard profiles whose 26-byte blocks sit 25 bytes apart: the last byte of one block is the
    // first of the next, and byte 0 of block 0 is the active profile.
    auto& memory = model[Region::Memory];
    memory.assign(512, 0);
    for (size_t p = 0; p < 4; ++p) {
        uint8_t* block = memory.data() + p * 25;
        block[1] = 0x01;                           // effect code
        block[2] = 4;                              // brightness
        block[3] = 2;                              // inverted speed
        block[5] = 1;                              // colourful
        block[6] = 0xFF;                           // red
        block[7] = static_cast<uint8_t>(p * 0x40); // green differs per profile
        block[22] = 3;                             // 1000 Hz polling
    }
    memory[0] = 0;

    model[Region::CustomColours].assign(4 * kCustomColourGroupBytes, 0);
    model[Region::LightingFrame].assign(kKeyboardPositions * 3, 0);
    model[Region::MacroImage].assign(info[kInfoMacroUnits] * kMacroUnitBytes, 0);
    model[Region::Status] = {85, 2, 0, 0, 85};
    model[Region::Status].resize(kStatusBlockSize, 0);
    return model;
}

} // namespace talonyx::emu
