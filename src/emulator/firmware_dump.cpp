/*
 * Turns a firmware's state into a JSON object for a person to read, and writes that object to a
 * file. DumpFirmware reads each region in enum order through Firmware::Read and renders it with
 * HexLines. It then adds the transfer counters, the host lighting flag, the frame count and the
 * newest kept frame. Each value comes from a separate accessor call, so a firmware that changes in
 * the meantime can give pieces from different moments.
 */
#include "emulator/firmware_dump.h"

#include "profiles/json_file.h"

namespace talonyx::emu {
namespace {

constexpr size_t kBytesPerLine = 32;

// Splits the bytes into lines of kBytesPerLine bytes, two lowercase digits per byte with no
// separator. For example, 70 bytes give lines of 64, 64 and 12 characters. An empty vector gives
// an empty array.
Json::Value HexLines(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Json::Value lines(Json::arrayValue);
    for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
        std::string line;
        for (size_t i = at; i < bytes.size() && i < at + kBytesPerLine; ++i) {
            line += kDigits[bytes[i] >> 4];
            line += kDigits[bytes[i] & 0x0F];
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

Json::Value DumpFirmware(const Firmware& firmware) {
    Json::Value dump(Json::objectValue);
    dump["Kind"] = std::string(firmware.KindName());
    for (size_t r = 0; r < kRegionCount; ++r) {
        const auto region = static_cast<Region>(r);
        dump[std::string(RegionName(region))] = HexLines(firmware.Read(region));
    }
    const auto transfers = firmware.TransferState();
    // The casts pick one of Json::Value's integer constructors, which size_t need not match
    // exactly.
    dump["Transfers"]["Begun"] = static_cast<Json::Int64>(transfers.begun);
    dump["Transfers"]["Committed"] = static_cast<Json::Int64>(transfers.committed);
    dump["Transfers"]["Open"] = transfers.open;
    dump["HostLighting"] = firmware.HostLighting();
    dump["LightingFramesReceived"] = static_cast<Json::Int64>(firmware.LightingFrameCount());
    const auto frames = firmware.LightingFrames();
    // The key is present even before any frame is kept, holding an empty array.
    dump["LastLightingFrame"] = frames.empty() ? Json::Value(Json::arrayValue) : HexLines(frames.back());
    return dump;
}

bool WriteFirmwareDump(const std::filesystem::path& file, const Firmware& firmware) {
    // ok starts false, so the result is false unless WriteJsonFile reports success through it.
    bool ok = false;
    WriteJsonFile(file, DumpFirmware(firmware), &ok);
    return ok;
}

} // namespace talonyx::emu
