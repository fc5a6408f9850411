// Four shooting pattern files from the input (split at "\n#####\n", missing parts empty), read as the
// mouse reads them, checked as an import checks them, and built into the image sent to the mouse.
//
// Invariants: a pattern the check accepts always fits the image, whose 16-bit size field and record
// offsets agree with its length; a bullet written into an accepted pattern reads back as written and
// leaves the pattern acceptable; nothing the file holds ends the program.
#include <cstddef>
#include <cstdint>

#include <array>
#include <string_view>

#include "devices/macro_image.h"
#include "devices/shooting_image.h"
#include "fuzz_support.h"
#include "profiles/json_file.h"

namespace {

using namespace talonyx;

size_t U16(const std::vector<uint8_t>& image, size_t at) {
    return image.at(at) | size_t{image.at(at + 1)} << 8;
}

// Bullet values from a few bytes of the input, within what the page lets the user type.
Bullet BulletFrom(std::string_view bytes) {
    const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    return {(byte(0) & 1) != 0, (byte(0) & 2) != 0, byte(1), byte(2), byte(3) << 8 | byte(4)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = fuzz::FreshFolder("shooting");
    std::string_view rest{reinterpret_cast<const char*>(data), size};
    std::array<Json::Value, kShootingGuns> patterns;
    bool allAccepted = true;
    for (int g = 0; g < kShootingGuns; ++g) {
        const auto [part, after] = fuzz::SplitInput(rest);
        rest = after;
        const auto path = folder / ShootingFileName(g);
        fuzz::WriteBytes(path, part);
        patterns[static_cast<size_t>(g)] = ReadJsonFile(path);
        allAccepted = allAccepted && !ShootingPatternFault(patterns[static_cast<size_t>(g)]);
    }

    const auto image = BuildShootingImage(patterns);
    if (allAccepted) fuzz::Check(image.has_value(), "accepted patterns always fit the image");
    if (image) {
        fuzz::Check(U16(*image, 0) == kMacroImageMagic, "the image starts with its mark");
        fuzz::Check(U16(*image, 2) == image->size(), "the size field is the image's length");
        for (size_t g = 0; g < kShootingGuns; ++g) {
            const size_t at = U16(*image, kMacroImageHeaderSize + 2 * g);
            fuzz::Check(at + kMacroRecordHeaderSize + U16(*image, at) * kMacroEventSize <= image->size(),
                        "every gun's record lies inside the image");
        }
    }

    Json::Value& first = patterns[0];
    const bool accepted = !ShootingPatternFault(first);
    const int bullet = size > 0 ? data[size - 1] % kShootingBullets : 0;
    const Bullet value = BulletFrom(rest);
    WriteBullet(first, bullet, value);
    fuzz::Check(ReadBullet(first, bullet) == value, "a written bullet reads back");
    if (accepted) fuzz::Check(!ShootingPatternFault(first), "writing a bullet keeps a pattern acceptable");
    return 0;
}
