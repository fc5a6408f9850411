#include "net/update_query.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include <json/reader.h>
#include <json/value.h>

#include "net/app_version.h"

namespace talonyx {

namespace {

std::string TextMember(const Json::Value& object, const char* name) {
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : std::string();
}

// A number sent as a number is taken as its decimal text.
std::string VersionMember(const Json::Value& object) {
    const Json::Value& value = object["version"];
    if (value.isString()) return value.asString();
    if (value.isInt64()) return std::to_string(value.asInt64());
    return {};
}

// The leading digits in `base`, as strtol reads them; 0 when there are none or they overflow.
int ReadNumber(const std::string& text, int base) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() ? value : 0;
}

std::string Format(const char* format, int value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

UpdateInfo ParseUpdateReply(const UpdateProduct& product, int result, std::string_view reply) {
    UpdateInfo info;
    if (result == 0) info.displayName = std::string(reply);

    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (reply.empty() || !reader->parse(reply.data(), reply.data() + reply.size(), &root, nullptr))
            return info;
    } catch (const std::exception&) {
        // jsoncpp throws on nesting deeper than its stack limit: whatever sent that is no answer.
        return info;
    }
    if (!root.isObject()) root = Json::Value(Json::objectValue);

    info.downloadPath = TextMember(root, "path");
    info.displayName = TextMember(root, "name");
    info.versionName = TextMember(root, "version_name");
    const std::string version = VersionMember(root);
    info.newVersionText = "V" + version;
    const Json::Value& deviceId = root["device_id"];
    info.deviceId = deviceId.isInt() ? deviceId.asInt() : 0;

    int serverVersion = 0;
    if (product.versionFormat != 0) {
        serverVersion = ReadNumber(version, 16);
        info.installedVersionText = Format("V%04x", product.installedVersion);
    } else {
        serverVersion = ReadNumber(version, 10);
        // The product's own text ("V2.0") says more than its number with the dots dropped ("V20").
        info.installedVersionText =
            product.versionText.empty() ? Format("V%d", product.installedVersion) : product.versionText;
        info.newVersionText = info.versionName;
    }
    info.state = product.installedVersion < serverVersion ? 1 : 7;
    return info;
}

std::string UpdateRequestBody(const UpdateProduct& product) {
    return "app_key=" + MakeAppKey(product) +
           "&version=" + Format(product.versionFormat != 0 ? "%x" : "%d", product.installedVersion);
}

UpdateInfo QueryUpdate(HttpClient& client, const std::string& base, const UpdateProduct& product,
                       std::stop_token stop) {
    // The form goes without a trailing zero byte: a form-encoded body has none, and a server that
    // kept it would read it as part of the version.
    const std::string body = UpdateRequestBody(product);
    std::vector<char> buffer(kUpdateReplyBufferSize, '\0');
    client.HttpInit();
    int result = client.HttpRequest("POST", base + "api/updates", body, buffer, stop);
    if (result < 0) {
        // A base address that is no http(s) address reaches no server either.
        std::memcpy(buffer.data(), kNoLinkServer.data(), kNoLinkServer.size());
        result = 0;
    }
    const size_t length = result > 0 ? static_cast<size_t>(result) : strnlen(buffer.data(), buffer.size());
    return ParseUpdateReply(product, result, std::string_view(buffer.data(), length));
}

std::string UpdateServerBase(const std::string& setting) {
    std::string base = BuiltInUpdateServer();
    if (const char* env = std::getenv("TALONYX_UPDATE_SERVER"); env && *env)
        base = env;
    else if (!setting.empty())
        base = setting;
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

} // namespace talonyx
