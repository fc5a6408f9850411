#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace talonyx::emu {

// The areas of a device's memory that commands read or write. Each has a fixed size per model; an
// access that does not fit gets the device's error answer.
enum class Region : uint8_t {
    Info,          // information block, 34 bytes
    Memory,        // settings memory (profile blocks)
    KeyTable,      // 3-byte function code per key or button
    LedTable,      // LED index per key
    CustomColours, // 512 bytes per colour group
    LightingFrame, // the frame the host drives while it controls the lighting
    MacroImage,    // macro memory, info byte 6 × 128 bytes
    DataImage,     // the image written in fixed 56-byte chunks (shooting patterns)
    Status,        // battery and link
};
inline constexpr size_t kRegionCount = 9;
std::string_view RegionName(Region region);

inline constexpr size_t kInfoBlockSize = 34;
inline constexpr size_t kStatusBlockSize = 16;
inline constexpr size_t kInfoKeyCount = 5;
inline constexpr size_t kInfoMacroUnits = 6;
inline constexpr size_t kMacroUnitBytes = 128;
inline constexpr size_t kCustomColourGroupBytes = 512;

// What one kind of firmware stores after power-up: the initial contents of every region (their sizes
// are the capacities) and the size of one host lighting frame.
struct FirmwareModel {
    std::string_view kindName;
    size_t ledCount = 0;
    size_t frameBytes = 0; // a frame is complete when a chunk reaches this many bytes
    std::array<std::vector<uint8_t>, kRegionCount> regions;

    std::vector<uint8_t>& operator[](Region r) { return regions[static_cast<size_t>(r)]; }
    const std::vector<uint8_t>& operator[](Region r) const { return regions[static_cast<size_t>(r)]; }
};

FirmwareModel KeyboardModel();
FirmwareModel MouseModel();
FirmwareModel MousePadModel();
FirmwareModel HeadsetModel();

// The keyboard's page positions and the function code each carries by default.
inline constexpr size_t kKeyboardPositions = 170;
const std::array<std::array<uint8_t, 3>, kKeyboardPositions>& KeyboardPositionCodes();
// The positions whose keys the emulated keyboard has (not every non-empty one: it lacks the ISO and
// Japanese/Korean keys), in the order of its LED chain: LED i is the key of the i-th. Device key k is
// the k-th from the end.
const std::vector<size_t>& KeyboardModelPositions();

// The mouse's standard functions in the order of the host's table; the mouse's buttons carry them.
inline constexpr size_t kMouseStandardFunctions = 11;
const std::array<std::array<uint8_t, 3>, kMouseStandardFunctions>& MouseStandardCodes();

} // namespace talonyx::emu
