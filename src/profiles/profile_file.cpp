/*
 * Reads profile files and writes one device's settings back without losing what the file held.
 * ReadProfileFile marks a file whose content a save would drop, meaning unparsable bytes or a
 * "Device" of the wrong shape, and keeps those bytes. StoreDeviceSettings then saves a ".bad" copy
 * first, writes, and reports the copy. The reporter is process-wide, set with
 * SetDamagedFileReporter and guarded by a mutex.
 */
#include "profiles/profile_file.h"

#include <mutex>

#include "profiles/json_access.h"
#include "profiles/json_file.h"

namespace talonyx {
namespace {

// A file that exists and is not simply empty: something a user may want back.
bool HoldsSomething(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    // A regular file counts when its size is nonzero or unknown; any other existing entry, such as
    // a folder, counts too.
    if (std::filesystem::is_regular_file(path, ec)) return std::filesystem::file_size(path, ec) != 0 || ec;
    return true;
}

std::mutex& ReporterMutex() {
    static std::mutex m;
    return m;
}
DamagedFileReporter& Reporter() {
    static DamagedFileReporter reporter;
    return reporter;
}

} // namespace

ProfileFile ReadProfileFile(const std::filesystem::path& path, Json::ArrayIndex index) {
    ProfileFile file;
    std::string bytes;
    Json::Value document = ReadJsonFile(path, &bytes);
    if (document.isNull()) {
        // A missing or empty file has nothing to lose. When the bytes were not read, for instance
        // a file that is too large, they stay empty and KeepBadCopy copies the file itself.
        file.dropsContent = HoldsSomething(path);
        if (file.dropsContent) file.bytes = std::move(bytes);
        return file;
    }
    const Json::Value& device = MemberOf(document, "Device");
    // A "Device" that is not an array is lost as a whole. Otherwise only the element at `index` is
    // replaced, and a missing or null element loses nothing.
    if (!device.isNull() && !device.isArray()) {
        file.dropsContent = true;
    } else {
        const Json::Value& element = ElementOf(device, index);
        file.dropsContent = !element.isNull() && !element.isObject();
    }
    if (file.dropsContent) file.bytes = std::move(bytes);
    file.document = std::move(document);
    return file;
}

const Json::Value& DeviceSettings(const Json::Value& document, Json::ArrayIndex index) {
    const Json::Value& element = ElementOf(MemberOf(document, "Device"), index);
    if (element.isObject()) return element;
    // A static null, so the returned reference stays valid for the caller.
    static const Json::Value null;
    return null;
}

bool StoreDeviceSettings(ProfileFile file, const std::filesystem::path& path, const Json::Value& settings,
                         Json::ArrayIndex index) {
    if (path.empty()) return false;
    std::filesystem::path copy;
    if (file.dropsContent) {
        copy = KeepBadCopy(path, file.bytes);
        // Without a copy nothing is written, so damaged content is never overwritten unkept.
        if (copy.empty()) return false;
    }
    ArrayElement(ObjectMember(file.document, "Device"), index) = settings;
    bool written = false;
    WriteJsonFile(path, file.document, &written);
    // The report comes after the write and happens whether or not the write succeeded.
    if (!copy.empty()) ReportDamagedFile(path, copy);
    return written;
}

std::filesystem::path KeepBadCopy(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    // The plain ".bad" name is tried first; when it is taken, a timestamped name is tried.
    // copy_file with no options fails on an existing target, and the symlink_status check keeps an
    // existing file or link from being written through.
    for (const std::string& suffix : {std::string(".bad"), "." + MakeTimestampId() + ".bad"}) {
        std::filesystem::path copy = path;
        copy += suffix;
        if (bytes.empty()) {
            if (std::filesystem::copy_file(path, copy, std::filesystem::copy_options::none, ec)) return copy;
        } else if (std::filesystem::symlink_status(copy, ec).type() ==
                       std::filesystem::file_type::not_found &&
                   WriteFileAtomically(copy, bytes)) {
            return copy;
        }
    }
    return {};
}

void SetDamagedFileReporter(DamagedFileReporter reporter) {
    std::lock_guard lock(ReporterMutex());
    Reporter() = std::move(reporter);
}

void ReportDamagedFile(const std::filesystem::path& file, const std::filesystem::path& copy) {
    DamagedFileReporter reporter;
    {
        std::lock_guard lock(ReporterMutex());
        // The reporter is copied under the lock and called outside it, so it may itself call
        // SetDamagedFileReporter without a deadlock.
        reporter = Reporter();
    }
    if (reporter) reporter(file, copy);
}

} // namespace talonyx
