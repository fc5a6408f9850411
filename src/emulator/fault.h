#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "emulator/command_frame.h"

namespace talonyx::emu {

enum class FaultKind {
    NoReply,   // the report is lost: neither carried out nor answered
    WrongEcho, // carried out, but the reply echoes another command
    StatusFF,  // refused with status 0xFF
    StatusFE,  // refused with status 0xFE
    Delay,     // carried out, the reply arrives `delay` later
};

inline constexpr int kEveryReport = -1;

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int reports = 1; // how many following command reports it hits; kEveryReport: until cleared
    std::chrono::milliseconds delay{0};
    uint8_t echo = 0;    // WrongEcho: the command echoed instead; 0 picks another command of the set
    uint8_t command = 0; // only reports of this command are hit (and counted); 0: every command
};

// The fault in force on one device and the unplug countdown. Not thread-safe: its device locks it.
class FaultState {
public:
    void Set(const Fault& fault) {
        if (fault.reports == 0)
            fault_.reset();
        else
            fault_ = fault;
    }
    void Clear() { fault_.reset(); }
    // The fault that hits the next command report, of `command`, counting it.
    std::optional<Fault> Take(uint8_t command);
    void UnplugAfter(int reports) { unplugAfter_ = reports; }
    // Counts one answered report; true when the device is to vanish now.
    bool CountAnswered();
    // The command a wrong echo names in place of `command`.
    static uint8_t OtherCommand(const Fault& fault, uint8_t command);

private:
    std::optional<Fault> fault_;
    int unplugAfter_ = 0;
};

} // namespace talonyx::emu
