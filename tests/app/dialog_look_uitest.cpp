// The windows Qt draws for the program (file dialogs, their overwrite question, drop-down lists) and the
// program's own message window, under the program's dark look: every text stands out from what is
// behind it, and a plain notice's OK is no warning.
#include <algorithm>
#include <cmath>
#include <map>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "app/message_window.h"
#include "app_test_support.h"
#include "page_skin_support.h"
#include "support/temp_dir.h"
#include "ui/program_palette.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// Each 0..1 channel is linearised (small values divided by 12.92, larger ones raised to the power
// 2.4) and then weighted with green heaviest, so white gives 1 and black gives 0.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of the web's accessibility rules: 4.5 is enough for normal text.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The brighter colour always goes on top, so argument order does not matter: white on black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and any colour on itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the widget is painted in, as its window shows it: what its text stands on.
QColor Background(QWidget* widget) {
    QWidget* window = widget->window();
    // The widget's rectangle is grabbed from its window, so whatever the parents paint behind the
    // widget is counted too.
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // A zero-sized grab leaves the map empty, and the result is then an invalid QColor.
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

QColor TextColour(const QWidget* widget) {
    // Line edits, combo boxes and item views draw their text in QPalette::Text; labels and buttons
    // use their foreground role.
    const bool holdsText = qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
                           qobject_cast<const QAbstractItemView*>(widget);
    return widget->palette().color(holdsText ? QPalette::Text : widget->foregroundRole());
}

// Every visible text-bearing control of `window`.
void ExpectReadable(QWidget* window) {
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Hidden widgets and those under 8 pixels on a side are skipped, because their grab would
        // be only a few pixels.
        if (!w->isVisible() || w->width() < 8 || w->height() < 8) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractItemView*>(w))
            continue;
        // A label without text has nothing to read, so it is not judged.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->text().isEmpty()) continue;
        const QColor text = TextColour(w);
        const QColor back = Background(w);
        EXPECT_GE(Contrast(text, back), 4.5)
            << w->metaObject()->className() << " " << w->objectName().toStdString() << ": "
            << text.name().toStdString() << " on " << back.name().toStdString();
        ++checked;
    }
    // At least three controls must be checked, so a window where the filter finds almost nothing
    // cannot pass.
    EXPECT_GE(checked, 3);
}

class DialogLook : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The palette and skin are applied once for the whole suite; teardown clears the style
        // sheet so later suites do not inherit it.
        ApplyProgramPalette(*qApp);
        UseProgramSkin();
    }
    static void TearDownTestSuite() { qApp->setStyleSheet({}); }
};

TEST_F(DialogLook, FileDialogsTheirQuestionAndDropDownListsAreReadable) {
    TempDir dir;
    dir.Write("Game.json", "{}");
    QFileDialog dialog(nullptr, QStringLiteral("Export"), QString::fromStdString(dir.path().string()),
                       QStringLiteral("Profiles (*.json)"));
    // Qt's own widget dialog is used instead of the platform one, so its controls exist as
    // children to inspect, and WA_DontShowOnScreen lets it paint without appearing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    QTest::qWait(200);
    ExpectReadable(&dialog);

    // The drop-down list of file types: dark, no light bars round the rows.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->showPopup();
    // The popup is the view's top-level container, so the grab includes the frame around the rows.
    QWidget* popup = types->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    const QImage shown = popup->grab().toImage();
    int whitish = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = QColor::fromRgb(shown.pixel(x, y));
            // A pixel is whitish when all three channels exceed 0xC0; under 2% is allowed, so a
            // 200×100 popup must have fewer than 400.
            whitish += std::min({c.red(), c.green(), c.blue()}) > 0xC0 ? 1 : 0;
        }
    }
    EXPECT_LT(whitish, shown.width() * shown.height() / 50) << "light grey or white in the drop-down list";
    types->hidePopup();

    QMessageBox overwrite(QMessageBox::Warning, QStringLiteral("Export"),
                          QStringLiteral("Game.json already exists. Do you want to replace it?"),
                          QMessageBox::Yes | QMessageBox::No);
    overwrite.setAttribute(Qt::WA_DontShowOnScreen);
    overwrite.show();
    QTest::qWait(50);
    ExpectReadable(&overwrite);
}

TEST_F(DialogLook, APlainNoticeIsReadableAndItsOkIsNoWarning) {
    // Both button sets are tried: the confirm button's main colour must be red with kOkCancel and
    // must not be red with kOk.
    for (const int buttons : {CMsgWnd::kOk, CMsgWnd::kOkCancel}) {
        auto* notice = new CMsgWnd();
        ASSERT_TRUE(notice->Create(nullptr, {}, Qt::Tool | Qt::FramelessWindowHint));
        notice->SetMessage(QStringLiteral("message_text_7"), true);
        notice->SetButtons(buttons);
        notice->setAttribute(Qt::WA_DontShowOnScreen);
        notice->show();
        QTest::qWait(50);
        ExpectReadable(notice);
        const QColor ok = Background(notice->FindControl(QStringLiteral("confirm_btn")));
        // Red means red is more than twice both blue and green: #C02020 counts as red, #808080
        // does not.
        const bool red = ok.red() > 2 * ok.blue() && ok.red() > 2 * ok.green();
        EXPECT_EQ(red, buttons == CMsgWnd::kOkCancel) << ok.name().toStdString();
        notice->Close(0);
    }
}

} // namespace
} // namespace talonyx::test
