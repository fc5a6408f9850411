#pragma once
#include <map>
#include <optional>

#include <QFont>
#include <QString>
#include <QWidget>

namespace talonyx {

// Font files that come with the program. The id is Qt's, or -1 when the file is missing or not a
// font (not an error: the system's fonts stand in). A file is loaded once: adding it again gives the
// id it got then.
int AddFontFile(const QString& path);
void RemoveFontFiles();

// The writing systems the program's own font files serve. Latin text needs none of them.
enum class FontScript { Latin, Cjk, Thai };
// The script a language needs, by its Windows language id; Latin for an unknown or absent id.
FontScript ScriptOfLanguage(std::optional<int> languageId);

// The numbered fonts windows use: a control with the property "fontid" = n gets font n, its pixel
// size scaled to the window's DPI.
class CFontTable {
public:
    static CFontTable& Instance();

    void AddFont(int id, const QString& face, int pixelSize, bool bold = false, bool underline = false,
                 bool italic = false);
    void RemoveAll() { fonts_.clear(); }
    std::optional<QFont> Font(int id) const;

    // The application's font for controls without a font of their own.
    void SetDefaultFont(const QString& face, int pixelSize, bool bold = false, bool underline = false,
                        bool italic = false);

    // Gives every control at or below `subtree` with "fontid" its font at `dpi`.
    void Apply(QWidget* subtree, int dpi) const;

private:
    std::map<int, QFont> fonts_;
};

} // namespace talonyx
