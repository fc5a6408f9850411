/*
 * Converts a sensitivity stage to and from its 9-byte device form field by field, because the
 * struct's padding makes a plain byte copy the wrong size.
 */
#include "profiles/profile_records.h"

namespace talonyx {

std::array<uint8_t, kDpiStageBytes> EncodeDpiStage(const DpiStage& stage) {
    // X and Y are written low byte first, so x = 400 (0x0190) becomes the bytes 0x90, 0x01.
    return {stage.enabled,
            stage.separateXY,
            static_cast<uint8_t>(stage.x),
            static_cast<uint8_t>(stage.x >> 8),
            static_cast<uint8_t>(stage.y),
            static_cast<uint8_t>(stage.y >> 8),
            stage.red,
            stage.green,
            stage.blue};
}

DpiStage DecodeDpiStage(const std::array<uint8_t, kDpiStageBytes>& bytes) {
    return {bytes[0],
            bytes[1],
            static_cast<uint16_t>(bytes[2] | bytes[3] << 8),
            static_cast<uint16_t>(bytes[4] | bytes[5] << 8),
            bytes[6],
            bytes[7],
            bytes[8]};
}

} // namespace talonyx
