// The colour picker: colours shown and typed, a collected slot filled from a preset and kept in the
// picker file across openings, the default copy taking the place of a deleted file, the result.
#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/colour_picker.h"
#include "app_test_support.h"
#include "profiles/json_file.h"
#include "support/temp_dir.h"
#include "ui/controls.h"
#include "ui/language.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

class ColourPicker : public ::testing::Test {
protected:
    // Layouts are loaded from the skin folder of the source tree, whatever folder the test runs
    // in.
    void SetUp() override { SetResourceFolder(QString::fromStdString(SourceFolder("skin").string())); }

    // Each opening uses the same user file in the temporary folder and the default copy from
    // DefaultData. A failed Create is recorded as a failure, but the window is still returned.
    std::unique_ptr<CColorSelectWnd> Open() {
        auto window = std::make_unique<CColorSelectWnd>(userFile, SourceFolder("DefaultData") /
                                                                      ColourPickerFile::kFileName);
        EXPECT_TRUE(
            window->Create(nullptr, QStringLiteral("PalletDialog"), Qt::Tool | Qt::FramelessWindowHint));
        return window;
    }
    static QString Text(CColorSelectWnd& window, const char* name) {
        return window.FindControl<QLineEdit>(QString::fromLatin1(name))->text();
    }
    // The text alone is not taken: the picker reads an edit when it loses focus, so a FocusOut is
    // sent. In the test, "300" becomes 255 and an empty text becomes 0.
    static void Type(CColorSelectWnd& window, const char* name, const char* text) {
        auto* edit = window.FindControl<QLineEdit>(QString::fromLatin1(name));
        edit->setText(QString::fromLatin1(text));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    static void Choose(CColorSelectWnd& window, const QString& name) {
        QWidget* option = window.FindControl(name);
        ASSERT_NE(option, nullptr) << name.toStdString();
        SetSelected(option, true, true);
    }

    TempDir dir;
    // Absent until the first Open writes it from the default copy.
    std::filesystem::path userFile = dir / ColourPickerFile::kFileName;
};

TEST_F(ColourPicker, ShowsAndTakesTypedColours) {
    auto window = Open();
    window->ShowColour(qRgb(16, 32, 48));
    EXPECT_EQ(Text(*window, "color_edit_r"), QStringLiteral("16"));
    EXPECT_EQ(Text(*window, "color_edit_g"), QStringLiteral("32"));
    EXPECT_EQ(Text(*window, "color_edit_b"), QStringLiteral("48"));
    Type(*window, "color_edit_b", "300");
    EXPECT_EQ(Text(*window, "color_edit_b"), QStringLiteral("255"));
    EXPECT_EQ(qBlue(window->CurrentColour()), 255);
    Type(*window, "color_edit_r", "");
    EXPECT_EQ(Text(*window, "color_edit_r"), QStringLiteral("0"));

    // Confirming returns the preview's colour.
    window->FindControl<QAbstractButton>(QStringLiteral("okbtn"))->click();
    // Red was emptied to 0, green is still 32 (0x20) and blue was clamped to 255, so the result is
    // 0x0020FF. The top byte is masked off.
    EXPECT_EQ(window->ResultColour() & 0xFFFFFF, 0x0020FFu);
}

TEST_F(ColourPicker, CollectedColoursSurviveAReopening) {
    ASSERT_FALSE(std::filesystem::exists(userFile));
    {
        auto window = Open();
        EXPECT_TRUE(std::filesystem::exists(userFile)) << "written from the default copy";
        // Selecting preset 5 afterwards fills the slot that is still selected with that preset's
        // colour.
        Choose(*window, QStringLiteral("collect_color_option_2")); // empty: only selected
        Choose(*window, QStringLiteral("color_option_5"));
        EXPECT_EQ(window->CurrentColour() & 0xFFFFFF, 0x80FF00u);
    }
    const Json::Value file = ReadJsonFile(userFile);
    const Json::Value& slot = file["coloroptioninfo"]["palletDialogcollectcoloroption"][2];
    EXPECT_EQ(slot["UserData"].asString(), "1");
    // The slot holds its colour as eight hex digits with FF in front of 80FF00, and UserData "1"
    // marks it as filled.
    EXPECT_EQ(slot["color"].asString(), "FF80FF00");
    EXPECT_EQ(file["coloroptioninfo"]["palletDialogcoloroption_selectitem"].asInt(), 5);

    auto again = Open();
    QWidget* kept = again->FindControl(QStringLiteral("collect_color_option_2"));
    EXPECT_EQ(UserData(kept), QStringLiteral("1"));
    EXPECT_FALSE(IsSelected(kept)) << "no slot is selected after opening";
    // -1 when no collected slot is selected.
    EXPECT_EQ(again->CollectedIndex(), -1);
    // Choosing the filled slot shows its colour.
    Choose(*again, QStringLiteral("collect_color_option_2"));
    EXPECT_EQ(Text(*again, "color_edit_g"), QStringLiteral("255"));

    // A picker file that is not JSON is replaced by the default copy at the next opening.
    dir.Write(ColourPickerFile::kFileName, "not json");
    // The file written above is not JSON, so opening replaces it with the default copy, and the
    // slot filled earlier comes back empty.
    auto fresh = Open();
    EXPECT_TRUE(ReadJsonFile(userFile).isObject());
    EXPECT_TRUE(UserData(fresh->FindControl(QStringLiteral("collect_color_option_2"))).isEmpty());
}

} // namespace
} // namespace talonyx::test
