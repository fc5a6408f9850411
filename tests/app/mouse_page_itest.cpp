// The mouse page used as a user does, by cable and through the receiver: stage sliders, typed values,
// stage colours, the active stage and the report rate reach the mouse's settings block; the pointer
// values stay in the profile; a stage switched on the mouse shows on the page; buttons given a key or a
// shared macro in the key editor land at the mouse's own physical buttons.
#include <array>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "app/colour_picker.h"
#include "app/device_page.h"
#include "app/light_control.h"
#include "app/shoot_control.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/function_code_codec.h"
#include "devices/mouse_device.h"
#include "devices/shooting_image.h"
#include "emulator/fault.h"
#include "emulator/firmware_model.h"
#include "macros/macro_files.h"
#include "message_answerer.h"
#include "profiles/json_file.h"
#include "scripted_dialogs.h"
#include "ui/controls.h"

namespace talonyx::test {
namespace {

// The test parameter: the emulated mouse plugged by cable, or reached through its receiver.
enum class Link { Cable, Receiver };

// Kinds other than the mouse are returned as created, without a default data folder.
std::unique_ptr<CTirevaleUSBDevice> SourceDataMouse(int kind, HidBackends& backends) {
    auto device = CreateDeviceForKind(kind, backends);
    if (auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(device.get()))
        mouse->SetDefaultDataFolder(SourceFolder("DefaultData"));
    return device;
}

class MousePage : public ConnectionFixture, public testing::WithParamInterface<Link> {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // Set before MakeShown so the window builds its devices with this factory.
        deviceFactory_ = &SourceDataMouse;
        window = MakeShown();
        usb = emulator_.Plug(GetParam() == Link::Cable ? emu::EmuKind::Mouse : emu::EmuKind::MouseReceiver,
                             "m");
        // Each try re-reads the device pointer into `mouse`, so it is set once the wait succeeds;
        // up to 8000 ms for the first read.
        ASSERT_TRUE(WaitUntil(
            [&] {
                mouse = dynamic_cast<CTirevaleMouseDevice*>(DeviceOf(*window, kMouseEntry));
                return mouse && mouse->Scale().Usable();
            },
            8000))
            << "the first read";
        Entry(*window, kMouseEntry)->Select(true);
        // Events are processed so the selection takes effect before the page is looked up by the
        // entry's index.
        QApplication::processEvents();
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        page = qobject_cast<CDevicePageUI*>(pages->widget(Entry(*window, kMouseEntry)->PageIndex()));
        ASSERT_NE(page, nullptr);
    }

