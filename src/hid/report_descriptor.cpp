#include "hid/report_descriptor.h"

namespace talonyx {

// Placeholder until the descriptor parser lands.
std::optional<std::vector<HidCollection>> ParseReportDescriptor(std::span<const uint8_t>) {
    return std::nullopt;
}

} // namespace talonyx
