// The four device pages: what the devices and the routing look up in them, the keyboard picture's
// geometry, and a PNG of each page (build folder, screenshots/pages) to look at.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "app/control_classes.h"
#include "app_test_support.h"
#include "devices/device_factory.h"
#include "devices/function_code.h"
#include "devices/usb_device.h"
#include "hid/supported_devices.h"
#include "page_skin_support.h"
#include "ui/controls.h"
#include "ui/device_key_button.h"
#include "ui/language.h"
#include "ui/layout_builder.h"
#include "ui/page_controls.h"
#include "ui/resources.h"
#include "ui/select_panel.h"
#include "ui/text_ids.h"
#include "ui/ui_test_support.h"

namespace talonyx::test {
namespace {

// The page part of a device over a built page, as the program binds it.
class WidgetPage : public DevicePageBinding {
public:
    // Keeps the direct-child key buttons of the first CSelectPanelUI under root, in child order;
    // the button index the device uses in the other methods is a position in this list, and it
    // stays empty when the page has no such panel.
    explicit WidgetPage(QWidget* root) : root_(root) {
        if (auto* panel = root->findChild<CSelectPanelUI*>())
            buttons_ = panel->findChildren<CDeviceKeyButtonUI*>(Qt::FindDirectChildrenOnly);
    }
    // Gives each button's object name and UserData in the same order as buttons_, so entry i of
    // the returned list and button index i refer to the same widget.
    std::vector<PageButton> SelectPanelButtons() override {
        std::vector<PageButton> list;
        for (const CDeviceKeyButtonUI* b : buttons_)
            list.push_back({b->objectName().toStdString(), UserData(b).toStdString()});
        return list;
    }
    // None of the index methods checks its argument, so callers must pass an index below the size
    // of the list SelectPanelButtons returned.
    bool ButtonVisible(size_t button) const override { return !buttons_[button]->isHidden(); }
    void ShowButtonColour(size_t button, uint32_t colour, uint8_t level) override {
        buttons_[button]->SetLight(colour, level, true);
    }
    void EnableButton(size_t button, bool enabled) override { buttons_[button]->setEnabled(enabled); }
    // Looks the stacked widget up by the layout name under the whole page. A missing widget or an
    // out-of-range page is recorded as text such as "name page 3" and returns false, so the test
    // can list every miss after the fact.
    bool SelectTabPage(std::string_view layout, int page) override {
        auto* tabs = FindSubControl<QStackedWidget>(root_, QString::fromUtf8(layout.data(), layout.size()));
        if (!tabs || page < 0 || page >= tabs->count()) {
            missing.push_back(std::string(layout) + " page " + std::to_string(page));
            return false;
        }
        tabs->setCurrentIndex(page);
        return true;
    }
    // Filled only by SelectTabPage and read by the test once all function tabs have been shown.
    std::vector<std::string> missing;

private:
    QWidget* root_;
    QList<CDeviceKeyButtonUI*> buttons_;
};

// The page file of a kind row ("XML/DeviceXml/mousedevice.xml" → skin/XML/DeviceXml/mousedevice.ui).
QString PageFile(const DeviceKindRow& row) {
    // The kind row's layout path is taken as Latin-1 bytes.
    QString path = QString::fromLatin1(row.pageLayout.data(), static_cast<qsizetype>(row.pageLayout.size()));
    // QString::replace swaps every case-sensitive ".xml" occurrence:
    // "XML/DeviceXml/mousedevice.xml" becomes "XML/DeviceXml/mousedevice.ui" because the
    // upper-case "XML" folder does not match.
    path.replace(QStringLiteral(".xml"), QStringLiteral(".ui"));
    return test::ProgramSkinFolder() + u'/' + path;
}

// Keyboard, mouse and mouse pad have their own panel names; every other kind falls to the headset
// panel's name.
QString SelectPanelName(int kind) {
    switch (kind) {
    case kKindKeyboard:
        return QStringLiteral("device_key_light");
    case kKindMouse:
        return QStringLiteral("mouse_device_key_light");
    case kKindMousePad:
        return QStringLiteral("mousepad_device_light");
    default:
        return QStringLiteral("headset_device_light");
    }
}

// The parameter is an index into DeviceKinds(), so each kind row gets one run of every test below.
class DevicePages : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() { test::UseProgramSkin(); }
    void SetUp() override {
        row = &DeviceKinds()[GetParam()];
        CLayoutBuilder builder;
        // The fixture owns the built widget tree; a null result means the build failed, and
        // LastError carries the reason into the failure message.
        page.reset(builder.Build(PageFile(*row)));
        ASSERT_NE(page, nullptr) << PageFile(*row).toStdString() << ": " << builder.LastError().toStdString();
        ApplyTextIds(page.get());
        // The panel name depends on the row's kind, as chosen by SelectPanelName.
        panel = FindSubControl<CSelectPanelUI>(page.get(), SelectPanelName(row->kind));
        ASSERT_NE(panel, nullptr);
    }
    CDeviceKeyButtonUI* Button(const QString& name) const {
        return FindSubControl<CDeviceKeyButtonUI>(panel, name);
    }