    // A missing control, or one that is not a T, records a failure naming it and yields null.
    template <class T = QWidget> T* Control(const QString& name) {
        auto* control = qobject_cast<T*>(FindSubControl(page, name));
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    // ("DPI_edit_", 3) gives "DPI_edit_3".
    static QString Numbered(const char* prefix, int n) {
        return QString::fromLatin1(prefix) + QString::number(n);
    }

    // Goes through press, move and release as a user drag does, rather than setting the value
    // alone.
    static void Slide(QSlider* slider, int value) {
        slider->setSliderDown(true);
        slider->setSliderPosition(value);
        slider->setSliderDown(false);
    }
    // The edit's text is only taken when focus leaves it, hence the focus-out event after setText.
    static void Type(QLineEdit* edit, const char* text) {
        edit->setText(QString::fromLatin1(text));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    // Copies `count` bytes of the emulated firmware's settings memory from offset `from`, e.g.
    // Block(12, 1) for the active stage.
    std::vector<uint8_t> Block(size_t from, size_t count) const {
        const auto memory = usb->Firmware()->Memory();
        return {memory.begin() + static_cast<long>(from), memory.begin() + static_cast<long>(from + count)};
    }
    // Stages are 9 bytes each from offset 14: stage 2, byte 2 is 14 + 18 + 2 = 34.
    static size_t StageByte(int stage, int byte) {
        return 14 + 9 * static_cast<size_t>(stage) + static_cast<size_t>(byte);
    }

    std::unique_ptr<CMainWnd> window;
    std::shared_ptr<emu::UsbDevice> usb;
    CTirevaleMouseDevice* mouse = nullptr;
    CDevicePageUI* page = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Links, MousePage, testing::Values(Link::Cable, Link::Receiver),
                         [](const auto& info) { return info.param == Link::Cable ? "Cable" : "Receiver"; });

TEST_P(MousePage, StageAndReportRateControlsReachTheSettingsBlock) {
    // The page shows the mouse's own stages: 400 counts per inch is step 2 on its scale.
    EXPECT_EQ(Control<QLineEdit>(Numbered("DPI_edit_", 0))->text(), QStringLiteral("400"));
    EXPECT_EQ(Control<QSlider>(Numbered("DPI_slider_", 0))->maximum(), 72);

    Slide(Control<QSlider>(Numbered("DPI_slider_", 2)), 20);
    // Step 20 lands as the two bytes {20, 0} at stage 2's bytes 2 and 3, and the edit shows 2200.
    EXPECT_EQ(Block(StageByte(2, 2), 2), (std::vector<uint8_t>{20, 0}));
    EXPECT_EQ(Control<QLineEdit>(Numbered("DPI_edit_", 2))->text(), QStringLiteral("2200"));

    Type(Control<QLineEdit>(Numbered("DPI_edit_", 3)), "5200");
    EXPECT_EQ(Block(StageByte(3, 2), 2), (std::vector<uint8_t>{49, 0})) << "the upper slope's first step";
    EXPECT_EQ(Control<QLineEdit>(Numbered("DPI_edit_", 3))->text(), QStringLiteral("5200"));
    // Emptying the edit writes step 0.
    Type(Control<QLineEdit>(Numbered("DPI_edit_", 3)), "");
    EXPECT_EQ(Block(StageByte(3, 2), 2), (std::vector<uint8_t>{0, 0}));

    Control<QAbstractButton>(Numbered("DPI_select_check_", 4))->click();
    // Byte 12 holds the active stage's index.
    EXPECT_EQ(Block(12, 1), std::vector<uint8_t>{4});
    EXPECT_FALSE(Control(Numbered("DPI_enable_check_", 4))->isEnabled()) << "the active stage stays on";

    Control<QAbstractButton>(Numbered("polling_rate_option_", 4))->click();
    // Byte 11 holds the chosen report rate option, here 4.
    EXPECT_EQ(Block(11, 1), std::vector<uint8_t>{4});

    // The screen size goes with every block.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Bytes 60 to 63 hold width then height, each low byte first.
    EXPECT_EQ(Block(60, 4), (std::vector<uint8_t>{static_cast<uint8_t>(screen.width()),
                                                  static_cast<uint8_t>(screen.width() >> 8),
                                                  static_cast<uint8_t>(screen.height()),
                                                  static_cast<uint8_t>(screen.height() >> 8)}));
    mouse->Profile().GetDpiStages();
    // The profile keeps the same active stage as the mouse's block.
    EXPECT_EQ(mouse->Profile().GetActiveStage(), 4);
}

TEST_P(MousePage, AStageColourPickedInThePickerReachesTheMouse) {
    QTimer answer;
    // The picker opens inside the click below, so it is answered by polling every 20 ms while it
    // is up.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* picker = dynamic_cast<CColorSelectWnd*>(top);
            if (!picker || !picker->isVisible()) continue;
            for (const auto& [name, text] :
                 {std::pair{"color_edit_r", "18"}, {"color_edit_g", "52"}, {"color_edit_b", "86"}}) {
                auto* edit = picker->FindControl<QLineEdit>(QString::fromLatin1(name));
                edit->setText(QString::fromLatin1(text));
                QFocusEvent out(QEvent::FocusOut);
                QApplication::sendEvent(edit, &out);
            }
            picker->FindControl<QAbstractButton>(QStringLiteral("okbtn"))->click();
        }
    });
    answer.start(20);
    Control<QAbstractButton>(Numbered("DPI_color_option_", 1))->click();
    // Stage 1's bytes 6 to 8 hold red, green and blue.
    EXPECT_EQ(Block(StageByte(1, 6), 3), (std::vector<uint8_t>{18, 52, 86}));
}

