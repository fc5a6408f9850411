#include "emulator/fault.h"

namespace talonyx::emu {

std::optional<Fault> FaultState::Take(uint8_t command) {
    if (!fault_ || (fault_->command != 0 && fault_->command != command)) return std::nullopt;
    Fault hit = *fault_;
    if (fault_->reports != kEveryReport && --fault_->reports <= 0) fault_.reset();
    return hit;
}

bool FaultState::CountAnswered() {
    return unplugAfter_ > 0 && --unplugAfter_ == 0;
}

uint8_t FaultState::OtherCommand(const Fault& fault, uint8_t command) {
    if (fault.echo != 0) return fault.echo;
    // Never 0xAA: over the radio that means the device is out of reach, which is another fault.
    return command == kCmdReadInfo ? kCmdReadMemory : kCmdReadInfo;
}

} // namespace talonyx::emu
