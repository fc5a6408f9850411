#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace talonyx {

// `talonyx ctl ...`: the devices of the running program through its device objects on the session bus,
// for scripts and for users without a tray. `args` are the words after "ctl". Returns the exit status:
// 0 done, 1 the program is not running or refused the call, 2 a usage error. Makes no windows.
int RunDeviceCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kDeviceCtlUsage;

} // namespace talonyx
