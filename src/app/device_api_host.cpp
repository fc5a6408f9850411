/*
 * Serves the main window's devices to an external call interface on the UI thread. Devices are
 * listed from the connection manager and the device list, each under an id made of its family name
 * and creation ordinal; each call finds its device by that id and changes profiles, lighting or
 * key assignments the way the settings pages do. Lighting requests are merged per device and
 * applied on a later event-loop turn, and state changes reach the listener through Poke, which
 * folds a burst of them into one call.
 */
#include "app/device_api_host.h"

#include <bit>

#include <QTimer>

#include "app/app_log.h"
#include "app/connection_manager.h"
#include "app/device_list.h"
#include "app/device_option_entry.h"
#include "app/device_page.h"
#include "app/device_profile_ui.h"
#include "app/key_page_actions.h"
#include "app/light_control.h"
#include "app/light_page_actions.h"
#include "app/main_window.h"
#include "devices/function_code_codec.h"
#include "devices/keyboard_device.h"
#include "devices/lighting_block_device.h"
#include "devices/mouse_device.h"
#include "devices/profile_apply.h"

namespace talonyx {

namespace {

// Cable and receiver kinds map to the same family, so a device keeps its family name, and with it
// its id, whichever way it is connected.
const char* FamilyName(int kind) {
    switch (kind) {
    case kKindKeyboard:
    case kKindKeyboardReceiver:
        return "keyboard";
    case kKindMouse:
    case kKindMouseReceiver:
        return "mouse";
    case kKindMousePad:
        return "mousepad";
    case kKindHeadset:
        return "headset";
    default:
        return "device";
    }
}

// The lighting-block devices say 1 in byte 1 while they charge.
constexpr size_t kChargingByte = 1;
constexpr uint8_t kCharging = 1;

// The battery fields stay untouched when the device is of neither class or has no power status
// yet. A keyboard counts as charging whenever its channel is not wireless; a lighting-block device
// gives its level in byte 0 and its charging flag at kChargingByte.
void FillBattery(DeviceSnapshot& s, CTirevaleUSBDevice& device) {
    if (auto* keyboard = dynamic_cast<CTirevaleKeyboardDevice*>(&device)) {
        if (const auto& status = keyboard->PowerStatus()) {
            s.battery = status->battery;
            s.charging = !device.Channel().Wireless(); // on the cable the battery charges
        }
    } else if (auto* block = dynamic_cast<CTirevaleLightingBlockDevice*>(&device)) {
        if (const auto& status = block->LastPowerStatus(); status && device.HasPowerStatus()) {
            s.battery = (*status)[0];
            s.charging = (*status)[kChargingByte] == kCharging;
        }
    }
}

CDevicePageUI* PageOf(CMainWnd& window, CTirevaleUSBDevice& device) {
    return window.Connections() ? window.Connections()->PageOf(device) : nullptr;
}

LightInfo LightOf(const CTirevaleUSBDevice& device) {
    // The device's raw light state is reinterpreted bit for bit as LightInfo, which std::bit_cast
    // allows only for types of the same size.
    return std::bit_cast<LightInfo>(device.LightState());
}

// The key list of a keyboard or a mouse; null for devices without one.
const std::vector<KeyAssignmentRecord>* KeyListOf(const CTirevaleUSBDevice& device) {
    if (const auto* keyboard = dynamic_cast<const CTirevaleKeyboardDevice*>(&device))
        return &keyboard->Assignments();
    if (const auto* mouse = dynamic_cast<const CTirevaleMouseDevice*>(&device)) return &mouse->Assignments();
    return nullptr;
}

std::vector<uint8_t> Bytes(const FunctionCode& code) {
    return {code.begin(), code.end()};
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    // Formats at most the first 8 bytes, two upper-case hex digits each, and appends "..." when
    // more follow: {0x01, 0xAB, 0x7F} gives "01AB7F".
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t n = 0; n < bytes.size() && n < 8; ++n)
        text.append({digits[bytes[n] >> 4], digits[bytes[n] & 15]});
    return bytes.size() > 8 ? text + "..." : text;
}

// Puts `record` into the key list at `position`, moving only the device's own key selection (the
// editor keeps showing what the user looks at), as the key page does for each edited key.
void PutKey(CTirevaleUSBDevice& device, int position, const KeyAssignmentRecord& record) {
    const int shown = device.SelectedKey();
    // The qualified calls run CTirevaleUSBDevice's own SelectKey and not any override. The earlier
    // selection is restored afterwards, so StoreKeyAssignment writes at `position` without leaving
    // the selection moved.
    device.CTirevaleUSBDevice::SelectKey(position);
    device.StoreKeyAssignment(record);
    device.CTirevaleUSBDevice::SelectKey(shown);
}

} // namespace

