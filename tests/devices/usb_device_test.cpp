// The device base against a fake page and fake transports: page binding, colour frame, lighting
// frames, function tabs, the lighting state and the base forms of the operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_factory.h"
#include "devices/keyboard_device.h"
#include "devices/usb_device.h"
#include "fake_hid.h"
#include "fake_page.h"
#include "support/temp_dir.h"

namespace talonyx {
namespace {

using fake::Bytes;

// Packs red into the low byte, then green, blue and the level in the top byte, so Packed(1, 2, 3,
// 4) is 0x04030201; the level is widened first so the shift by 24 happens in uint32_t.
constexpr uint32_t Packed(uint8_t r, uint8_t g, uint8_t b, uint8_t level) {
    return r | g << 8 | b << 16 | uint32_t{level} << 24;
}

// The frame the lighting chunks written to `device` put together, as the device memory would hold it.
Bytes FrameSent(const fake::Device& device) {
    Bytes frame;
    for (const Bytes& w : device.Writes()) {
        // In a lighting chunk, byte 4 is the data length, bytes 5 and 6 are the little-endian
        // offset into device memory, and the data starts at byte 8; other commands are skipped.
        if (w[3] != command::kLightingFrame) continue;
        const size_t length = w[4];
        const size_t offset = w[5] | w[6] << 8;
        // The frame only ever grows. A chunk at offset 56 with length 56 makes it at least 112
        // bytes long, and any bytes no chunk covered stay zero.
        if (frame.size() < offset + length) frame.resize(offset + length);
        std::copy_n(w.begin() + 8, length, frame.begin() + static_cast<ptrdiff_t>(offset));
    }
    return frame;
}

// A device of `kind` (0: the base) with both transports open on answering fakes and a page.
struct DeviceRig {
    // Kind 0 builds the base class directly; any other kind goes through the factory, so the rig
    // tests the subclass the program would get for that kind.
    explicit DeviceRig(int kind = 0, std::vector<PageButton> buttons = {}) {
        backends.Add(backend);
        device =
            kind == 0 ? std::make_unique<CTirevaleUSBDevice>(backends) : CreateDeviceForKind(kind, backends);
        // The device takes ownership of the page; the raw pointer is kept so tests can inspect
        // what the page was asked to show, and it is valid as long as the device lives.
        auto fakePage = std::make_unique<fake::Page>(std::move(buttons));
        page = fakePage.get();
        device->SetPageBinding(std::move(fakePage));
        device->SetPageDescriptionPath("XML/DeviceXml/page.xml");
        // Both fakes answer every write, so the commands the device sends get replies and succeed.
        wired->SetResponder(fake::EchoWithPattern);
        receiver->SetResponder(fake::EchoWithPattern);
        auto& channel = device->Channel();
        channel.WiredTransport().Open("fake:wired", true, true, true, false);
        channel.WirelessTransport().Open("fake:receiver", true, true, true, false);
        // Mode 1 is the one in which lighting frames go out on the wired fake, which is where
        // FrameSent looks for them.
        channel.SetConnectionMode(1);
        // A channel left closed makes SendLightingFrame return kNoReply (see
        // FailedFrameReturnsItsResultInsteadOfSleeping).
        channel.SetOpen(true);
    }
    // InitPage files buttons against the key and LED counts, so the counts must be set before it
    // runs.
    void Counts(int keys, int leds) {
        device->SetKeyCount(keys);
        device->SetLedCount(leds);
        device->InitPage();
    }

