#pragma once
#include <filesystem>
#include <memory>

#include "hid/hid_backend.h"

namespace talonyx {

// The kernel's hidraw nodes. `sysRoot` is where sysfs is mounted (tests point it at a fixture tree);
// `devRoot` holds the device nodes.
std::shared_ptr<HidBackend> MakeHidrawBackend(std::filesystem::path sysRoot = "/sys",
                                              std::filesystem::path devRoot = "/dev");

} // namespace talonyx
