/*
 * Reads and writes the remembered skin choice in an INI file through QSettings. It also checks
 * that a picture entry names an image Qt can read.
 */
#include "app/skin_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include "platform/folders.h"
#include "ui/resources.h"

namespace talonyx {

namespace {
constexpr char kGroup[] = "SKINIMAGE";
constexpr char kFlags[] = "FLAGS";
constexpr char kImage[] = "IMAGE";

// A value with a comma reads back as a list.
QString Text(const QVariant& value) {
    // QSettings splits an unquoted value at its commas, so joining brings back "a,b" rather than a
    // list.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}
} // namespace

QString DefaultSkinFile() {
    const auto folder = UserFolder("");
    // Empty when there is no user folder; ReadSkinFile and WriteSkinFile treat an empty name as no
    // file.
    return folder.empty() ? QString() : QString::fromStdString((folder / "main.ini").string());
}

std::optional<SkinFileEntry> ReadSkinFile(const QString& file) {
    if (file.isEmpty() || !QFileInfo::exists(file)) return std::nullopt;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(kGroup));
    if (!ini.contains(QString::fromLatin1(kImage))) return std::nullopt;
    // A missing FLAGS entry reads as empty text; only IMAGE is required.
    return SkinFileEntry{Text(ini.value(QString::fromLatin1(kFlags))),
                         Text(ini.value(QString::fromLatin1(kImage)))};
}

bool WriteSkinFile(const QString& file, const SkinFileEntry& entry) {
    if (file.isEmpty()) return false;
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(kGroup));
    ini.setValue(QString::fromLatin1(kFlags), entry.flags);
    ini.setValue(QString::fromLatin1(kImage), entry.image);
    ini.endGroup();
    // sync forces the write now, so status reports whether it succeeded.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString ResolveSkinPicture(const QString& image) {
    if (image.isEmpty()) return {};
    const QString file = QDir::isAbsolutePath(image) ? image : ResolveResource(image);
    QImageReader reader(file);
    // canRead checks the file itself, so a missing file or a non-image gives an empty result.
    return reader.canRead() ? file : QString();
}

} // namespace talonyx
