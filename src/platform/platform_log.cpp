#include "platform/platform_log.h"

// Info level: whether single instance, the D-Bus interface and power events are on is worth a line
// in every log.
Q_LOGGING_CATEGORY(lcPlatform, "talonyx.platform", QtInfoMsg)
