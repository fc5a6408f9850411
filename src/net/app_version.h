#pragma once
#include <string>

namespace talonyx {

// The program's version as the build names it ("0.1.0"): the about window, the update check and the
// user agent all take it from here.
std::string ApplicationVersion();
// The update server's base address the build was made with (ends with '/').
std::string BuiltInUpdateServer();
// The home page the about window offers; empty when the build names none.
std::string HomePage();

} // namespace talonyx
