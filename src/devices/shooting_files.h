#pragma once
#include <filesystem>

#include "devices/shooting_image.h"

namespace talonyx {

// What became of a change to a shooting file. The user's file is unchanged by every result but Done.
enum class ShootingFileResult {
    Done,
    Unreadable,  // missing, empty, too large or not JSON
    NotAPattern, // JSON, but not the events of a shooting pattern, or more than the image takes
    OwnFile,     // an export onto a file of the program's own folders
    WriteFailed,
};

// The mouse's four shooting files in its user folder ("ShootData_" g ".Shoot"), each with its default
// copy in the default folder. The files are the only store of the patterns.
class ShootingFiles {
public:
    ShootingFiles() = default;
    ShootingFiles(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
        : userFolder_(std::move(userFolder)), defaultFolder_(std::move(defaultFolder)) {}

    // Empty for a gun out of range or a folder not set.
    std::filesystem::path UserFile(int gun) const;
    std::filesystem::path DefaultFile(int gun) const;

    // The default pattern replaces the user's file.
    ShootingFileResult Reset(int gun) const;
    // Every gun whose user file reads as nothing gets its default.
    void EnsureAll() const;
    Bullet ReadBullet(int gun, int bullet) const;
    // Writes bullet `bullet` into the user file, keeping everything else it holds.
    ShootingFileResult SaveBullet(int gun, int bullet, const Bullet& value) const;
    // The file at `source`, byte for byte, as the gun's pattern, when it is a shooting pattern.
    ShootingFileResult Import(int gun, const std::filesystem::path& source) const;
    // The gun's user file, byte for byte, to `target`; never onto the program's own files (the user
    // folders of every device, the default folder).
    ShootingFileResult Export(int gun, const std::filesystem::path& target) const;

private:
    ShootingFileResult CopyPattern(const std::filesystem::path& from, const std::filesystem::path& to) const;

    std::filesystem::path userFolder_;
    std::filesystem::path defaultFolder_;
};

} // namespace talonyx
