/*
 * Reads the information block first and stores it in `info`, even when nothing is written
 * afterwards. It then builds the macro image for the capacity given by the unit count, for example
 * 4 units gives 512 bytes, and sends it in one transfer. An empty folder, an overflow or an empty
 * image skips the transfer.
 */
#include "devices/macro_image_write.h"

#include "devices/in_transfer.h"

namespace talonyx {

MacroImageWriteResult WriteMacroImageFrom(CommandChannel& channel,
                                          std::array<uint8_t, CommandChannel::kInformationBlockSize>& info,
                                          const std::filesystem::path& folder, const std::vector<int>& macros,
                                          size_t unitsByte) {
    std::array<uint8_t, CommandChannel::kInformationBlockSize> read{};
    if (const int r = channel.ReadInformationBlock(read); r != result::kSuccess) return {r};
    info = read;
    if (folder.empty()) return {};
    const MacroImage image = BuildMacroImage(folder, macros, MacroMemoryCapacity(read[unitsByte]));
    if (image.overflow > 0) return {result::kSuccess, image.overflow};
    if (image.bytes.empty()) return {};
    const int r = InTransfer(channel, [&] { return channel.WriteMacroImage(image.bytes); });
    // bytesWritten stays 0 unless the transfer succeeded.
    return {r, 0, r == result::kSuccess ? image.bytes.size() : 0};
}

} // namespace talonyx
