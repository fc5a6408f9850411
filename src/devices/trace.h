#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace talonyx {

// Developer traces: written to stderr only while the environment variable TALONYX_DEBUG is set, so a
// user can capture a protocol log without a debugger and a normal run pays for one flag test.
bool TraceEnabled();
void Trace(std::string_view category, std::string_view text);

// "%02x" groups, `perLine` to a line, lines separated by '\n'.
std::string HexLines(std::span<const uint8_t> bytes, size_t perLine = 32);

} // namespace talonyx