    const DeviceKindRow* row = nullptr;
    std::unique_ptr<QWidget> page;
    CSelectPanelUI* panel = nullptr;
};

TEST_P(DevicePages, TheDeviceFindsEveryKeyAndLedOfItsTable) {
    HidBackends none;
    // An empty HidBackends is enough here, because these checks only need the device to resolve
    // its page, not to talk to hardware.
    std::unique_ptr<CTirevaleUSBDevice> device = CreateDeviceForKind(row->kind, none);
    ASSERT_NE(device, nullptr);
    auto binding = std::make_unique<WidgetPage>(page.get());
    // The raw pointer is kept because ownership of the binding moves into the device; it stays
    // valid while device lives.
    WidgetPage* bound = binding.get();
    device->SetPageBinding(std::move(binding));
    // The binding, layout path and both counts are all set before InitPage, and the checks below
    // use the same counts.
    device->SetPageDescriptionPath(std::string(row->pageLayout));
    device->SetKeyCount(row->keyCount);
    device->SetLedCount(row->ledCount);
    device->InitPage();

    // Each key index from 0 to keyCount-1 must have resolved to a button on the page.
    ASSERT_EQ(device->KeyButtons().size(), static_cast<size_t>(row->keyCount));
    for (int key = 0; key < row->keyCount; ++key)
        EXPECT_TRUE(device->KeyButtons()[static_cast<size_t>(key)].has_value()) << "key_" << key;
    ASSERT_EQ(device->LedButtons().size(), static_cast<size_t>(row->ledCount));
    for (int led = 0; led < row->ledCount; ++led)
        EXPECT_TRUE(device->LedButtons()[static_cast<size_t>(led)].has_value()) << "light_" << led;

    // Every function tab type shows pages that exist, on both tab layouts.
    for (int type = 1; type <= 8; ++type)
        device->ShowFunctionTab(type);
    // The message is only built when the expectation fails, which means missing has an entry, so
    // front() always has something to read.
    EXPECT_TRUE(bound->missing.empty()) << bound->missing.front();
}

TEST_P(DevicePages, VisibleButtonsSitInsideThePictureWithoutOverlapping) {
    std::vector<CDeviceKeyButtonUI*> shown;
    // Unlike WidgetPage, this search is recursive and takes every key button under the panel.
    for (CDeviceKeyButtonUI* b : panel->findChildren<CDeviceKeyButtonUI*>()) {
        if (b->isHidden()) continue;
        // The panel's maximum size is the picture's area, measured from the panel's own origin.
        EXPECT_TRUE(QRect(QPoint(), panel->maximumSize()).contains(b->geometry()))
            << b->objectName().toStdString();
        shown.push_back(b);
    }
    // Each pair is compared once, with j after i. QRect::intersects is false for rectangles that
    // only touch, so buttons sharing an edge pass.
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
        }
    }
}