TEST_P(MousePage, SwitchingTheLastStageOffIsRefusedAndPointerValuesStayInTheProfile) {
    // Switching off stages 0, 2, 3 and 4 leaves stage 1, the active one.
    for (int n : {0, 2, 3, 4})
        Control<QAbstractButton>(Numbered("DPI_enable_check_", n))->click();
    // The active stage (1) is the only one left: its check cannot be switched off.
    EXPECT_FALSE(Control(Numbered("DPI_enable_check_", 1))->isEnabled());
    // Byte 0 of a stage is its on flag.
    EXPECT_EQ(Block(StageByte(0, 0), 1), std::vector<uint8_t>{0});
    Control<QAbstractButton>(Numbered("DPI_enable_check_", 0))->click();
    EXPECT_TRUE(Control(Numbered("DPI_enable_check_", 0))->isEnabled());
    // Once another stage is on again, stage 0 is written back as 1.
    EXPECT_EQ(Block(StageByte(0, 0), 1), std::vector<uint8_t>{1});

    // A snapshot of the first 66 bytes, to prove the pointer settings below change none of them.
    const auto block = Block(0, 66);
    Slide(Control<QSlider>(QStringLiteral("scroll_speed_slider")), 7);
    Control<QAbstractButton>(QStringLiteral("pointer_precision_check"))->click();
    Slide(Control<QSlider>(QStringLiteral("double_click_slider")), 640);
    EXPECT_EQ(Block(0, 66), block) << "nothing of these goes to the mouse";
    // The pointer values read back from the profile: 7 wheel lines, no page scrolling, 640 for the
    // double click.
    const auto system = mouse->Profile().GetMouseSystem();
    EXPECT_EQ(system.wheelLines, 7);
    EXPECT_EQ(system.scrollPage, 0);
    EXPECT_EQ(system.doubleClickTime, 640);

    // This option flips the settings area to its second page.
    Control<QAbstractButton>(QStringLiteral("mouse_device_seting_option_1"))->click();
    EXPECT_EQ(Control<QStackedWidget>(QStringLiteral("mouse_device_seting_layout"))->currentIndex(), 1);
}

TEST_P(MousePage, AStageSwitchedOnTheMouseShowsOnThePage) {
    // The notification is fed straight in, the second argument telling whether it came by cable;
    // the page must then select stage 3 within 3000 ms and leave stage 1.
    mouse->HandleNotification(0x1130, GetParam() == Link::Cable);
    ASSERT_TRUE(WaitUntil([&] { return IsSelected(Control(Numbered("DPI_select_check_", 3))); }, 3000));
    EXPECT_FALSE(IsSelected(Control(Numbered("DPI_select_check_", 1))));
}

// The window's page walk (screenshots use it) right after the plug: the mouse's page shows its
// effects and the stored one, not the empty controls of before its first read.
TEST_F(ConnectionFixture, TheMouseLightingPageShowsTheMousesEffectsRightAfterThePlug) {
    // Not parameterised: the cable mouse only.
    deviceFactory_ = &SourceDataMouse;
    auto window = MakeShown();
    emulator_.Plug(emu::EmuKind::Mouse, "m");
    ASSERT_TRUE(WaitUntil([&] { return window->Devices()->CountVisible().count == 1; }, 8000));
    int pages = 0;
    // Counts the pages walked; only the mouse's page is expected.
    window->ForEachDevicePage([&](const QString&) {
        ++pages;
        auto* mouse = dynamic_cast<CTirevaleMouseDevice*>(DeviceOf(*window, kMouseEntry));
        ASSERT_NE(mouse, nullptr);
        auto* shown = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        auto* page = qobject_cast<CDevicePageUI*>(shown->currentWidget());
        ASSERT_TRUE(page && page->LightControl());
        auto* effects = qobject_cast<QComboBox*>(page->LightControl()->Child(CLightControlUI::kEffectCombo));
        ASSERT_NE(effects, nullptr);
        // The combo must list exactly the mouse's effect codes and show the effect stored in its
        // light state.
        EXPECT_EQ(effects->count(), static_cast<int>(mouse->EffectCodes().size()));
        EXPECT_GT(effects->count(), 0);
        EXPECT_EQ(effects->currentIndex(), mouse->LightState()[0]);
        EXPECT_GE(effects->currentIndex(), 0);
    });
    EXPECT_EQ(pages, 1);
}

