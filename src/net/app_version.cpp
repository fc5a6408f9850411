/*
 * Hands the build's version, update server and home page texts to callers.
 */
#include "net/app_version.h"

namespace talonyx {

std::string ApplicationVersion() {
    return TALONYX_VERSION;
}

std::string BuiltInUpdateServer() {
    return TALONYX_UPDATE_SERVER;
}

std::string HomePage() {
    return TALONYX_HOME_PAGE;
}

} // namespace talonyx