TEST_P(DevicePages, TextIdsOfThePageAreTranslated) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const QString id = w->property("textid").toString();
        if (id.isEmpty()) continue;
        // An id the language cannot translate is expected to come back unchanged, so getting the
        // id back counts as untranslated.
        EXPECT_NE(CLanguage::Instance().Translate(id), id) << id.toStdString();
    }
}

// Not a check: writes the page as the user sees it, once plain and once with a lit preview.
TEST_P(DevicePages, WritesAPicture) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/pages");
    ASSERT_TRUE(QDir().mkpath(folder));
    // This lets show() lay the page out and grab it without a visible window.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    const QString name = page->objectName();
    EXPECT_TRUE(page->grab().save(folder + u'/' + name + QStringLiteral(".png")));

    const QList<CDeviceKeyButtonUI*> buttons = panel->findChildren<CDeviceKeyButtonUI*>();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Only buttons whose UserData names a light are coloured.
        if (UserData(buttons[i]).isEmpty()) continue;
        const QColor colour =
            QColor::fromHsv(static_cast<int>((buttons[i]->x() * 300) / panel->width()), 230, 255);
        // The colour is packed with red in the low byte, then green, then blue.
        buttons[i]->SetLight(static_cast<uint32_t>(colour.red() | colour.green() << 8 | colour.blue() << 16),
                             220, true);
    }
    EXPECT_TRUE(page->grab().save(folder + u'/' + name + QStringLiteral("_lit.png")));
}

// The test names come from modelName, so model names must be distinct and valid gtest names.
INSTANTIATE_TEST_SUITE_P(Kinds, DevicePages, ::testing::Range<size_t>(0, kDeviceKindRowCount),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(DeviceKinds()[info.param].modelName);
                         });

// The keyboard picture: every position has its button, the positions without a key are hidden and
// the others carry a label.
TEST(KeyboardPage, EveryPositionHasAButtonAndOnlyKeysAreShown) {
    // Without the fixture, this test sets the resource folder and registers the page controls
    // itself before building.
    SetResourceFolder(test::ProgramSkinFolder());
    RegisterPageControls();
    CLayoutBuilder builder;
    std::unique_ptr<QWidget> page(
        builder.Build(test::ProgramSkinFolder() + QStringLiteral("/XML/DeviceXml/keyboarddevice.ui")));
    ASSERT_NE(page, nullptr);
    auto* panel = FindSubControl<CSelectPanelUI>(page.get(), QStringLiteral("device_key_light"));
    ASSERT_NE(panel, nullptr);
    const auto& defaults = KeyboardPositionDefaults();
    for (size_t position = 0; position < kKeyboardPositions; ++position) {
        SCOPED_TRACE(position);
        auto* key = FindSubControl<CDeviceKeyButtonUI>(panel, QStringLiteral("key_%1").arg(position));
        ASSERT_NE(key, nullptr);
        // Each key's UserData names the light with the same number, e.g. key_5 with light_5.
        EXPECT_EQ(UserData(key), QStringLiteral("light_%1").arg(position));
        // Only the empty-code positions are required to be hidden; a hidden key with a real code
        // is not flagged here.
        if (defaults[position] == kEmptyKeyCode) {
            EXPECT_TRUE(key->isHidden());
        }
        // Position 108 is the space bar, as checked below, and is exempt from needing a label.
        if (!key->isHidden() && position != 108) {
            EXPECT_FALSE(key->text().isEmpty());
        }
    }
    // The main block is a standard keyboard's: Esc above the backtick, the space bar 6.25 keys wide.
    auto* esc = FindSubControl<CDeviceKeyButtonUI>(panel, QStringLiteral("key_0"));
    auto* grave = FindSubControl<CDeviceKeyButtonUI>(panel, QStringLiteral("key_21"));
    auto* space = FindSubControl<CDeviceKeyButtonUI>(panel, QStringLiteral("key_108"));
    ASSERT_TRUE(esc && grave && space);
    EXPECT_EQ(esc->x(), grave->x());
    // The multiplication comes first so the quarter survives integer division: an Esc 40 wide
    // requires a space bar of 40*25/4 = 250.
    EXPECT_EQ(space->width(), esc->width() * 25 / 4);
}

} // namespace
} // namespace talonyx::test
