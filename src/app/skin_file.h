#pragma once
#include <optional>

#include <QString>

namespace talonyx {

// "main.ini" in the user folder: [SKINIMAGE] FLAGS ("1" a picture of the picker, "0" reset) and IMAGE.
inline constexpr char kDefaultBackground[] = "common/background.png";

struct SkinFileEntry {
    QString flags;
    QString image;
};

QString DefaultSkinFile();
// Nothing when the file or its picture entry is missing.
std::optional<SkinFileEntry> ReadSkinFile(const QString& file);
// Replaces the file in one step; false when it could not be written (nobody is told, as before).
bool WriteSkinFile(const QString& file, const SkinFileEntry& entry);

// The file a picture name stands for: below the skin folder unless absolute. Empty when it is no
// picture Qt can read, so a broken entry keeps the layout's background.
QString ResolveSkinPicture(const QString& image);

} // namespace talonyx
