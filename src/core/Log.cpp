#include "core/Log.h"

// Warnings and worse by default: traces of state changes (info) and hardware traffic (debug) are
// shown only when the logging rules ask for them (QT_LOGGING_RULES="local.veluna.*=true").
Q_LOGGING_CATEGORY(lcDisplay, "local.veluna.display", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVirtual, "local.veluna.virtual", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLevelHud, "local.veluna.level-hud", QtWarningMsg)
