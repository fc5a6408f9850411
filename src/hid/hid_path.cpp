/*
 * Reads the numbers an interface path carries after its vid_, pid_, &mi_ and &col tokens, all four
 * through one helper that searches without regard to case and parses hexadecimal.
 */
#include "hid/hid_path.h"

#include <algorithm>
#include <cctype>

namespace talonyx {
namespace {

// Only the first occurrence of the token anywhere in the path is parsed, up to the first non-hex
// character; with more than four digits the last four win, so "vid_12345" gives 0x2345.
uint16_t ParseHexAfter(std::string_view path, std::string_view token) {
    auto it = std::search(path.begin(), path.end(), token.begin(), token.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (it == path.end()) return 0;
    uint32_t value = 0;
    for (it += static_cast<std::ptrdiff_t>(token.size()); it != path.end(); ++it) {
        const int c = std::tolower(static_cast<unsigned char>(*it));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = (value << 4 | static_cast<uint32_t>(digit)) & 0xFFFFF; // keeps room above the low 16 bits
    }
    return static_cast<uint16_t>(value);
}

} // namespace

uint16_t ParseVendorId(std::string_view path) {
    return ParseHexAfter(path, "vid_");
}
uint16_t ParseProductId(std::string_view path) {
    return ParseHexAfter(path, "pid_");
}
uint16_t ParseInterfaceNumber(std::string_view path) {
    return ParseHexAfter(path, "&mi_");
}
uint16_t ParseCollectionNumber(std::string_view path) {
    return ParseHexAfter(path, "&col");
}

} // namespace talonyx
