#pragma once
#include <cstdint>
#include <string_view>

namespace talonyx {

// Interface paths carry the identity of the interface in tokens, on every backend:
//   hidraw:/dev/hidraw3?vid_320F&pid_5055&mi_01&col04
//   emu:keyboard-1?vid_320F&pid_5055&mi_01&col04
// Each function finds its token without regard to case and parses the hexadecimal digits after it;
// a missing token or one without digits gives 0.
uint16_t ParseVendorId(std::string_view path);
uint16_t ParseProductId(std::string_view path);
uint16_t ParseInterfaceNumber(std::string_view path);
uint16_t ParseCollectionNumber(std::string_view path);

} // namespace talonyx
