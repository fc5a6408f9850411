/*
 * Sends one HTTP GET or POST over libcurl and copies the reply into a caller-owned buffer.
 * HttpRequest checks the method and the URL scheme, builds an easy handle from the current
 * settings, and drives it through a private multi handle. Driving it that way lets a stop request
 * wake the poll and end the transfer at once. ReplySink fills the buffer and Progress reports the
 * stop token to libcurl. Settings() changes hold until HttpInit restores the constructor's
 * defaults.
 */
#include "net/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace talonyx {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init must run once before any handle is made; call_once keeps concurrent first
    // constructions from calling it twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

// The scheme of `url` in lower case, or empty when libcurl cannot parse it.
std::string SchemeOf(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // An unparseable URL yields an empty scheme, which HttpRequest then refuses as not http(s).
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    char* scheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
    std::string result(scheme);
    curl_free(scheme);
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// The reply goes into the caller's buffer; a longer one is cut there and the transfer ends.
struct ReplySink {
    std::span<char> buffer;
    size_t used = 0;
    bool full = false;

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto& sink = *static_cast<ReplySink*>(self);
        const size_t offered = size * count;
        // Space left is the buffer size minus what is already used, so a full buffer takes 0 bytes
        // from every later call.
        const size_t taken = std::min(offered, sink.buffer.size() - sink.used);
        std::memcpy(sink.buffer.data() + sink.used, data, taken);
        sink.used += taken;
        // The mark lets HttpRequest tell a reply cut at the buffer's end from a real write error,
        // since both end with CURLE_WRITE_ERROR.
        if (taken < offered) sink.full = true;
        return taken; // less than offered ends the transfer
    }
};

// Also checked by libcurl between polls; the wake-up below makes a stop immediate.
int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

} // namespace

// defaults_ is declared before settings_, so it is already built when settings_ copies it here.
HttpClient::HttpClient(HttpSettings defaults) : defaults_(std::move(defaults)), settings_(defaults_) {
    InitCurlOnce();
}

void HttpClient::HttpInit() {
    // Undoes any change made through Settings() since the last call.
    settings_ = defaults_;
    lastError_ = 0;
}

int HttpClient::HttpRequest(std::string_view method, const std::string& url, std::span<const char> body,
                            std::span<char> response, std::stop_token stop) {
    if (url.empty()) {
        lastError_ = kHttpErrorNoUrl;
        return -1;
    }
    const bool post = EqualsIgnoringCase(method, "POST");
    if (!post && !EqualsIgnoringCase(method, "GET")) {
        lastError_ = kHttpErrorBadArgument;
        return -1;
    }
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") {
        lastError_ = kHttpErrorBadArgument;
        return -1;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        lastError_ = CURLE_OUT_OF_MEMORY;
        return -1;
    }

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never from https down to http on a redirect.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.totalTimeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Fewer than 1 byte per second for this many whole seconds ends the transfer: 30000 ms gives
    // 30 s, and 500 ms would give 0, raised to 1.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(settings_.stallTimeout.count() / 1000)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caFile.c_str());

    std::unique_ptr<curl_slist, ListDeleter> headers;
    // The empty "Expect:" stops libcurl from sending Expect: 100-continue on a POST body.
    for (const char* header : {"Content-Type: application/x-www-form-urlencoded",
                               "Accept: application/prs.Orvel.v1+json", "Expect:"})
        headers.reset(curl_slist_append(headers.release(), header));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    // Setting POSTFIELDS turns the request into a POST; a GET with a body keeps the body but sends
    // the method name GET.
    if (post || !body.empty()) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
        if (!post) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
    }

    ReplySink sink{response};
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &ReplySink::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    // Starting as aborted makes a loop left by a stop or a multi error count as no reply.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    curl_multi_add_handle(multi.get(), e);
    {
        // The callback is unregistered when this block ends, before the handle is removed and the
        // multi handle destroyed.
        std::stop_callback wake(stop, [m = multi.get()] { curl_multi_wakeup(m); });
        int running = 1;
        while (!stop.stop_requested()) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                while (const CURLMsg* done = curl_multi_info_read(multi.get(), &left))
                    if (done->msg == CURLMSG_DONE) result = done->data.result;
                break;
            }
            // Waits up to one second for socket activity or for the wake-up sent on a stop
            // request.
            if (curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
    }
    curl_multi_remove_handle(multi.get(), e);

    // A reply longer than the buffer still counts: the caller gets exactly the buffer's size in
    // bytes.
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && sink.full)) return static_cast<int>(sink.used);
    // Half a reply is no reply: the caller finds its zeroed buffer and the mark.
    lastError_ = result;
    // Only the bytes this transfer wrote are cleared; the rest of the buffer is left as the caller
    // gave it.
    std::fill_n(response.begin(), sink.used, '\0');
    // The mark is cut to the buffer's size, so a 4-byte buffer receives "NOTE" cut to its first
    // four bytes with no terminator.
    std::copy_n(kNoLinkServer.begin(), std::min(kNoLinkServer.size(), response.size()), response.begin());
    return 0;
}

} // namespace talonyx