// The physical button of each standard function on the emulated mouse, found in its own table: its
// order differs from the page's rows, so a write that kept the page's order would land elsewhere.
size_t EmulatedButtonOf(const std::vector<uint8_t>& table, size_t row) {
    // Entries are 3 bytes each, k-th at 3k; the bound 3k + 2 < size keeps only whole entries, so a
    // 12-byte table gives k 0 to 3, and the first match wins.
    for (size_t k = 0; 3 * k + 2 < table.size(); ++k)
        if (std::equal(table.begin() + static_cast<long>(3 * k), table.begin() + static_cast<long>(3 * k + 3),
                       emu::MouseStandardCodes()[row].begin()))
            return k;
    // No entry matches: the callers assert against this value.
    return SIZE_MAX;
}

TEST_P(MousePage, AKeyAndASharedMacroReachTheMousesOwnButtonsWithOneSlot) {
    const auto folder = mouse->UserFolderPath();
    // Two macros, each one key event, written and listed in the mouse's user folder.
    for (const char* id : {"first", "second"}) {
        const MacroListEntry entry{id, id};
        ASSERT_TRUE(WriteMacroFile(folder, entry, {{true, macro_event_type::kKey, 0x04, 5}}));
        ASSERT_TRUE(AppendMacroEntry(folder, entry));
    }
    const auto original = usb->Firmware()->KeyTable();
    constexpr size_t kMiddle = 2, kForward = 3, kBack = 4;
    // Each row must be found, or the writes traced below would land at a meaningless offset.
    for (size_t row : {kMiddle, kForward, kBack})
        ASSERT_NE(EmulatedButtonOf(original, row), SIZE_MAX);

    // The tab button is clicked when the window has one, otherwise tab 2 is opened directly;
    // either way tab 2 must end up shown.
    if (auto* tab = FindSubControl<QAbstractButton>(window.get(), QStringLiteral("key_Op_tab")))
        tab->click();
    else
        mouse->ShowFunctionTab(2);
    ASSERT_EQ(mouse->GetFunctionTab(), 2);
    const auto pick = [&](size_t row) {
        Control<QAbstractButton>(Numbered("key_", static_cast<int>(row)))->click();
        EXPECT_EQ(mouse->SelectedKey(), static_cast<int>(row));
    };
    const auto choose = [&](const char* name, int row) {
        if (auto* combo = Control<QComboBox>(QString::fromLatin1(name))) SelectItem(combo, row, true);
    };
    // The category is chosen by its data value, not its row.
    const auto category = [&](int value) {
        if (auto* combo = Control<QComboBox>(QStringLiteral("keyset_function_combo")))
            SelectItem(combo, combo->findData(value), true);
    };

    // Forward becomes the B key, pressed in the editor's key field.
    pick(kForward);
    category(key_category::kKeyboardKey);
    auto* edit = Control<QLineEdit>(QStringLiteral("keyset_keyboard_text_edit"));
    // The window is made active and the edit focused so it takes the key press; up to 2000 ms for
    // the focus.
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }, 2000));
    // The press carries only a native code, the evdev code plus 8 as X11 keycodes are, with
    // Qt::Key_unknown, so the expected 0x05, the USB HID usage of B, must come from that native
    // code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, KEY_B + 8, 0, 0);
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(mouse->Assignments()[kForward].code, KeyCode(0x05));

    // Middle and back both play the second macro, middle in its second play mode.
    pick(kBack);
    category(key_category::kMacro);
    choose("keyset_macro_combo", 1);
    choose("keyset_macro_over_combo", 0);
    pick(kMiddle);
    category(key_category::kMacro);
    choose("keyset_macro_combo", 1);
    choose("keyset_macro_over_combo", 1);
    // The editor changes stay on the page until the write button.
    EXPECT_EQ(usb->Firmware()->KeyTable(), original) << "nothing is sent before the write button";

    Control<QAbstractButton>(QStringLiteral("key_butt_prosave"))->click();
    auto expected = original;
    // Each code goes to the button's own entry in the emulated table, found in the untouched copy.
    const auto put = [&](size_t row, FunctionCode code) {
        std::ranges::copy(code, expected.begin() + static_cast<long>(3 * EmulatedButtonOf(original, row)));
    };
    put(kForward, KeyCode(0x05));
    // Both macro buttons carry the same middle byte 0 for the one slot; the last byte follows the
    // play mode chosen, 0 for back and 1 for middle.
    put(kBack, {0x70, 0, 0});
    put(kMiddle, {0x70, 0, 1});
    EXPECT_EQ(usb->Firmware()->KeyTable(), expected) << "one slot (0) for the shared macro";
    // The image holds that one macro: its header counts one.
    const auto image = usb->Firmware()->Read(emu::Region::MacroImage);
    ASSERT_GE(image.size(), 5u);
    // Byte 4 of the macro image counts its macros: one, though two are defined.
    EXPECT_EQ(image[4], 1);
}

