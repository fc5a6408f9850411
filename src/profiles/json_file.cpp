#include "profiles/json_file.h"

#include "profiles/json_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <json/reader.h>
#include <json/writer.h>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace talonyx {
namespace {

// Deeply nested input would otherwise recurse through the parser and the writer.
constexpr int kMaxNestingDepth = 200;
// Temporary files are "<file>.talonyx-XXXXXX" beside the file they replace.
constexpr std::string_view kTempInfix = ".talonyx-";
constexpr size_t kTempRandomLength = 6; // what mkstemp fills in
// Symlinks followed before a write gives up on finding the file a link names.
constexpr int kMaxLinkHops = 16;

// The temporary files this process is writing, which a stray sweep must leave alone.
std::mutex& LiveTempMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& LiveTempFiles() {
    static std::set<std::string> files;
    return files;
}

bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file a write to `path` must replace: `path` itself, or the end of its chain of symlinks.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    std::error_code ec;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
        const auto link = std::filesystem::read_symlink(target, ec);
        if (ec) return path;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return path; // a loop: the rename then replaces the link, as before links were followed
}

// Makes a finished rename survive a power loss.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool IsTempFileName(std::string_view name) {
    const size_t at = name.rfind(kTempInfix);
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view random = name.substr(at + kTempInfix.size());
    return random.size() == kTempRandomLength && std::all_of(random.begin(), random.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c));
           });
}

} // namespace

Json::Value ReadJsonFile(const std::filesystem::path& path, std::string* bytes) {
    if (bytes) bytes->clear();
    std::error_code ec;
    // Only a regular file is opened: a FIFO or a device would block the read.
    if (!std::filesystem::is_regular_file(path, ec)) return Json::Value();
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxJsonFileSize) return Json::Value();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Json::Value();
    std::string text(size, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != size) return Json::Value();
    if (bytes) *bytes = text;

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

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty()) return false;
    const std::filesystem::path target = WriteTarget(path);
    // Temporary file beside the file it replaces, flushed to the disk, then renamed over it.
    std::string temp = target.string() + std::string(kTempInfix) + std::string(kTempRandomLength, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    {
        std::lock_guard lock(LiveTempMutex());
        LiveTempFiles().insert(temp);
    }
    bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    written = written && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!written) ::unlink(temp.c_str());
    {
        std::lock_guard lock(LiveTempMutex());
        LiveTempFiles().erase(temp);
    }
    if (written) SyncFolder(target.parent_path());
    return written;
}

int WriteJsonFile(const std::filesystem::path& path, const Json::Value& value, bool* ok) {
    const bool written = WriteFileAtomically(path, StyledJsonText(value) + "\n");
    if (ok) *ok = written;
    return 0;
}

int RemoveStrayTempFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    int removed = 0;
    std::lock_guard lock(LiveTempMutex());
    for (; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code statusError;
        if (!entry.is_regular_file(statusError) || entry.is_symlink(statusError)) continue;
        if (!IsTempFileName(entry.path().filename().native())) continue;
        if (LiveTempFiles().contains(entry.path().string())) continue;
        if (std::filesystem::remove(entry.path(), statusError)) ++removed;
    }
    return removed;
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
