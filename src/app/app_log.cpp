/*
 * Defines lcApp; debug lines stay off unless enabled.
 */
#include "app/app_log.h"

namespace talonyx {

Q_LOGGING_CATEGORY(lcApp, "talonyx.app", QtInfoMsg)

} // namespace talonyx
