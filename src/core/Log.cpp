#include "core/Log.h"

Q_LOGGING_CATEGORY(lcDisplay, "local.veluna.display", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVirtual, "local.veluna.virtual", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLevelHud, "local.veluna.level-hud", QtInfoMsg)
