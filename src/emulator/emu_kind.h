#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talonyx::emu {

// The kinds of device the emulator can plug in. A receiver is a USB device of its own that reaches a
// keyboard or mouse firmware over the radio.
enum class EmuKind { Keyboard, KeyboardReceiver, Mouse, MouseReceiver, MousePad, Headset };

inline constexpr EmuKind kAllEmuKinds[] = {EmuKind::Keyboard, EmuKind::KeyboardReceiver,
                                           EmuKind::Mouse,    EmuKind::MouseReceiver,
                                           EmuKind::MousePad, EmuKind::Headset};

// "keyboard", "keyboard-receiver", "mouse", "mouse-receiver", "mousepad", "headset".
std::string_view EmuKindName(EmuKind kind);
std::optional<EmuKind> ParseEmuKind(std::string_view name);
bool IsReceiver(EmuKind kind);

// The comma list of the --emulate start option, "all" standing for one device of every kind. On an
// unknown or empty name returns nullopt and says why in `error`.
std::optional<std::vector<EmuKind>> ParseEmulateOption(std::string_view list, std::string& error);

} // namespace talonyx::emu
