#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "devices/command_channel.h"
#include "devices/macro_image.h"

namespace talonyx {

// Writes the image of `macros` (from the macro files of `folder`) into a device whose channel is open
// and reachable: the information block is read first (into `info`) for the size of the macro memory,
// whose unit count is at `unitsByte`; an image that does not fit is not sent (its overflow is given),
// nor is an empty one. The image goes out in one configuration transfer.
MacroImageWriteResult WriteMacroImageFrom(CommandChannel& channel,
                                          std::array<uint8_t, CommandChannel::kInformationBlockSize>& info,
                                          const std::filesystem::path& folder, const std::vector<int>& macros,
                                          size_t unitsByte);

} // namespace talonyx
