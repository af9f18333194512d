#pragma once
// Logging categories, named under the application's identifier: debug for hardware traffic,
// info for state changes, warning/critical for failures. Only warnings and worse are shown unless
// the logging rules ask for more.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDisplay)  // "local.veluna.display": the controller
Q_DECLARE_LOGGING_CATEGORY(lcVirtual)  // "local.veluna.virtual": the virtual Veluna engine
Q_DECLARE_LOGGING_CATEGORY(lcLevelHud) // "local.veluna.level-hud": the level indicator
