#include "profiles/json_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <json/reader.h>
#include <json/writer.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace talonyx {
namespace {

// Profiles, lists and macro files are small; anything far larger is not one of ours.
constexpr std::uintmax_t kMaxJsonFileSize = 64u << 20;
// Deeply nested input would otherwise recurse through the parser and the writer.
constexpr int kMaxNestingDepth = 200;

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

Json::Value ReadJsonFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxJsonFileSize) return Json::Value();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Json::Value();
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return Json::Value();

    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    builder["stackLimit"] = kMaxNestingDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
    } catch (const std::exception&) { // jsoncpp throws when the stack limit is passed
        return Json::Value();
    }
    // Every data file of the program is an object; anything else would make member access throw.
    return value.isObject() ? value : Json::Value();
}

int WriteJsonFile(const std::filesystem::path& path, const Json::Value& value, bool* ok) {
    if (ok) *ok = false;
    Json::StyledWriter writer; // the layout the data files have always had
    const std::string text = writer.write(value) + "\n";

    // Temporary file in the same folder, flushed, then renamed over the old one.
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return 0;
    bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    written = written && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!written) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (ok) *ok = true;
    return 0;
}

std::string MakeTimestampId() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char id[64];
    std::snprintf(id, sizeof id, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return id;
}

std::string FileTitle(const std::filesystem::path& path) {
    return path.stem().string();
}

} // namespace talonyx
