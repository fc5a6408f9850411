#pragma once
#include <iosfwd>

#include "hid/hid_backend.h"

namespace talonyx {

// Runs one discovery pass over the interfaces of `backends` and prints one line per claimed slot:
// slot, kind, role, vendor:product, interface, collection, usage page:usage, path.
// Returns the number of slots claimed.
int ListDevices(HidBackends& backends, std::ostream& out);

} // namespace talonyx
