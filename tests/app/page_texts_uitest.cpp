// What a user reads on every page with every emulated device plugged in: no bare text id, and device
// names that read like products'.
#include <regex>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "connection_test_support.h"
#include "emulator/emu_kind.h"
#include "ui/controls.h"
#include "ui/language.h"

namespace talonyx::test {
namespace {

// Text ids are words joined by '_' ("message_text_2", "Phone_type_no_device"); a shown text like that
// is one the language did not resolve.
bool LooksLikeTextId(const QString& text) {
    static const std::regex id("[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9]+)+");
    return std::regex_match(text.toStdString(), id);
}

// The texts of `root` a user can see now, each with the control that shows it.
std::vector<std::pair<QString, QString>> ShownTexts(QWidget* root) {
    std::vector<std::pair<QString, QString>> texts;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || qobject_cast<QLineEdit*>(w)) continue;
        const QString name = w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) texts.emplace_back(name, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.emplace_back(name, button->text());
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.emplace_back(name, combo->itemText(i));
        }
        if (!w->toolTip().isEmpty()) texts.emplace_back(name, w->toolTip());
    }
    return texts;
}

class PageTexts : public ConnectionFixture {
protected:
    void TearDown() override { CLanguage::Instance().Clear(); }
};

TEST_F(PageTexts, NoPageShowsATextIdAndDevicesAreNamedLikeProducts) {
    auto window = MakeShown();
    for (emu::EmuKind kind : emu::kAllEmuKinds) {
        if (!emu::IsReceiver(kind)) emulator_.Plug(kind);
    }
    ASSERT_TRUE(WaitUntil([&] { return window->Devices()->CountVisible().count == 4; }, 8000));
    CLanguage::Instance().Load(SourceFolder("DefaultData") / "lan_en.json");

    QStringList names;
    window->ForEachDevicePage([&](const QString& model) {
        // The mouse pad shows its phone charger once its first status read is in.
        QTest::qWait(300);
        for (const auto& [control, text] : ShownTexts(window.get())) {
            EXPECT_FALSE(LooksLikeTextId(text))
                << model.toStdString() << ": " << control.toStdString() << " shows " << text.toStdString();
        }
    });
    for (int n = 0; n < window->Devices()->Count(); ++n) {
        CDeviceOptionUI* entry = window->Devices()->Entry(n);
        if (!entry || !entry->IsVisibleFlag()) continue;
        if (auto* label = FindSubControl<QLabel>(entry, QString::fromLatin1(CDeviceOptionUI::kNameLabel)))
            names << label->text();
    }
    names.sort();
    EXPECT_EQ(names.join(u','), QStringLiteral("Headset,Keyboard,Mouse,Mouse pad"));
    // The files stay where they were.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "TALONYX" / "keyboard"));
}

} // namespace
} // namespace talonyx::test
