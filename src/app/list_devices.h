#pragma once
#include <iosfwd>

#include "hid/hid_backend.h"

namespace talonyx {

struct ListedDevices {
    int claimed = 0; // slots claimed
    int denied = 0;  // device nodes of supported interfaces this user may not open
};

// Runs one discovery pass over the interfaces of `backends` and prints one line per claimed slot:
// slot, kind, role, vendor:product, interface, collection, usage page:usage, path; then one line per
// device node this user may not open, with the fix.
ListedDevices ListDevices(HidBackends& backends, std::ostream& out);

} // namespace talonyx
