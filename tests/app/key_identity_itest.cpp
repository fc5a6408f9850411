// Keys remapped through the key page stay the same physical keys however often the emulated keyboard
// is read again: after a re-plug and after a restart of the program, every key of the keyboard holds
// exactly what the profile gives its position, and changing a key again reaches that key only.
#include <QAbstractButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "app/device_page.h"
#include "app/key_set_control.h"
#include "app_test_support.h"
#include "connection_test_support.h"
#include "devices/function_code.h"
#include "devices/function_code_codec.h"
#include "devices/keyboard_device.h"
#include "emulator/firmware.h"
#include "emulator/firmware_model.h"
#include "profiles/json_file.h"

namespace talonyx::test {
namespace {

using Change = std::pair<size_t, FunctionCode>; // position, its new function
using Step = std::vector<Change>;

FunctionCode DefaultOf(size_t position) {
    return KeyboardPositionDefaults()[position];
}

// Gives every position of `positions` its own function back.
Step Back(std::initializer_list<size_t> positions) {
    Step step;
    for (size_t p : positions)
        step.push_back({p, DefaultOf(p)});
    return step;
}

constexpr size_t kEsc = 0, kF1 = 1, kQ = 43, kW = 44, kE = 45;
// The non-US backslash key: a position the emulated keyboard has no key for.
constexpr size_t kMissing = 102;

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

std::vector<Step> RowOfEsc() {
    Step row, back;
    for (size_t p = kF1; p <= 12; ++p) {
        row.push_back({p, DefaultOf(kEsc)});
        back.push_back({p, DefaultOf(p)});
    }
    return {row, back};
}

const Scenario kScenarios[] = {
    {"F1PlaysEscThenItsOwn", {{{kF1, DefaultOf(kEsc)}}, Back({kF1})}},
    {"EscAndF1Exchanged", {{{kEsc, DefaultOf(kF1)}, {kF1, DefaultOf(kEsc)}}, Back({kEsc, kF1})}},
    {"ThreeKeysInACycle",
     {{{kQ, DefaultOf(kW)}, {kW, DefaultOf(kE)}, {kE, DefaultOf(kQ)}},
      {{kQ, DefaultOf(kE)}, {kW, DefaultOf(kQ)}, {kE, DefaultOf(kW)}},
      Back({kQ, kW, kE})}},
    {"EveryFunctionKeyPlaysEsc", RowOfEsc()},
    {"F1PlaysAKeyTheKeyboardLacks", {{{kF1, DefaultOf(kMissing)}}, Back({kF1})}},
};

class KeyIdentity : public ConnectionFixture, public testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        deviceFactory_ = [](int kind, HidBackends& backends) {
            auto device = TestDevices(kind, backends);
            if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(device.get()))
                keyboard->SetDefaultDataFolder(SourceFolder("DefaultData"));
            return device;
        };
        firmware = emu::MakeFirmware(emu::EmuKind::Keyboard);
        Start();
    }

    // The program starts with the keyboard plugged in.
    void Start() {
        window = MakeShown();
        keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(DeviceOf(*window, kKeyboardEntry));
        ASSERT_NE(keyboard, nullptr);
        Replug();
        ASSERT_EQ(window->CurrentDevice(), keyboard);
        auto* pages = window->FindControl<QStackedWidget>(QString::fromLatin1(ctl::kDevicePages));
        page = pages->widget(Entry(*window, kKeyboardEntry)->PageIndex());
        ASSERT_NE(page, nullptr);
        editor = page->findChild<CKeySetControlUI*>();
        ASSERT_NE(editor, nullptr);
    }
    void Restart() {
        Unplug();
        window.reset();
        Start();
    }
    void Unplug() {
        if (!emulator_.Unplug("kb")) return;
        ASSERT_TRUE(WaitUntil([&] { return !Shown(*window, kKeyboardEntry); }, 3000));
    }
    // The keyboard is plugged in again (the same keyboard: its memory is kept) and read.
    void Replug() {
        Unplug();
        const size_t begun = firmware->TransferState().begun;
        ASSERT_TRUE(emulator_.Plug(emu::EmuKind::Keyboard, "kb", firmware));
        ASSERT_TRUE(WaitUntil([&] { return firmware->TransferState().begun > begun; }, 5000)) << "the read";
        ASSERT_TRUE(WaitUntil([&] { return !firmware->TransferState().open; }, 5000));
    }

    void Click(const QString& name) const {
        auto* button = FindSubControl<QAbstractButton>(page, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }
    // The user picks each key on the picture, chooses its function in the editor and stores it, then
    // writes them all to the keyboard.
    void Apply(const Step& step) {
        if (auto* tab = FindSubControl<QAbstractButton>(page, QStringLiteral("key_Op_tab"))) tab->click();
        ASSERT_EQ(keyboard->GetFunctionTab(), 2);
        for (const auto& [position, code] : step) {
            Click(QStringLiteral("key_%1").arg(position));
            ASSERT_EQ(keyboard->SelectedKey(), static_cast<int>(position));
            const DecodedFunction decoded = DecodeFunctionCode(code, 0);
            ASSERT_EQ(decoded.code, code) << "the editor can show the function";
            // The function as the user puts it into the controls; then "Store".
            editor->ShowState(decoded.state);
            // What the editor holds once a user changed the key: the change waits for "write".
            editor->Unwritten().emplace(static_cast<int>(position), keyboard->Assignments()[position]);
            editor->UpdatePending();
            Click(QString::fromLatin1(CKeySetControlUI::kSaveButton));
        }
        Click(QString::fromLatin1(CKeySetControlUI::kWriteButton));
    }

    FunctionCode Saved(size_t position) const {
        const Json::Value document = ReadJsonFile(keyboard->GetProfilePath());
        const int packed = document["Device"][0]["KeyList"][static_cast<int>(position)]["Assignment"].asInt();
        return {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                static_cast<uint8_t>(packed)};
    }
    // Every key of the keyboard holds what the saved profile gives its position; every position the
    // keyboard has a key for is offered on the page, the others are not.
    void ExpectKeysAsTheProfileSays(const char* when) const {
        SCOPED_TRACE(when);
        const auto& positions = emu::KeyboardModelPositions();
        const auto table = firmware->KeyTable();
        for (size_t rank = 0; rank < positions.size(); ++rank) {
            const size_t j = positions[rank];
            const size_t k = positions.size() - 1 - rank; // the emulated keyboard's key of position j
            const FunctionCode entry{table[3 * k], table[3 * k + 1], table[3 * k + 2]};
            EXPECT_EQ(entry, Saved(j)) << "position " << j;
        }
        for (size_t j = 0; j < kKeyboardPositions; ++j) {
            auto* button = FindSubControl<QAbstractButton>(page, QStringLiteral("key_%1").arg(j));
            if (!button || j == CTirevaleKeyboardDevice::kFunctionTabKey) continue;
            const bool has = std::ranges::find(positions, j) != positions.end();
            EXPECT_EQ(button->isEnabled(), has) << "position " << j;
        }
    }

    std::shared_ptr<emu::Firmware> firmware;
    std::unique_ptr<CMainWnd> window;
    CTirevaleKeyboardDevice* keyboard = nullptr;
    QWidget* page = nullptr;
    CKeySetControlUI* editor = nullptr;
};

TEST_P(KeyIdentity, EveryKeyHoldsItsPositionsFunctionAfterReReadsAndRestarts) {
    for (size_t s = 0; s < GetParam().steps.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        ASSERT_NO_FATAL_FAILURE(Apply(GetParam().steps[s]));
        for (const auto& [position, code] : GetParam().steps[s])
            ASSERT_EQ(Saved(position), code) << position;
        ExpectKeysAsTheProfileSays("written");
        ASSERT_NO_FATAL_FAILURE(Replug());
        ExpectKeysAsTheProfileSays("re-read");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ExpectKeysAsTheProfileSays("restarted");
    }
}

INSTANTIATE_TEST_SUITE_P(Remaps, KeyIdentity, testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace talonyx::test
