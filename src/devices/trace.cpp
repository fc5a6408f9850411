/*
 * Writes developer trace lines to stderr when the TALONYX_DEBUG environment variable is present,
 * and formats bytes as hex for them.
 */
#include "devices/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace talonyx {

bool TraceEnabled() {
    // Read once on the first call; a later change to the environment has no effect, and an empty
    // value still counts as set.
    static const bool enabled = std::getenv("TALONYX_DEBUG") != nullptr;
    return enabled;
}

void Trace(std::string_view category, std::string_view text) {
    if (!TraceEnabled()) return;
    // One lock keeps the lines of two threads from interleaving.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(category.size()), category.data(),
                 static_cast<int>(text.size()), text.data());
}

std::string HexLines(std::span<const uint8_t> bytes, size_t perLine) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // Reserves two digits per byte plus room for the newlines; a perLine of 0 means one line and
    // is kept out of the division.
    out.reserve(bytes.size() * 2 + bytes.size() / (perLine ? perLine : 1) + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // For example 5 bytes with perLine 2 give "aabb\nccdd\nee".
        if (i > 0 && perLine > 0 && i % perLine == 0) out += '\n';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace talonyx
