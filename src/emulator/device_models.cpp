#include <algorithm>

#include "emulator/firmware_model.h"
#include "hid/supported_devices.h"

namespace talonyx::emu {
namespace {

std::vector<uint8_t> InfoBlock(uint16_t productId, uint8_t kind, uint8_t keys, uint8_t macroUnits) {
    std::vector<uint8_t> info(kInfoBlockSize, 0);
    info[0] = static_cast<uint8_t>(productId);
    info[1] = static_cast<uint8_t>(productId >> 8);
    info[2] = 0x02; // firmware 1.02
    info[3] = 0x01;
    info[4] = kind;
    info[kInfoKeyCount] = keys;
    info[kInfoMacroUnits] = macroUnits;
    info[32] = 0x03;
    info[33] = 0x01;
    return info;
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The 21-byte lighting block the pad and the headset keep, written at p × 64 and read at p × 25; only
// profile 0 is ever used, where both addresses agree.
std::vector<uint8_t> LightingBlockMemory() {
    std::vector<uint8_t> memory(1024, 0);
    memory[1] = 0x01; // effect code
    memory[2] = 4;    // brightness
    memory[3] = 2;    // inverted speed
    memory[5] = 1;    // colourful
    memory[6] = 0x00;
    memory[7] = 0x80;
    memory[8] = 0xFF;
    return memory;
}

} // namespace

std::string_view RegionName(Region region) {
    static constexpr std::array<std::string_view, kRegionCount> names{
        "InfoBlock",     "SettingsMemory", "KeyTable",  "LedIndexTable", "CustomColours",
        "LightingFrame", "MacroImage",     "DataImage", "StatusBlock"};
    return names[static_cast<size_t>(region)];
}

const std::array<std::array<uint8_t, 3>, kMouseStandardFunctions>& MouseStandardCodes() {
    static constexpr std::array<std::array<uint8_t, 3>, kMouseStandardFunctions> codes{{
        {0x10, 0x01, 0x00},
        {0x10, 0x02, 0x00},
        {0x10, 0x04, 0x00},
        {0x10, 0x10, 0x00},
        {0x10, 0x08, 0x00},
        {0x13, 0x01, 0x00},
        {0x13, 0x02, 0x00},
        {0x13, 0x03, 0x00},
        {0xA0, 0x1B, 0x00},
        {0x16, 0x90, 0x01},
        {0x14, 0x78, 0x02},
    }};
    return codes;
}

FirmwareModel MouseModel() {
    FirmwareModel model;
    model.kindName = "mouse";
    model.ledCount = 15;
    model.frameBytes = model.ledCount * 3;

    // Sensor 0x3325: 100 counts per inch per step from 200, 72 steps (up to 10000 with the upper slope).
    auto& info = model[Region::Info];
    info = InfoBlock(kProductMouse, kKindMouse, kMouseStandardFunctions, 24);
    PutU16(info, 9, 0x3325);
    info[11] = 100;
    PutU16(info, 12, 72);
    PutU16(info, 14, 200);

    // Physical buttons: left, right, middle, back, forward, the three sensitivity buttons (cycle
    // first), fire, sensitivity shift, game mode; not the order of the standard table.
    static constexpr std::array<size_t, kMouseStandardFunctions> rowOfButton{0, 1, 2,  4, 3, 7,
                                                                             5, 6, 10, 9, 8};
    auto& keyTable = model[Region::KeyTable];
    keyTable.assign(kMouseStandardFunctions * 3, 0);
    for (size_t b = 0; b < kMouseStandardFunctions; ++b)
        std::ranges::copy(MouseStandardCodes()[rowOfButton[b]], keyTable.begin() + static_cast<long>(b * 3));
    model[Region::LedTable].assign(kMouseStandardFunctions, 0xFF); // buttons carry no LED

    // One 128-byte block per onboard profile: lighting, report rate, five stages, screen size.
    auto& memory = model[Region::Memory];
    memory.assign(16 * 128, 0);
    static constexpr std::array<uint16_t, 5> stageSteps{2, 6, 14, 30, 54}; // 400 ... 6400 counts per inch
    static constexpr std::array<uint32_t, 5> stageColours{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF};
    for (size_t p = 0; p < 4; ++p) {
        uint8_t* block = memory.data() + p * 128;
        block[1] = 0x01;
        block[2] = 4;
        block[3] = 2;
        block[5] = 1;
        block[6] = 0xFF;
        block[11] = 3; // 1000 Hz
        block[12] = 1; // second stage active
        for (size_t s = 0; s < 5; ++s) {
            uint8_t* stage = block + 14 + 9 * s;
            stage[0] = 1;
            stage[2] = static_cast<uint8_t>(stageSteps[s]);
            stage[4] = static_cast<uint8_t>(stageSteps[s]);
            stage[6] = static_cast<uint8_t>(stageColours[s] >> 16);
            stage[7] = static_cast<uint8_t>(stageColours[s] >> 8);
            stage[8] = static_cast<uint8_t>(stageColours[s]);
        }
        block[59] = 1;
        block[60] = 0x80; // 1920 × 1080
        block[61] = 0x07;
        block[62] = 0x38;
        block[63] = 0x04;
    }

    model[Region::LightingFrame].assign(model.frameBytes, 0);
    model[Region::MacroImage].assign(info[kInfoMacroUnits] * kMacroUnitBytes, 0);
    model[Region::DataImage].assign(4096, 0);
    model[Region::Status] = {72, 2, 0, 0, 72};
    model[Region::Status].resize(kStatusBlockSize, 0);
    return model;
}

FirmwareModel MousePadModel() {
    FirmwareModel model;
    model.kindName = "mousepad";
    model.ledCount = 15;
    model.frameBytes = model.ledCount * 3;
    model[Region::Info] = InfoBlock(kProductMousePad, kKindMousePad, 0, 0);
    model[Region::Memory] = LightingBlockMemory();
    model[Region::LightingFrame].assign(model.frameBytes, 0);
    model[Region::Status] = {100, 0};
    model[Region::Status].resize(kStatusBlockSize, 0);
    return model;
}

FirmwareModel HeadsetModel() {
    FirmwareModel model;
    model.kindName = "headset";
    model.ledCount = 13;
    model.frameBytes = model.ledCount * 3;
    model[Region::Info] = InfoBlock(kProductHeadset, kKindHeadset, 0, 0);
    model[Region::Memory] = LightingBlockMemory();
    model[Region::LightingFrame].assign(model.frameBytes, 0);
    model[Region::Status] = {64, 2, 0, 0, 64, 1}; // on battery, an iPhone paired
    model[Region::Status].resize(kStatusBlockSize, 0);
    return model;
}

} // namespace talonyx::emu
