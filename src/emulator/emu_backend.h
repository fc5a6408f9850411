#pragma once
#include <memory>

#include "hid/hid_backend.h"

namespace talonyx::emu {

struct DeviceRegistry;

inline constexpr std::string_view kEmuScheme = "emu";

// Serves the devices of `registry` under paths "emu:<name>?vid_...&pid_...&mi_..[&col..]".
std::shared_ptr<HidBackend> MakeEmuBackend(std::shared_ptr<DeviceRegistry> registry);

} // namespace talonyx::emu
