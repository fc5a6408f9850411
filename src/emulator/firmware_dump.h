#pragma once
#include <filesystem>

#include <json/value.h>

#include "emulator/firmware.h"

namespace talonyx::emu {

// The firmware's memory as JSON, for a person to read: every region as lines of 32 bytes in
// hexadecimal, the transfer counters, host lighting and the last lighting frame.
Json::Value DumpFirmware(const Firmware& firmware);
// Writes the dump in the program's usual JSON layout; false when the file could not be written.
bool WriteFirmwareDump(const std::filesystem::path& file, const Firmware& firmware);

} // namespace talonyx::emu
