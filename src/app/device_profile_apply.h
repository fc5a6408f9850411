#pragma once

namespace talonyx {

class CTirevaleUSBDevice;
class RoutingHost;
enum class ProfileApplyStop;

// Switches `device` to its current profile (its profile name is set before) with the one sequence
// the tests and the benchmark run too (devices/profile_apply.h), and tells the user what did not reach
// the device.
ProfileApplyStop ApplyProfileAndTell(RoutingHost& host, CTirevaleUSBDevice& device);

} // namespace talonyx
