#include "hid/hid_interface.h"

namespace talonyx {

// Placeholder until the report decoder lands.
void HidInterface::BuildItems() {}

bool HidInterface::UnpackReport(const uint8_t*, size_t, HidReportType, std::vector<HidDataItem>&) {
    return true;
}

} // namespace talonyx