DeviceApiHost::DeviceApiHost(CMainWnd& window) : window_(window) {
    // Each state change the window reports becomes a deferred Poke; the destructor clears the
    // listener so the window stops calling into a destroyed host.
    window_.SetStateListener([this] { Poke(); });
}

DeviceApiHost::~DeviceApiHost() {
    window_.SetStateListener({});
}

// Runs `run` once on the next event-loop turn however often it is asked before then: the flag
// stays set until the timer fires and is cleared before `run`, so `run` may schedule again. With
// `this` as the timer's context, the call is dropped if the host is destroyed first.
void DeviceApiHost::Schedule(bool& flag, void (DeviceApiHost::*run)()) {
    if (flag) return;
    flag = true;
    QTimer::singleShot(0, this, [this, &flag, run] {
        flag = false;
        (this->*run)();
    });
}

void DeviceApiHost::Poke() {
    Schedule(pokeScheduled_, &DeviceApiHost::TellListener);
}

void DeviceApiHost::TellListener() {
    if (listener_) listener_();
}

std::vector<DeviceApiHost::Listed> DeviceApiHost::ListedWithIds() {
    std::vector<Listed> listed;
    ConnectionManager* connections = window_.Connections();
    DeviceList* list = window_.Devices();
    if (!connections || !list) return listed;
    // Ids count the devices of a family in the order they were made, which they keep while the program runs.
    std::map<const CTirevaleUSBDevice*, std::string> ids;
    std::map<std::string, int> counts;
    for (size_t n = 0; n < connections->DeviceCount(); ++n) {
        const CTirevaleUSBDevice* device = connections->Device(n);
        const std::string family = FamilyName(device->Kind());
        // Devices made as mouse, keyboard, mouse get mouse0, keyboard0 and mouse1.
        ids[device] = family + std::to_string(counts[family]++);
    }
    for (int n = 0; n < list->Count(); ++n) {
        CDeviceOptionUI* entry = list->Entry(n);
        if (!entry) continue;
        // Entries are made as devices arrive; each one tells of its changes from then on.
        connect(entry, &CDeviceOptionUI::StateMayHaveChanged, this, &DeviceApiHost::Poke,
                Qt::UniqueConnection);
        CTirevaleUSBDevice* device = entry->Device();
        // Only visible entries whose device the manager holds are listed, so a hidden device
        // cannot be reached by its id.
        if (!device || !entry->IsVisibleFlag() || !ids.contains(device)) continue;
        listed.push_back({ids[device], device});
    }
    return listed;
}

// Each lookup rebuilds the whole listing, so an id is found only while its entry is visible.
CTirevaleUSBDevice* DeviceApiHost::Find(const std::string& id) {
    for (const Listed& l : ListedWithIds())
        if (l.id == id) return l.device;
    return nullptr;
}

std::optional<ApiError> DeviceApiHost::Unknown(const std::string& id) const {
    return ApiError{"UnknownDevice", "no device " + QuoteForMessage(id) + " is listed"};
}

DeviceSnapshot DeviceApiHost::SnapshotOf(const std::string& id, CTirevaleUSBDevice& device) {
    DeviceSnapshot s;
    s.id = id;
    s.kind = FamilyName(device.Kind());
    s.model = device.ModelName();
    s.vendorId = device.Identity().vendorId;
    s.productId = device.Identity().productId;
    const bool open = device.Channel().IsOpen();
    const bool wireless = device.Channel().Wireless();
    // An open channel reports "receiver" or "cable" by its wireless flag, and a closed one reports
    // "none".
    s.connection = !open ? "none" : wireless ? "receiver" : "cable";
    // A wireless device whose link is lost leaves the list, so a listed one is in reach.
    s.wirelessLink = open && wireless;
    FillBattery(s, device);
    CDevicePageUI* page = PageOf(window_, device);
    if (CDeviceProfileUI* profiles = page ? page->ProfileControl() : nullptr) {
        for (const ProfileEntry& entry : profiles->List().Entries()) {
            s.profiles.push_back(entry.name);
            if (entry.id == profiles->GetSelectedId()) s.activeProfile = entry.name;
        }
    }
    if (CLightControlUI* control = page ? page->LightControl() : nullptr) {
        const auto& effects = control->Effects();
        for (const EffectEntry& effect : effects)
            if (effect.visible) s.effects.push_back(effect.nameId);
        const LightInfo light = LightOf(device);
        // The device's effect index names an effect only while it lies within the control's effect
        // list; otherwise the effect stays unset.
        if (light.effect < effects.size()) s.effect = effects[light.effect].nameId;
        s.brightness = light.brightness;
        s.speed = light.speed;
        // The colour is packed as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
        s.colour =
            static_cast<uint32_t>(light.red) << 16 | static_cast<uint32_t>(light.green) << 8 | light.blue;
    }
    return s;
}

