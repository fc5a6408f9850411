#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace talonyx {

// A profile file as read before one element of its "Device" array is replaced.
struct ProfileFile {
    Json::Value document{Json::objectValue}; // the whole file; an empty object when it had nothing usable
    // Replacing the element would drop something the file holds: the file is not a JSON object (but
    // not empty either), "Device" is not an array, or the element is neither null nor an object.
    bool dropsContent = false;
    std::string bytes; // the file as read, for the copy kept when content is dropped
};

ProfileFile ReadProfileFile(const std::filesystem::path& path, Json::ArrayIndex index);

// The settings object at "Device"[index], or null when the document holds no object there.
const Json::Value& DeviceSettings(const Json::Value& document, Json::ArrayIndex index);

// Puts `settings` at "Device"[index] of `file` and writes it to `path`, keeping every other member.
// When that drops content of the old file, the old file is first copied beside itself
// (KeepBadCopy) and the copy reported (ReportDamagedFile); without a copy nothing is written. True
// when the new file is in place.
bool StoreDeviceSettings(ProfileFile file, const std::filesystem::path& path, const Json::Value& settings,
                         Json::ArrayIndex index);

// Copies `path` to "<path>.bad", or to "<path>.<timestamp>.bad" when that exists already: `bytes` when
// given (the file as it was read, whatever happened to it since), else the file as it is now. The
// path of the copy; empty when no copy could be made.
std::filesystem::path KeepBadCopy(const std::filesystem::path& path, std::string_view bytes = {});

// Who is told when a damaged or foreign file was set aside as `copy` and `file` replaced: the program
// shows it to the user. Called from whichever thread saved the file; set once at start.
using DamagedFileReporter =
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& copy)>;
void SetDamagedFileReporter(DamagedFileReporter reporter);
void ReportDamagedFile(const std::filesystem::path& file, const std::filesystem::path& copy);

} // namespace talonyx
