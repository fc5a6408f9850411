/*
 * Keeps two process-wide registries: the application font files loaded into QFontDatabase, with
 * their ids, and CFontTable's map from numeric font ids to QFonts. AddFontFile and RemoveFontFiles
 * manage the first. Layouts use the second by giving a widget a font-id property, which Apply
 * resolves and scales to a DPI. ScriptOfLanguage maps a Windows language id to the script whose
 * fonts are needed.
 */
#include "ui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <vector>

#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/resources.h"

namespace talonyx {

namespace {
// The files loaded and their ids, in the order of loading.
std::vector<std::pair<QString, int>>& LoadedFontFiles() {
    // A function-local static, built on first use.
    static std::vector<std::pair<QString, int>> files;
    return files;
}

QFont MakeFont(const QString& face, int pixelSize, bool bold, bool underline, bool italic) {
    QFont font(face);
    // Zero or negative sizes become 1, the smallest pixel size QFont accepts.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setBold(bold);
    font.setUnderline(underline);
    font.setItalic(italic);
    return font;
}
} // namespace

int AddFontFile(const QString& path) {
    // A linear search by the exact path string; the same file named by a differently spelled path
    // is loaded again.
    for (const auto& [file, id] : LoadedFontFiles())
        if (file == path) return id;
    const int id = QFontDatabase::addApplicationFont(path);
    // A failed file is not recorded, so a later call tries it again.
    if (id < 0) {
        qCDebug(lcUi) << "font file" << path << "not loaded";
        return -1;
    }
    LoadedFontFiles().emplace_back(path, id);
    return id;
}

void RemoveFontFiles() {
    // Reverse order of loading, as they were stacked.
    for (auto it = LoadedFontFiles().rbegin(); it != LoadedFontFiles().rend(); ++it) {
        QFontDatabase::removeApplicationFont(it->second);
    }
    LoadedFontFiles().clear();
}

FontScript ScriptOfLanguage(std::optional<int> languageId) {
    if (!languageId) return FontScript::Latin;
    // The low ten bits of a Windows language id name the language, the rest its region.
    switch (*languageId & 0x3FF) {
    case 0x04: // Chinese
    case 0x11: // Japanese
    case 0x12: // Korean
        return FontScript::Cjk;
    case 0x1E:
        return FontScript::Thai;
    default:
        return FontScript::Latin;
    }
}

CFontTable& CFontTable::Instance() {
    static CFontTable table;
    return table;
}

void CFontTable::AddFont(int id, const QString& face, int pixelSize, bool bold, bool underline, bool italic) {
    // An id already in the table is replaced.
    fonts_[id] = MakeFont(face, pixelSize, bold, underline, italic);
}

std::optional<QFont> CFontTable::Font(int id) const {
    auto it = fonts_.find(id);
    if (it == fonts_.end()) return std::nullopt;
    return it->second;
}

void CFontTable::SetDefaultFont(const QString& face, int pixelSize, bool bold, bool underline, bool italic) {
    QApplication::setFont(MakeFont(face, pixelSize, bold, underline, italic));
}

void CFontTable::Apply(QWidget* subtree, int dpi) const {
    if (!subtree) return;
    QList<QWidget*> widgets = subtree->findChildren<QWidget*>();
    widgets.prepend(subtree);
    for (QWidget* widget : widgets) {
        bool ok = false;
        // Widgets without the property, or whose property does not convert to an int, are skipped,
        // as are ids missing from the table.
        const int id = widget->property(prop::kFontId).toInt(&ok);
        if (!ok) continue;
        std::optional<QFont> font = Font(id);
        if (!font) continue;
        // Example: a 12-pixel font at 144 DPI becomes 18 pixels. Font returns a copy, so the table
        // keeps its 96-DPI size and Apply can run again at another DPI.
        font->setPixelSize(std::max(1, ScaleForDpi(font->pixelSize(), dpi)));
        widget->setFont(*font);
    }
}

} // namespace talonyx
