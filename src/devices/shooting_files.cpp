/*
 * Manages a mouse's four shooting pattern files: a user copy per gun in the user folder and a
 * default copy in the default folder. Reset, Import and Export all go through CopyPattern, which
 * reads the source, checks it is a shooting pattern and writes the bytes it read, unchanged and
 * atomically, to the target. SaveBullet instead edits one bullet of the parsed user file and
 * writes the document back. Export refuses targets inside the program's own folders.
 */
#include "devices/shooting_files.h"

#include <string>
#include <system_error>

#include "profiles/json_file.h"

namespace talonyx {
namespace {

std::filesystem::path Inside(const std::filesystem::path& folder, int gun) {
    // The gun must be 0 to kShootingGuns - 1; gun 4 or an unset folder gives an empty path, which
    // every caller treats as failure.
    return folder.empty() || gun < 0 || gun >= kShootingGuns ? std::filesystem::path()
                                                             : folder / ShootingFileName(gun);
}

// Whether `path` lies in `folder` (both resolved, links followed as far as they exist).
bool LiesIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // weakly_canonical resolves the parts that exist and normalises the rest, so a target not yet
    // created can still be compared.
    const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    const auto f = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error) return true; // a path that cannot be told is not written to
    // Compares element by element: folder /a/b against /a/b/c.Shoot runs off the end of the
    // folder, so the path lies in it, while /a/bc.Shoot differs at its last element.
    auto [fEnd, pAt] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    // A trailing separator of the folder leaves an empty last element.
    return fEnd == f.end() || (std::next(fEnd) == f.end() && fEnd->empty());
}

} // namespace

std::filesystem::path ShootingFiles::UserFile(int gun) const {
    return Inside(userFolder_, gun);
}

std::filesystem::path ShootingFiles::DefaultFile(int gun) const {
    return Inside(defaultFolder_, gun);
}

ShootingFileResult ShootingFiles::CopyPattern(const std::filesystem::path& from,
                                              const std::filesystem::path& to) const {
    if (from.empty() || to.empty()) return ShootingFileResult::Unreadable;
    std::string bytes;
    // The raw bytes are kept so the target gets the file exactly as read, not a reformatted
    // document.
    const Json::Value document = ReadJsonFile(from, &bytes);
    if (document.isNull()) return ShootingFileResult::Unreadable;
    if (ShootingPatternFault(document)) return ShootingFileResult::NotAPattern;
    return WriteFileAtomically(to, bytes) ? ShootingFileResult::Done : ShootingFileResult::WriteFailed;
}

ShootingFileResult ShootingFiles::Reset(int gun) const {
    return CopyPattern(DefaultFile(gun), UserFile(gun));
}

void ShootingFiles::EnsureAll() const {
    for (int g = 0; g < kShootingGuns; ++g)
        if (const auto path = UserFile(g); !path.empty() && ReadJsonFile(path).isNull()) Reset(g);
}

Bullet ShootingFiles::ReadBullet(int gun, int bullet) const {
    const auto path = UserFile(gun);
    return path.empty() ? Bullet{} : talonyx::ReadBullet(ReadJsonFile(path), bullet);
}

ShootingFileResult ShootingFiles::SaveBullet(int gun, int bullet, const Bullet& value) const {
    const auto path = UserFile(gun);
    if (path.empty() || bullet < 0 || bullet >= kShootingBullets) return ShootingFileResult::WriteFailed;
    // A missing file reads as null; WriteBullet then starts a fresh document that holds only this
    // bullet's events.
    Json::Value document = ReadJsonFile(path);
    WriteBullet(document, bullet, value);
    bool ok = false;
    WriteJsonFile(path, document, &ok);
    return ok ? ShootingFileResult::Done : ShootingFileResult::WriteFailed;
}

ShootingFileResult ShootingFiles::Import(int gun, const std::filesystem::path& source) const {
    return CopyPattern(source, UserFile(gun));
}

ShootingFileResult ShootingFiles::Export(int gun, const std::filesystem::path& target) const {
    if (target.empty()) return ShootingFileResult::WriteFailed;
    // The user folders of all devices share one parent.
    if (LiesIn(target, userFolder_.parent_path()) || LiesIn(target, defaultFolder_))
        return ShootingFileResult::OwnFile;
    return CopyPattern(UserFile(gun), target);
}

} // namespace talonyx
