#include "profiles/profile_exchange.h"

#include <system_error>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {

Json::Value ReadProfileForImport(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxExchangeFileSize) return Json::Value();
    Json::Value document = ReadJsonFile(path);
    if (!MemberOf(document, "profilename").isString() || !MemberOf(document, "profileUUID").isString())
        return Json::Value();
    const Json::Value& device = MemberOf(document, "Device");
    if (!device.isNull()) {
        if (!device.isArray()) return Json::Value();
        const Json::Value& settings = ElementOf(device, 0);
        if (!settings.isNull() && !settings.isObject()) return Json::Value();
    }
    return document;
}

} // namespace talonyx