std::vector<DeviceSnapshot> DeviceApiHost::ListedDevices() {
    std::vector<DeviceSnapshot> snapshots;
    for (const Listed& l : ListedWithIds())
        snapshots.push_back(SnapshotOf(l.id, *l.device));
    return snapshots;
}

// Finds the profile by exact name (the first one wins among duplicates) and refuses while the key
// page holds unwritten changes. It then selects the profile in the list, applies it to the device
// and redraws the key page, and the outcome of ApplyProfile decides the returned error.
std::optional<ApiError> DeviceApiHost::SwitchProfile(const std::string& id, const std::string& profile) {
    CTirevaleUSBDevice* device = Find(id);
    if (!device) return Unknown(id);
    CDevicePageUI* page = PageOf(window_, *device);
    CDeviceProfileUI* profiles = page ? page->ProfileControl() : nullptr;
    if (!profiles) return ApiError{"InvalidArgs", "device " + QuoteForMessage(id) + " has no profiles"};
    const auto& entries = profiles->List().Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ProfileEntry& e) { return e.name == profile; });
    if (found == entries.end())
        return ApiError{"UnknownProfile",
                        "device " + QuoteForMessage(id) + " has no profile " + QuoteForMessage(profile)};
    // The page would ask the user what to do with them; a call must not decide that.
    if (HasKeyChanges(*page))
        return ApiError{"Busy", "the page of " + QuoteForMessage(id) +
                                    " holds key changes that are not written yet; write or undo them first"};
    // The profile's lighting comes after any lighting change still waiting.
    pendingLighting_.erase(id);
    // The profile's position in the entry list is the index SelectProfile takes; any result but
    // Done stops before the device is touched.
    if (profiles->SelectProfile(static_cast<int32_t>(found - entries.begin()), false) != ProfileResult::Done)
        return ApiError{"Failed", "the profile list of " + QuoteForMessage(id) + " cannot be written"};
    device->SetProfileName(profiles->GetSelectedId());
    const QSize screen = window_.DeviceScreenSize();
    const ProfileApplyResult r = ApplyProfile(*device, screen.width(), screen.height());
    ShowKeyPageAfresh(*device, *page);
    Poke();
    switch (OutcomeOf(r)) {
    case ProfileApplyOutcome::Applied:
    case ProfileApplyOutcome::NotConnected: // written when the device comes back, as from the page
        return std::nullopt;
    case ProfileApplyOutcome::ProfileUnreadable:
        return ApiError{"Failed", "the profile " + QuoteForMessage(profile) + " cannot be read"};
    case ProfileApplyOutcome::MacrosTooLarge:
        return ApiError{"Failed", "the profile's macros do not fit the device; its keys were not written"};
    // Any other outcome is a failed step, whose step and channel result go to the log.
    default:
        qCWarning(lcApp) << "switching profiles through the bus: step" << static_cast<int>(r.failedStep)
                         << "failed with" << r.channelResult;
        return ApiError{"Failed", "the profile is selected, but the device did not take all of it"};
    }
}

std::optional<ApiError> DeviceApiHost::SetLighting(const std::string& id, const LightingRequest& request) {
    CTirevaleUSBDevice* device = Find(id);
    if (!device) return Unknown(id);
    // Each request is checked against the device's current snapshot before anything is queued, so
    // a rejected request leaves the pending entry as it was.
    if (auto error = CheckLightingRequest(SnapshotOf(id, *device), request)) return error;
    LightingRequest& pending = pendingLighting_[id];
    // Only the fields a request sets overwrite the pending ones: a brightness from one call and a
    // colour from a later call before the timer fires are applied together, and a second
    // brightness replaces the first.
    if (request.effect) pending.effect = request.effect;
    if (request.brightness) pending.brightness = request.brightness;
    if (request.speed) pending.speed = request.speed;
    if (request.colour) pending.colour = request.colour;
    Schedule(lightingScheduled_, &DeviceApiHost::ApplyPendingLighting);
    return std::nullopt;
}

std::optional<ApiError> DeviceApiHost::GetKeyAssignment(const std::string& id, uint32_t position,
                                                        KeyAssignmentBytes& assignment) {
    CTirevaleUSBDevice* device = Find(id);
    if (!device) return Unknown(id);
    const auto* keys = KeyListOf(*device);
    // An empty list counts as a missing one, which also keeps keys->size() - 1 below from
    // wrapping.
    if (!keys || keys->empty())
        return ApiError{"InvalidArgs", "device " + QuoteForMessage(id) +
                                           " has no key assignments, or has not been read yet"};
    if (position >= keys->size())
        return ApiError{"InvalidArgs", "position " + std::to_string(position) + " is outside 0.." +
                                           std::to_string(keys->size() - 1)};
    assignment = {Bytes((*keys)[position].code), Bytes((*keys)[position].defaultCode)};
    return std::nullopt;
}

