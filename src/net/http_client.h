#pragma once
#include <chrono>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace talonyx {

// What one request may take. The defaults are the program's; tests give shorter limits and their own
// certificate authority.
struct HttpSettings {
    std::string userAgent = "WinHTTP Client/1.0";
    std::chrono::milliseconds connectTimeout{60000};
    // No byte moving for this long ends the transfer.
    std::chrono::milliseconds stallTimeout{30000};
    // A server that trickles a byte now and then must still end some time.
    std::chrono::milliseconds totalTimeout{120000};
    // Certificate authorities to trust, as a PEM file; empty: the system's store.
    std::string caFile;
};

inline constexpr long kHttpErrorNoUrl = 3;
inline constexpr long kHttpErrorBadArgument = 87;
// Written into the response buffer when the server was not reached.
inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";

// One synchronous form-encoded request at a time on libcurl. Certificates and host names are always
// verified; proxies come from the environment (https_proxy, no_proxy, ...) as libcurl reads them.
class HttpClient {
public:
    explicit HttpClient(HttpSettings defaults = {});

    // Back to the client's defaults, last error 0.
    void HttpInit();
    HttpSettings& Settings() { return settings_; }

    // Sends `body` with `method` ("GET" or "POST", any case) to `url` (http or https) and copies the
    // reply into `response`, cut at its end. Returns the bytes copied; 0 with "NO_LINK_SERVER" in the
    // (zeroed) buffer when no complete reply arrived; -1 when the request cannot be made at all
    // (empty URL: error 3; another method or a URL that is not http(s): error 87). A stop request
    // aborts a transfer in flight at once; it then counts as not reached.
    int HttpRequest(std::string_view method, const std::string& url, std::span<const char> body,
                    std::span<char> response, std::stop_token stop = {});
    // 3 or 87 as above, else the libcurl result of the last transfer (0: none failed).
    long HttpLastError() const { return lastError_; }

private:
    HttpSettings defaults_;
    HttpSettings settings_;
    long lastError_ = 0;
};

} // namespace talonyx
