#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace talonyx {

// The game events another program may send while a game runs; each one briefly shows an effect.
enum class GameEventKind { Start, End, Kill, Death };

// "Game_Start", "Game_End", "Game_Kill" or "Game_Death"; nothing for any other name (case matters).
std::optional<GameEventKind> GameEventFromName(std::string_view name);
std::string_view GameEventName(GameEventKind kind);

// A game event's variant is 0, 1 or 2; its effect index is stored in one byte of the lighting state.
inline constexpr int kGameVariantMax = 2;
inline constexpr int kEffectIndexMax = 255;

// What other programs may ask of the running program. The main window implements it; the D-Bus
// service calls it on the thread that owns the service, which is the UI thread.
class ProgramControl {
public:
    virtual ~ProgramControl() = default;

    // Show the window, restoring it when it is minimised or hidden in the tray (a second start).
    virtual void BringToFront() = 0;
    // Another program takes over (false) or gives back (true) the device lighting.
    virtual void RequestLightingControl(bool take) = 0;
    // Whether this program drives the device lighting now.
    virtual bool LightingControl() const = 0;
    // Progress of an update run by another program, for the settings window while it is open.
    virtual void UpdateRelay(int32_t w, int32_t l) = 0;
    // Who we are and which devices we serve; IdentificationRecord() unless the caller knows better.
    virtual std::vector<uint32_t> Identify() = 0;
    // Arguments are checked before this is called: variant 0..kGameVariantMax, effect 0..kEffectIndexMax.
    virtual void GameEvent(GameEventKind kind, int variant, int effect) = 0;
    virtual void ShowProgressMark() = 0;
    virtual void OpenSettings() = 0;
};

// The version record 2, 3, 0, 2, the number of device kinds, then vendor id, product id and kind of
// each kind, one value per 32-bit entry.
std::vector<uint32_t> IdentificationRecord();

} // namespace talonyx