// --- the shooting area ----------------------------------------------------------------------------

std::array<Json::Value, kShootingGuns> UserPatterns(const CTirevaleMouseDevice& mouse) {
    // Indexed by gun, each entry the parsed pattern file of that gun.
    std::array<Json::Value, kShootingGuns> patterns;
    for (int g = 0; g < kShootingGuns; ++g)
        patterns[static_cast<size_t>(g)] = ReadJsonFile(mouse.ShootingPatternPath(g));
    return patterns;
}

TEST_P(MousePage, AnEditedBulletIsStoredAndSavedIntoTheMouse) {
    auto* shoot = page->ShootControl();
    ASSERT_NE(shoot, nullptr);
    // Each gun must have its default file before any edit.
    for (int g = 0; g < kShootingGuns; ++g)
        ASSERT_FALSE(ReadJsonFile(mouse->ShootingPatternPath(g)).isNull())
            << "gun " << g << " has its default";

    Control<QAbstractButton>(Numbered("shoot_gun_op_", 2))->click();
    Control<QAbstractButton>(Numbered("bullet_op_", 28))->click();
    Control<QAbstractButton>(QStringLiteral("bullet_selected_next"))->click();
    Control<QAbstractButton>(QStringLiteral("bullet_selected_next"))->click();
    // From bullet 28 two steps forward stop at 29, the last, and the label shows it counted from
    // 1.
    EXPECT_EQ(shoot->CurrentBullet(), 29) << "no wrap-around";
    EXPECT_EQ(Control<QLabel>(QStringLiteral("bullet_select_index"))->text(), QStringLiteral("30"));
    auto* left = Control<QAbstractButton>(QStringLiteral("bullet_x_check"));
    // Cleared first if set, then clicked, so the check ends set whatever it started as.
    if (IsSelected(left)) left->click();
    left->click();
    EXPECT_EQ(left->property("textid").toString(), QStringLiteral("mouse_move_to_left_text"));
    Type(Control<QLineEdit>(QStringLiteral("bullet_x_eidt")), "12");
    Type(Control<QLineEdit>(QStringLiteral("bullet_y_eidt")), "200");
    Type(Control<QLineEdit>(QStringLiteral("bullet_delay_eidt")), "45");
    const Json::Value stored = ReadJsonFile(mouse->ShootingPatternPath(2));
    // The first field follows the check set above, the second whatever the y check shows.
    EXPECT_EQ(ReadBullet(stored, 29),
              (Bullet{true, IsSelected(Control(QStringLiteral("bullet_y_check"))), 12, 200, 45}));
    EXPECT_EQ(stored["Events"].size(), 180u);

    // Another gun and back: the page reads the bullet from the file again.
    Control<QAbstractButton>(Numbered("shoot_gun_op_", 0))->click();
    Control<QAbstractButton>(Numbered("shoot_gun_op_", 2))->click();
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("bullet_x_eidt"))->text(), QStringLiteral("12"));

    // Catches any message the save shows; none is expected.
    MessageAnswerer answers;
    // Cleared so only the save's reports are counted below.
    usb->ClearReportsLog();
    Control<QAbstractButton>(QStringLiteral("shootdate_save_btn"))->click();
    EXPECT_TRUE(answers.shown.empty());
    std::vector<uint8_t> chunks;
    // Out reports carrying the image-write command at byte 3 give their chunk length in byte 4.
    for (const auto& report : usb->ReportsLog())
        if (report.direction == emu::LoggedReport::Out && report.bytes[3] == emu::kCmdWriteDataImage)
            chunks.push_back(report.bytes[4]);
    // 52 chunks of 56 bytes and one of 8 make 2912 + 8 = 2920 bytes, the image size checked below.
    std::vector<uint8_t> expected(52, 56);
    expected.push_back(8);
    EXPECT_EQ(chunks, expected) << "53 reports of at most 56 bytes";
    const auto image = BuildShootingImage(UserPatterns(*mouse));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 2920u);
    const auto held = usb->Firmware()->Read(emu::Region::DataImage);
    ASSERT_GE(held.size(), image->size());
    // The firmware's data image must start with the image built from the user's pattern files.
    EXPECT_TRUE(std::equal(image->begin(), image->end(), held.begin()));
}

