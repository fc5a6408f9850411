#include "platform/program_control.h"

#include <array>
#include <utility>

#include "hid/supported_devices.h"

namespace talonyx {

namespace {

constexpr std::array<std::pair<GameEventKind, std::string_view>, 4> kGameEvents{{
    {GameEventKind::Start, "Game_Start"},
    {GameEventKind::End, "Game_End"},
    {GameEventKind::Kill, "Game_Kill"},
    {GameEventKind::Death, "Game_Death"},
}};

constexpr std::array<uint32_t, 4> kVersionRecord{2, 3, 0, 2};

} // namespace

std::optional<GameEventKind> GameEventFromName(std::string_view name) {
    for (const auto& [kind, text] : kGameEvents)
        if (text == name) return kind;
    return std::nullopt;
}

std::string_view GameEventName(GameEventKind kind) {
    for (const auto& [k, text] : kGameEvents)
        if (k == kind) return text;
    return {};
}

std::vector<uint32_t> IdentificationRecord() {
    std::vector<uint32_t> record(kVersionRecord.begin(), kVersionRecord.end());
    const auto& kinds = DeviceKinds();
    record.push_back(static_cast<uint32_t>(kinds.size()));
    for (const auto& row : kinds) {
        record.push_back(row.vendorId);
        record.push_back(row.productId);
        record.push_back(row.kind);
    }
    return record;
}

} // namespace talonyx
