#include "app/language_choice.h"

#include <array>

#include <QFontDatabase>

#include "app/app_log.h"
#include "app/language_list.h"
#include "app/program_fonts.h"
#include "platform/folders.h"
#include "ui/fonts.h"
#include "ui/language.h"
#include "ui/window_base.h"

namespace talonyx {
namespace {

struct FontSpec {
    int id;
    int pixelSize;
    bool bold = false;
    bool underline = false;
};

constexpr int kDefaultFontSize = 14;
constexpr std::array kFontSet{
    FontSpec{0, 15},        FontSpec{1, 14, false, true},
    FontSpec{2, 18},        FontSpec{3, 30},
    FontSpec{4, 16},        FontSpec{5, 20},
    FontSpec{6, 22},        FontSpec{7, 14},
    FontSpec{8, 12},        FontSpec{9, 11},
    FontSpec{10, 10},       FontSpec{11, 28},
    FontSpec{50, 18, true},
};

// Faces that cover Latin, Simplified and Traditional Chinese, best first. The Thai file of Font/ is
// reached through Qt's per-glyph fallback.
constexpr std::array kFacePreference{"Noto Sans CJK SC", "Noto Sans CJK TC", "Source Han Sans SC",
                                     "WenQuanYi Micro Hei", "Droid Sans Fallback"};

// The languages whose texts were drawn with a face of their own keep the rule of when the set is
// rebuilt, so that giving one of them its own face again only needs a new face table.
bool UsesOwnFace(int index) {
    return index == 0 || index == 2 || index == 15;
}

void CreateFontSet() {
    const QString face = LanguageChoice::InterfaceFace();
    CFontTable& fonts = CFontTable::Instance();
    fonts.RemoveAll();
    for (const FontSpec& spec : kFontSet)
        fonts.AddFont(spec.id, face, spec.pixelSize, spec.bold, spec.underline);
    fonts.SetDefaultFont(face, kDefaultFontSize);
    for (CWindowBase* window : CWindowBase::Windows())
        fonts.Apply(window->Root(), window->Dpi());
    qCDebug(lcApp) << "font set created with face" << face;
}

QString Path(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

LanguageChoice::LanguageChoice(SettingsStore& store, std::filesystem::path languageConfig)
    : store_(store),
      config_(languageConfig.empty() ? DefaultDataFolder() / "Language.config" : std::move(languageConfig)) {}

bool LanguageChoice::FontSetChanges(int from, int to) {
    return UsesOwnFace(to) || from == -1 || UsesOwnFace(from);
}

QString LanguageChoice::InterfaceFace() {
    const QStringList families = QFontDatabase::families();
    for (const char* face : kFacePreference) {
        if (families.contains(QLatin1String(face), Qt::CaseInsensitive)) return QLatin1String(face);
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

int LanguageChoice::ReadLanguageIndex() const {
    const int id = store_.GetInt(kStoreValue).value_or(kUnsetLanguageId);
    std::string error;
    const auto list = ReadLanguageList(config_, error);
    if (!list) {
        qCWarning(lcApp).noquote() << QString::fromStdString(error) << "- using language 0";
        return 0;
    }
    return FindLanguageIndex(*list, id).value_or(0);
}

bool LanguageChoice::ApplyLanguage(int index) {
    if (index == current_) return false;
    std::string error;
    const auto list = ReadLanguageList(config_, error);
    if (index < 0 || (list && static_cast<size_t>(index) >= list->size())) {
        qCWarning(lcApp) << "language" << index << "is not in" << Path(config_) << "- keeping language"
                         << current_;
        return false;
    }
    // A language of another script brings its font files; when they give the interface a better face,
    // the font set takes it whatever the rule of its rebuilding says.
    bool faceChanged = false;
    if (list) {
        const FontScript script = ScriptOfLanguage((*list)[static_cast<size_t>(index)].id);
        if (script != FontScript::Latin) {
            const QString before = InterfaceFace();
            LoadProgramFonts(ProgramFolder(), script);
            faceChanged = current_ != -1 && InterfaceFace() != before;
        }
    }
    if (faceChanged || FontSetChanges(current_, index)) CreateFontSet();
    current_ = index;

    CLanguage& language = CLanguage::Instance();
    if (!list) {
        // Without the list there is no file to load: every window shows the texts of its layout.
        qCWarning(lcApp).noquote() << QString::fromStdString(error)
                                   << "- no language texts; the remembered language is kept";
        language.SetLanguageName({});
        language.Clear();
        return true;
    }

    const LanguageEntry& entry = (*list)[static_cast<size_t>(index)];
    language.SetLanguageName(QString::fromStdString(entry.name));
    const std::filesystem::path folder = config_.parent_path();
    if (entry.file.empty() || !language.Load(folder / entry.file)) {
        qCWarning(lcApp).noquote() << QStringLiteral("language %1 (%2): file \"%3\" could not be loaded")
                                          .arg(index)
                                          .arg(QString::fromStdString(entry.name),
                                               QString::fromStdString(entry.file));
        // Text ids mean nothing to a user; the first language's texts are better than none.
        const LanguageEntry& first = list->front();
        if (index != 0 && !first.file.empty() && language.Load(folder / first.file))
            qCWarning(lcApp).noquote() << "showing the texts of" << QString::fromStdString(first.name);
    }

    if (!entry.id) {
        qCWarning(lcApp) << "language" << index << "has no Language_ID; the remembered language is kept";
    } else if (store_.SetInt(kStoreValue, *entry.id)) {
        qCDebug(lcApp) << "language id" << *entry.id << "stored";
    } else {
        qCWarning(lcApp) << "language id" << *entry.id << "could not be stored in the settings";
    }
    return true;
}

} // namespace talonyx