    // Declaration order matters here: backend must come before wired and receiver, because their
    // initialisers call backend->Add, and members are initialised in declaration order before the
    // constructor body runs.
    HidBackends backends;
    std::shared_ptr<fake::Backend> backend = std::make_shared<fake::Backend>();
    std::shared_ptr<fake::Device> wired = backend->Add("wired");
    std::shared_ptr<fake::Device> receiver = backend->Add("receiver");
    std::unique_ptr<CTirevaleUSBDevice> device;
    fake::Page* page = nullptr;
};

// A button is filed as key N when its name is "key_N", and as LED N when its user data is
// "light_N", with N a plain non-negative number below the count.
TEST(UsbDevice, InitPageFilesNumberedButtonsBelowTheCountsAndShowsLedsWhite) {
    DeviceRig rig(0, {
                         {"key_0", "light_1"},
                         {"key_3", ""},
                         {"key_4", "light_4"}, // both numbers beyond the counts
                         {"key_x", "light_"},
                         {"light_2", "key_2"}, // name and user data swapped: neither counts
                         {"key_-1", "light_0x"},
                         {"key_02", "light_0"},
                         {"other", "light_3"},
                     });
    rig.Counts(4, 4);
    using B = std::optional<size_t>;
    // Key 0 is button 0 and key 3 is button 1. "key_02" is accepted, so key 2 is button 6. Key 1
    // has no button: "key_-1" and "key_x" are rejected, "key_4" is beyond the count, and button 4
    // has its texts swapped.
    EXPECT_EQ(rig.device->KeyButtons(), (std::vector<B>{0, std::nullopt, 6, 1}));
    // LED 0 comes from button 6 ("light_0") and LED 1 from button 0. LED 2 is missing because the
    // swapped button's "key_2" does not count. LED 3 is the button named "other".
    EXPECT_EQ(rig.device->LedButtons(), (std::vector<B>{6, 0, std::nullopt, 7}));
    // InitPage shows full white at level 255 on exactly the buttons that hold an LED.
    const std::map<size_t, fake::ShownColour> white{
        {0, {0xFFFFFF, 255}}, {6, {0xFFFFFF, 255}}, {7, {0xFFFFFF, 255}}};
    EXPECT_EQ(rig.page->shown, white);

    // With no page description, InitPage resets both counts to zero and empties both button
    // tables.
    rig.device->SetPageDescriptionPath("");
    rig.device->InitPage();
    EXPECT_EQ(rig.device->KeyCount(), 0);
    EXPECT_EQ(rig.device->LedCount(), 0);
    EXPECT_TRUE(rig.device->KeyButtons().empty());
    EXPECT_TRUE(rig.device->LedButtons().empty());
}

TEST(UsbDevice, LedCountResizesAndClearsFrameAndPerLedRecords) {
    DeviceRig rig;
    rig.device->SetLedCount(4);
    rig.device->SetLedColour(3, 0x11223344);
    // Indices outside 0..count-1 are dropped on set and read back as 0.
    rig.device->SetLedColour(4, 0x55555555);  // outside: ignored
    rig.device->SetLedColour(-1, 0x55555555); // outside: ignored
    EXPECT_EQ(rig.device->GetLedColour(3), 0x11223344u);
    EXPECT_EQ(rig.device->GetLedColour(4), 0u);
    EXPECT_EQ(rig.device->GetLedColour(-1), 0u);
    // A byte is marked in LED 2's effect record so the resize below can be seen to clear it.
    rig.device->WithLedEffects([](std::vector<LedEffectRecord>& records) { records.at(2)[5] = 0xAB; });

    // Growing the count clears every colour and every effect record, not just the new ones.
    rig.device->SetLedCount(6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rig.device->GetLedColour(i), 0u) << i;
    rig.device->WithLedEffects([](const std::vector<LedEffectRecord>& records) {
        EXPECT_EQ(records, std::vector<LedEffectRecord>(6));
    });

    // The count is clamped: a negative one becomes 0, and a huge one becomes kMaxLedCount.
    rig.device->SetLedCount(-5);
    EXPECT_EQ(rig.device->LedCount(), 0);
    rig.device->SetLedCount(1 << 30);
    EXPECT_EQ(rig.device->LedCount(), CTirevaleUSBDevice::kMaxLedCount);
}

// Each channel sent is floor(channel × level / 256). White at level 255 gives 255×255/256 = 254.0,
// so 254 and not 255. Channel 1 at level 128 gives 0.5, so 0. Channel 200 at level 200 gives
// 156.25, so 156, and level 0 always gives black.
TEST(UsbDevice, LightingFrameScalesEachColourByItsLevel) {
    const struct {
        uint32_t entry;
        std::array<uint8_t, 3> sent;
    } rows[] = {
        {Packed(255, 255, 255, 255), {254, 254, 254}}, {Packed(255, 128, 1, 128), {127, 64, 0}},
        {Packed(200, 100, 50, 0), {0, 0, 0}},          {Packed(0x80, 0x40, 0xFF, 0x80), {0x40, 0x20, 0x7F}},
        {Packed(255, 128, 0, 200), {199, 100, 0}},
    };
    DeviceRig rig(0, fake::Page::Buttons(5));
    rig.Counts(5, std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
        rig.device->SetLedColour(static_cast<int>(i), rows[i].entry);

    EXPECT_EQ(rig.device->SendLightingFrame(), result::kSuccess);
    rig.device->ShowFrameOnPage();
    const Bytes frame = FrameSent(*rig.wired);
    // The frame holds three bytes per LED, in LED order, with no header or gaps.
    ASSERT_EQ(frame.size(), 3 * std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ((std::array{frame[3 * i], frame[3 * i + 1], frame[3 * i + 2]}), rows[i].sent)
            << "LED " << i;
        // The page draws the colour itself at the level.
        EXPECT_EQ(rig.page->shown.at(i),
                  (fake::ShownColour{rows[i].entry & 0xFFFFFF, uint8_t(rows[i].entry >> 24)}));
    }
}

// The frame is capped at 170 LEDs, which is 510 bytes, whatever the LED count. Full white at full
// level sends 254 (0xFE) per channel, as traced in the scaling test.
TEST(UsbDevice, LightingFrameStopsAtLed170WhateverTheLedCount) {
    for (const int leds : {170, 171, 300, CTirevaleUSBDevice::kMaxLedCount}) {
        SCOPED_TRACE(leds);
        DeviceRig rig(0, fake::Page::Buttons(leds));
        rig.Counts(leds, leds);
        for (int i = 0; i < leds; ++i)
            rig.device->SetLedColour(i, Packed(0xFF, 0xFF, 0xFF, 0xFF));
        EXPECT_EQ(rig.device->SendLightingFrame(), result::kSuccess);
        const Bytes frame = FrameSent(*rig.wired);
        EXPECT_EQ(frame, Bytes(510, 0xFE)) << "only LEDs 0..169 have a place in the frame";
        // Their buttons still show them.
        rig.device->ShowFrameOnPage();
        // The page is not bound by the frame cap, so every LED still gets its colour on its
        // button.
        EXPECT_EQ(rig.page->shown.size(), static_cast<size_t>(leds));
    }
}

TEST(UsbDevice, WirelessSendsNoFrameButStillShowsTheColoursOnVisibleButtons) {
    DeviceRig rig(0, fake::Page::Buttons(3));
    rig.Counts(3, 3);
    // Button 1 is hidden, so it must be left out of what ShowFrameOnPage draws.
    rig.page->Hide(1);
    rig.device->Channel().SetConnectionMode(CommandChannel::kWirelessMode);
    for (int i = 0; i < 3; ++i)
        rig.device->SetLedColour(i, Packed(1, 2, 3, 4));
    // This drops the white that InitPage showed, so only what ShowFrameOnPage draws remains.
    rig.page->shown.clear();

    EXPECT_EQ(rig.device->SendLightingFrame(), result::kSuccess);
    rig.device->ShowFrameOnPage();
    EXPECT_TRUE(rig.wired->Writes().empty());
    EXPECT_TRUE(rig.receiver->Writes().empty());
    // Packed(1, 2, 3, 4) reaches the page unscaled, as colour 0x030201 at level 4; hidden button 1
    // is skipped.
    const fake::ShownColour shown{0x030201, 4};
    EXPECT_EQ(rig.page->shown, (std::map<size_t, fake::ShownColour>{{0, shown}, {2, shown}}));
}

// With software lighting off, the send still reports success but writes nothing, and nothing is
// drawn on the page.
TEST(UsbDevice, SoftwareLightingOffSendsAndShowsNothing) {
    DeviceRig rig(0, fake::Page::Buttons(3));
    rig.Counts(3, 3);
    rig.page->shown.clear();
    EXPECT_TRUE(rig.device->SoftwareLighting()) << "on after construction";
    rig.device->SetSoftwareLighting(false);
    EXPECT_EQ(rig.device->SendLightingFrame(), result::kSuccess);
    rig.device->ShowFrameOnPage();
    EXPECT_TRUE(rig.wired->Writes().empty());
    EXPECT_TRUE(rig.page->shown.empty());
}

TEST(UsbDevice, FailedFrameReturnsItsResultInsteadOfSleeping) {
    DeviceRig rig;
    rig.device->SetLedCount(10);
    rig.wired->FailWrites(true);
    // A failed wired write comes back as the call's result, not as success.
    EXPECT_EQ(rig.device->SendLightingFrame(), result::kWriteFailed);
    rig.device->Channel().SetOpen(false);
    EXPECT_EQ(rig.device->SendLightingFrame(), result::kNoReply);
}

TEST(UsbDevice, SoftwareLightingOnTellsOnlyTheKeyboard) {
    for (const int kind : {kKindKeyboard, kKindMouse, kKindMousePad, kKindHeadset}) {
        SCOPED_TRACE(kind);
        DeviceRig rig(kind);
        // Writes are counted across both calls below; the keyboard's single write is the
        // host-lighting command, and the other kinds only flip the flag.
        rig.device->SetSoftwareLighting(false);
        EXPECT_FALSE(rig.device->SoftwareLighting());
        EXPECT_EQ(rig.device->SetSoftwareLighting(true), result::kSuccess);
        EXPECT_TRUE(rig.device->SoftwareLighting());
        const auto writes = rig.wired->Writes();
        const bool keyboard = kind == kKindKeyboard;
        ASSERT_EQ(writes.size(), keyboard ? 1u : 0u);
        if (keyboard) {
            EXPECT_EQ(writes[0][3], command::kHostLighting);
        }
    }
}

// Each row maps a type and kind to a pair of pages. Types 3 and 8 give page 1 alone, and type 5
// gives page 2 alone. Type 4 gives page 3 alone for kinds 1 and 2, but {0, 2} for kinds 3 and 7,
// like type 7. Types 2 and 6 give {0, 1}. Any other type, negative included, gives {0, 0}.
TEST(FunctionTab, PagesByTypeAndKind) {
    const auto none = std::nullopt;
    const struct {
        int type, kind;
        FunctionTabPages pages;
    } rows[] = {
        {3, 1, {1, none}}, {8, 7, {1, none}}, {5, 2, {2, none}}, {4, 1, {3, none}}, {4, 2, {3, none}},
        {4, 3, {0, 2}},    {4, 7, {0, 2}},    {7, 1, {0, 2}},    {2, 1, {0, 1}},    {6, 3, {0, 1}},
        {1, 1, {0, 0}},    {0, 2, {0, 0}},    {9, 1, {0, 0}},    {-1, 2, {0, 0}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FunctionTabPagesFor(row.type, row.kind), row.pages)
            << "type " << row.type << " kind " << row.kind;
}

TEST(FunctionTab, IsShownOnThePageAndTheKeyboardGreysKey110OnTheKeyTab) {
    DeviceRig keyboard(kKindKeyboard, fake::Page::Buttons(170));
    keyboard.Counts(170, 170);
    // The dereference relies on 170 numbered buttons having filed every key, key 110 included.
    const size_t key110 = *keyboard.device->KeyButtons()[110];

    // The state each key button was last given; before the first table read no key is missing.
    const auto enabled = [&] {
        std::map<size_t, bool> last;
        for (const auto& [button, on] : keyboard.page->enabledCalls)
            last[button] = on;
        return last;
    };
    // Tab 3 selects page 1 of the device switch and sends no enable calls at all.
    keyboard.device->ShowFunctionTab(3);
    EXPECT_EQ(keyboard.page->selected, (std::map<std::string, int>{{"device_function_switch", 1}}));
    EXPECT_TRUE(keyboard.page->enabledCalls.empty());
    // Tab 2 selects page 0 of the device switch and page 1 of the key switch, then gives each of
    // the 170 key buttons a state, with only key 110 disabled.
    keyboard.device->ShowFunctionTab(2);
    EXPECT_EQ(keyboard.page->selected,
              (std::map<std::string, int>{{"device_function_switch", 0}, {"device_key_function_switch", 1}}));
    auto states = enabled();
    EXPECT_EQ(states.size(), 170u);
    EXPECT_FALSE(states[key110]);
    EXPECT_EQ(std::ranges::count(states, false, &std::pair<const size_t, bool>::second), 1);
    // Returning to tab 1 re-enables key 110, and no key is left disabled.
    keyboard.device->ShowFunctionTab(1);
    EXPECT_EQ(keyboard.device->GetFunctionTab(), 1);
    states = enabled();
    EXPECT_TRUE(states[key110]);
    EXPECT_EQ(std::ranges::count(states, false, &std::pair<const size_t, bool>::second), 0);

    DeviceRig mouse(kKindMouse, fake::Page::Buttons(120));
    mouse.Counts(120, 15);
    mouse.device->ShowFunctionTab(2);
    // The mouse has 120 key buttons, yet tab 2 makes no enable calls on it.
    EXPECT_TRUE(mouse.page->enabledCalls.empty()) << "only the keyboard has the key 110 rule";
}

TEST(UsbDevice, LightStateTakesFourIntsLowByteFirst) {
    DeviceRig rig;
    // Each int is stored low byte first, filling 14 bytes. The fourth int only fits its two low
    // bytes, so 0x7FFF0E0D comes back as 0x0E0D. The third int's top byte 0xFC survives, so it
    // reads back as the same negative int.
    rig.device->SetLightState(0x04030201, 0x08070605, static_cast<int>(0xFC0B0A09), 0x7FFF0E0D);
    EXPECT_EQ(rig.device->LightState(), (LightStateBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFC, 13, 14}));
    EXPECT_EQ(rig.device->GetLightState(),
              (std::array<int, 4>{0x04030201, 0x08070605, static_cast<int>(0xFC0B0A09), 0x0E0D}))
        << "the fourth int keeps only bytes 12-13";
}

TEST(UsbDevice, IdentityFactoryAndBaseOperations) {
    const struct {
        int kind;
        int objectKind;
    } kinds[] = {{1, 1}, {9, 1}, {2, 2}, {6, 2}, {3, 3}, {7, 7}};
    HidBackends backends;
    for (const auto& k : kinds) {
        const auto device = CreateDeviceForKind(k.kind, backends);
        ASSERT_NE(device, nullptr) << k.kind;
        EXPECT_EQ(device->Kind(), k.objectKind);
    }
    // Kinds with no device class, including 0 and negative ones, give a null pointer rather than
    // the base class.
    for (const int other : {0, 4, 5, 8, 10, -1})
        EXPECT_EQ(CreateDeviceForKind(other, backends), nullptr) << other;

    CTirevaleUSBDevice device(backends);
    EXPECT_EQ(device.Kind(), 0);
    InterfaceRecord row = SupportedInterfaces()[0];
    row.role = kRoleNotification;
    // SetIdentity takes Kind from the record's kind and SubKind from its role, and keeps the whole
    // record for Identity().
    device.SetIdentity(row);
    EXPECT_EQ(device.Kind(), row.kind);
    EXPECT_EQ(device.SubKind(), kRoleNotification);
    EXPECT_EQ(device.Identity(), row);

    // The base forms return fixed defaults: preview on, wireless link 1, 0 from every write and
    // load, and empty results for macros and the profile path.
    EXPECT_TRUE(device.PreviewFlag());
    EXPECT_EQ(device.QueryWirelessLink(), 1);
    EXPECT_EQ(device.LoadProfile(), 0);
    EXPECT_EQ(device.ApplyLighting(), 0);
    EXPECT_EQ(device.WriteCurrentKeyTable(0), 0);
    EXPECT_EQ(device.WriteMacroImage({1, 2}), 0);
    EXPECT_EQ(device.WriteSettings(0, 0, 1, 1920, 1080), 0);
    EXPECT_TRUE(device.CollectUsedMacros().empty());
    EXPECT_TRUE(device.GetProfilePath().empty());
    device.SelectKey(12);
    EXPECT_EQ(device.SelectedKey(), 12);
    device.SetColourSelection(1, -2, 3);
    EXPECT_EQ(device.GetColourSelection(false), (std::array<int, 3>{1, -2, 3}));
    device.SetThirdIndexMap({{1, 2}, {3, 4}});
    EXPECT_EQ(device.ThirdIndexMap(), (std::map<int, int>{{1, 2}, {3, 4}}));
    // Without a page nothing is shown, and nothing breaks.
    device.SetLedCount(3);
    device.InitPage();
    device.ShowFunctionTab(2);
    EXPECT_EQ(device.GetFunctionTab(), 2);
}

class ScopedEnv {
public:
    // Keeps any previous value so the destructor can put it back. name_ is stored as a pointer, so
    // the name must outlive the object; a string literal does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it was unset, so later tests see the
    // environment as it was.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UsbDevice, FilePathsLieInTheirFoldersAndRefuseNamesThatLeaveThem) {
    test::TempDir data;
    // Pointing the data home at a temporary folder keeps the files the device creates out of the
    // real user folder.
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    HidBackends backends;
    CTirevaleUSBDevice device(backends);
    device.SetModelName("keyboard");
    device.SetProfileName("20240101120000");
    device.SetConfigurationName("orvel_light");

    // The user folder is <data home>/TALONYX/<model name>, and asking for it creates it.
    const auto user = data.path() / "TALONYX" / "keyboard";
    EXPECT_EQ(device.UserFolderPath(), user);
    EXPECT_TRUE(std::filesystem::is_directory(user)) << "created when asked for";
    EXPECT_EQ(device.DefaultDocumentPath().filename(), "keyboard.Json");
    EXPECT_EQ(device.DefaultDocumentPath().parent_path().filename(), "DefaultData");
    EXPECT_EQ(device.ProfileDocumentPath(), user / "20240101120000.Json");
    EXPECT_EQ(device.ConfigurationDocumentPath(), user / "orvel_light.config");

    // Each name is either empty, a dot name, a path with separators, or contains an embedded NUL;
    // the three-argument constructor keeps the NUL, which a plain literal would cut off.
    const std::string bad_names[] = {"", ".", "..", "../../x", "a/b", std::string("a\0b", 3)};
    for (const std::string& bad : bad_names) {
        device.SetProfileName(bad);
        device.SetConfigurationName(bad);
        // Any such name makes both document paths empty rather than pointing outside the user
        // folder.
        EXPECT_TRUE(device.ProfileDocumentPath().empty()) << bad;
        EXPECT_TRUE(device.ConfigurationDocumentPath().empty()) << bad;
    }
    // A model name of ".." empties both the user folder path and the default document path.
    device.SetModelName("..");
    EXPECT_TRUE(device.UserFolderPath().empty());
    EXPECT_TRUE(device.DefaultDocumentPath().empty());
}

// Records the profile notifications a keyboard gets.
class RecordingKeyboard : public CTirevaleKeyboardDevice {
public:
    using CTirevaleKeyboardDevice::CTirevaleKeyboardDevice;
    // The readers are stopped here, while profileCodes and this override still exist; once the
    // base destructor runs, neither is available to a late notification.
    ~RecordingKeyboard() override { StopNotificationReaders(); }
    std::vector<uint16_t> profileCodes;

protected:
    // Keeps every code passed in, in arrival order, so a test can compare the whole sequence.
    void OnProfileNotification(uint16_t code) override { profileCodes.push_back(code); }
};

// 0x0000 and 0x0400 do nothing. 0x0401 asks any device for a reread, 0x0402 does so only for the
// keyboard, and 0x0403 and 0x0510 go to the keyboard's profile handler. A reread shows up in the
// sink as a 50 ms delay.
TEST(UsbDevice, NotificationCodesAreRereadRequestsOrProfileNotifications) {
    HidBackends backends;
    const struct {
        uint16_t code;
        bool keyboardRereads, otherRereads, profile;
    } rows[] = {
        {0x0000, false, false, false}, {0x0400, false, false, false}, {0x0401, true, true, false},
        {0x0402, true, false, false},  {0x0403, false, false, true},  {0x0510, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        fake::EventsSink sink;
        RecordingKeyboard keyboard(backends);
        const auto mouse = CreateDeviceForKind(kKindMouse, backends);
        keyboard.SetEventsSink(&sink);
        keyboard.HandleNotification(row.code);
        EXPECT_EQ(sink.Delays().size(), row.keyboardRereads ? 1u : 0u);
        // Both devices share one sink, so the keyboard is detached first and the count after the
        // mouse's turn is cumulative.
        keyboard.SetEventsSink(nullptr);
        mouse->SetEventsSink(&sink);
        mouse->HandleNotification(row.code);
        EXPECT_EQ(sink.Delays().size(), (row.keyboardRereads ? 1u : 0u) + (row.otherRereads ? 1u : 0u));
        EXPECT_EQ(keyboard.profileCodes,
                  row.profile ? std::vector<uint16_t>{row.code} : std::vector<uint16_t>{});
        for (const auto delay : sink.Delays())
            EXPECT_EQ(delay, std::chrono::milliseconds(50));
        mouse->SetEventsSink(nullptr);
    }
}

TEST(NotificationCode, IsTheFirstUsageOfTheFirstItemWhenThereIsOne) {
    HidDataItem buttons;
    buttons.isButtonData = true;
    buttons.isDataSet = true;
    buttons.usageList = {0x0401, 0x0510};
    HidDataItem value;
    value.usage = 0x0401;
    value.isDataSet = true;
    HidDataItem released = buttons;
    released.usageList = {0, 0};
    HidDataItem unset = buttons;
    unset.isDataSet = false;

    // Only the first item is looked at: it must be button data, have its data set, and hold a
    // nonzero first usage, which then becomes the code.
    EXPECT_EQ(NotificationCode({buttons, value}), 0x0401);
    EXPECT_EQ(NotificationCode({value, buttons}), std::nullopt);
    // A released first item gives nothing, even though a valid button item follows.
    EXPECT_EQ(NotificationCode({released, buttons}), std::nullopt);
    EXPECT_EQ(NotificationCode({unset}), std::nullopt);
    EXPECT_EQ(NotificationCode({}), std::nullopt);
}

} // namespace
} // namespace talonyx
