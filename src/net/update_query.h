#pragma once
#include <stop_token>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "net/update_products.h"

namespace talonyx {

// The server's answer about one product.
struct UpdateInfo {
    int state = 0; // 0 no answer understood, 1 update available, 7 up to date
    int deviceId = 0;
    std::string displayName{}; // "NO_LINK_SERVER" when the server was not reached
    std::string newVersionText{};
    std::string installedVersionText{};
    std::string downloadPath{};
    std::string versionName{};
};

inline constexpr size_t kUpdateReplyBufferSize = 102400;

// What the reply says about `product`. `result` is HttpRequest's; `reply` the buffer's text. Pure, so
// any bytes a server sends can be thrown at it: members of the wrong type read as absent, a version
// that is not a number as 0.
UpdateInfo ParseUpdateReply(const UpdateProduct& product, int result, std::string_view reply);

// The form sent for `product`: "app_key=...&version=..." (the version in hexadecimal for hexadecimal
// products).
std::string UpdateRequestBody(const UpdateProduct& product);

// Asks the server at `base` (".../" + "api/updates") about `product`.
UpdateInfo QueryUpdate(HttpClient& client, const std::string& base, const UpdateProduct& product,
                       std::stop_token stop = {});

// The server's base address: $TALONYX_UPDATE_SERVER, else the user's `setting` when given, else the
// build's; always ending with '/'.
std::string UpdateServerBase(const std::string& setting);

} // namespace talonyx
