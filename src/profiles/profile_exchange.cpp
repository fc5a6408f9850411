/*
 * Decides whether a chosen file is a profile document, with the cheap checks first. File kind and
 * size come from the filesystem before anything is read. After that come parsing, then the two
 * name members, then the shape of "Device". Every refusal returns a null document together with
 * its reason.
 */
#include "profiles/profile_exchange.h"

#include <system_error>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {

ImportedProfile ReadProfileForImport(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {{}, ImportRefusal::Unreadable};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return {{}, ImportRefusal::Unreadable};
    if (size > kMaxExchangeFileSize) return {{}, ImportRefusal::TooLarge};
    std::string bytes;
    Json::Value document = ReadJsonFile(path, &bytes);
    // The size was already checked as nonzero, so empty bytes mean the read failed (Unreadable),
    // and bytes that came back mean they did not parse as a JSON object (NotJson).
    if (document.isNull()) return {{}, bytes.empty() ? ImportRefusal::Unreadable : ImportRefusal::NotJson};
    if (!MemberOf(document, "profilename").isString() || !MemberOf(document, "profileUUID").isString())
        return {{}, ImportRefusal::NoProfileNames};
    const Json::Value& device = MemberOf(document, "Device");
    if (!device.isNull()) {
        if (!device.isArray()) return {{}, ImportRefusal::BadSettings};
        const Json::Value& settings = ElementOf(device, 0);
        if (!settings.isNull() && !settings.isObject()) return {{}, ImportRefusal::BadSettings};
    }
    return {std::move(document), ImportRefusal::None};
}

} // namespace talonyx