TEST_P(MousePage, AShootingImageThatCannotBeWrittenIsTold) {
    const auto firmware = usb->Firmware();
    // Zeros at the start, so any write would show in byte 0.
    firmware->Write(emu::Region::DataImage, 0, std::vector<uint8_t>(16, 0));
    // Through the receiver the mouse is switched off; by cable it refuses the image.
    if (GetParam() == Link::Receiver)
        usb->SetLinkUp(false);
    else
        usb->InjectFault({emu::FaultKind::StatusFF, emu::kEveryReport, {}, 0, emu::kCmdWriteDataImage});
    MessageAnswerer answers;
    // The message must come in under three seconds, not after a long retry.
    const auto start = std::chrono::steady_clock::now();
    Control<QAbstractButton>(QStringLiteral("shootdate_save_btn"))->click();
    ASSERT_TRUE(WaitUntil([&] { return !answers.shown.empty(); }, 3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(answers.shown.front().id, GetParam() == Link::Receiver
                                            ? QStringLiteral("shoot_link_lost_text")
                                            : QStringLiteral("shoot_write_failed_text"));
    EXPECT_EQ(firmware->Read(emu::Region::DataImage)[0], 0) << "nothing was written";
}

std::string Bytes(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream overwrites the file and closes it by the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_P(MousePage, ShootingFilesAreImportedOnlyWhenTheyArePatternsAndExportedOnlyOutsideTheProgram) {
    // Answers the file dialogs with openAnswer and saveAnswer; an empty openAnswer acts as a
    // cancel.
    ScriptedDialogs dialogs;
    MessageAnswerer answers;
    auto* shoot = page->ShootControl();
    ASSERT_NE(shoot, nullptr);
    Control<QAbstractButton>(Numbered("shoot_gun_op_", 1))->click();
    const auto own = mouse->ShootingPatternPath(1);
    // Gun 1's file before any import, to check refused imports leave it alone.
    const std::string before = Bytes(own);

    const auto outside = dir_.path() / "outside.shoot";
    // "null" plus kMaxShootingEvents more gives one event over the limit.
    std::string nulls = "null";
    for (size_t n = 0; n < kMaxShootingEvents; ++n)
        nulls += ",null";
    const struct {
        const char* what;
        std::string bytes;
        const char* told;
    } refused[] = {
        {"empty", "", "shoot_import_unreadable_text"},
        {"not JSON", "Events: nothing", "shoot_import_unreadable_text"},
        {"huge", "{\"Events\":[]," + std::string(kMaxJsonFileSize, ' ') + "}",
         "shoot_import_unreadable_text"},
        {"events not a list", R"({"Events":"down"})", "shoot_import_refused_text"},
        {"an event of text", R"({"Events":[{"Action":"down","Button":"left","Delay":1,"Type":1}]})",
         "shoot_import_refused_text"},
        {"too many events", "{\"Events\":[" + nulls + "]}", "shoot_import_refused_text"},
    };
    for (const auto& file : refused) {
        SCOPED_TRACE(file.what);
        Put(outside, file.bytes);
        dialogs.openAnswer = QString::fromStdString(outside.string());
        answers.shown.clear();
        Control<QAbstractButton>(QStringLiteral("shootdate_import_btn"))->click();
        // Each refused file shows exactly one message and leaves the own file byte for byte as
        // before.
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown.front().id, QString::fromLatin1(file.told));
        EXPECT_EQ(Bytes(own), before);
    }

    // A pattern goes in as written, and the page shows it.
    Json::Value pattern = ReadJsonFile(own);
    WriteBullet(pattern, 0, {true, true, 7, 9, 33});
    pattern["Note"] = "kept";
    WriteJsonFile(outside, pattern);
    dialogs.openAnswer = QString::fromStdString(outside.string());
    answers.shown.clear();
    Control<QAbstractButton>(QStringLiteral("shootdate_import_btn"))->click();
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(Bytes(own), Bytes(outside));
    Control<QAbstractButton>(Numbered("bullet_op_", 0))->click();
    EXPECT_EQ(Control<QLineEdit>(QStringLiteral("bullet_delay_eidt"))->text(), QStringLiteral("33"));

    // Export never lands on the program's own files; elsewhere it writes the file as it is.
    const std::string profile = Bytes(mouse->GetProfilePath());
    // Aiming the export at the profile file is refused with a message, and the profile keeps its
    // bytes.
    dialogs.saveAnswer = QString::fromStdString(mouse->GetProfilePath().string());
    Control<QAbstractButton>(QStringLiteral("shootdate_export_btn"))->click();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown.front().id, QStringLiteral("shoot_export_own_file_text"));
    EXPECT_EQ(Bytes(mouse->GetProfilePath()), profile);
    const auto exported = dir_.path() / "exported.shoot";
    dialogs.saveAnswer = QString::fromStdString(exported.string());
    Control<QAbstractButton>(QStringLiteral("shootdate_export_btn"))->click();
    // Elsewhere the export copies gun 1's file byte for byte.
    EXPECT_EQ(Bytes(exported), Bytes(own));

    // A cancelled dialog changes nothing; reset brings the default back.
    dialogs.openAnswer.clear();
    Control<QAbstractButton>(QStringLiteral("shootdate_import_btn"))->click();
    EXPECT_EQ(Bytes(own), Bytes(outside));
    Control<QAbstractButton>(QStringLiteral("shootdate_reset_btn"))->click();
    // Reset puts back gun 1's default file from the source data.
    EXPECT_EQ(Bytes(own), Bytes(SourceFolder("DefaultData") / "ShootData_1.Shoot"));
    // Still only the export refusal: the cancelled import and the reset show no message.
    EXPECT_EQ(answers.shown.size(), 1u);
}

} // namespace
} // namespace talonyx::test