std::optional<ApiError> DeviceApiHost::SetKeyAssignment(const std::string& id, uint32_t position,
                                                        const std::vector<uint8_t>& code) {
    KeyAssignmentBytes current;
    // GetKeyAssignment checks the id, the key list and the position, so the steps below may assume
    // the device exists and the position is in range.
    if (auto error = GetKeyAssignment(id, position, current)) return error;
    CTirevaleUSBDevice* device = Find(id);
    if (code.size() != FunctionCode{}.size())
        return ApiError{"InvalidArgs", "a function code has 3 bytes (type and two parameters), not " +
                                           std::to_string(code.size())};
    FunctionCode function{};
    std::copy(code.begin(), code.end(), function.begin());
    // Macros come with their image, which the key page builds; a call gives what the page can show.
    if (PlaysMacro(function))
        return ApiError{"InvalidArgs", "macros are assigned on the key page, not through the bus"};
    // A code that decodes to no key category is refused, so only codes the key page can show get
    // stored.
    if (DecodeFunctionCode(function, 0).state.category == key_category::kNone)
        return ApiError{"InvalidArgs", "function code " + Hex(code) + " is not one the key page offers"};
    CDevicePageUI* page = PageOf(window_, *device);
    if (page && HasKeyChanges(*page))
        return ApiError{"Busy", "the page of " + QuoteForMessage(id) +
                                    " holds key changes that are not written yet; write or undo them first"};
    const int row = static_cast<int>(position);
    // The previous record is kept so it can be put back if the macro image does not fit.
    const KeyAssignmentRecord before = (*KeyListOf(*device))[position];
    KeyAssignmentRecord after = before;
    after.code = function;
    PutKey(*device, row, after);
    // The key page's write: the macros the keys use, then the key list; the profile is saved.
    if (device->WriteMacroImage(device->CollectUsedMacros()) > 0) {
        PutKey(*device, row, before);
        return ApiError{"Failed", "the macros of the key list do not fit the device; nothing was changed"};
    }
    const int written = device->WriteCurrentKeyTable(0);
    device->SaveProfile();
    if (page) ShowKeyPageAfresh(*device, *page);
    Poke();
    // A failed write is reported only while the channel is open; a disconnected device keeps the
    // saved assignment without an error.
    if (written != result::kSuccess && device->Channel().IsOpen())
        return ApiError{"Failed", "the assignment is saved, but the device did not take the key list"};
    return std::nullopt;
}

// All pending requests are taken at once, so requests that arrive while these are applied go into
// a fresh map for the next run; clear() makes sure the moved-from map is empty.
void DeviceApiHost::ApplyPendingLighting() {
    auto pending = std::move(pendingLighting_);
    pendingLighting_.clear();
    for (const auto& [id, request] : pending) {
        CTirevaleUSBDevice* device = Find(id);
        if (!device) continue; // it left meanwhile
        CDevicePageUI* page = PageOf(window_, *device);
        CLightControlUI* control = page ? page->LightControl() : nullptr;
        if (!control) continue;
        LightInfo light = LightOf(*device);
        // The effect is matched by name among visible effects only. An effect that is already
        // current changes nothing; otherwise the old index becomes previousEffect and the
        // control's layout rules follow the new one.
        if (request.effect) {
            const auto& effects = control->Effects();
            for (size_t n = 0; n < effects.size(); ++n) {
                if (!effects[n].visible || effects[n].nameId != *request.effect) continue;
                if (n != light.effect) {
                    light.previousEffect = light.effect;
                    light.effect = static_cast<uint8_t>(n);
                    control->ApplyLayoutRules(static_cast<int>(n));
                }
                break;
            }
        }
        if (request.brightness) light.brightness = static_cast<uint8_t>(*request.brightness);
        if (request.speed) light.speed = static_cast<uint8_t>(*request.speed);
        if (request.colour) {
            const auto colour = static_cast<uint32_t>(*request.colour);
            light.red = static_cast<uint8_t>(colour >> 16);
            light.green = static_cast<uint8_t>(colour >> 8);
            light.blue = static_cast<uint8_t>(colour);
            // Setting a colour clears colourful and shows the colour in the control before the
            // state is committed.
            light.colourful = 0;
            control->ShowColour(qRgb(light.red, light.green, light.blue));
        }
        // Each device's light state is committed once with all its merged changes, and a single
        // Poke follows the whole batch.
        CommitLightState(*device, control, light, window_.DeviceScreenSize());
    }
    Poke();
}

} // namespace talonyx
