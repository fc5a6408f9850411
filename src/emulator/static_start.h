#pragma once
#include "emulator/firmware.h"

namespace talonyx::emu {

// Puts every onboard profile of `firmware` on the device's static effect, as a device the user left
// so would start: for measuring a program at rest without first clicking through every page.
void StartOnStaticEffect(Firmware& firmware);

} // namespace talonyx::emu
