#pragma once
// Shows an update check's alert: application-modal, after the application is activated, and
// answered when it closes, so the main thread never waits in a loop of its own.

#include "app/updates/WebsiteUpdates.h"

namespace veluna {

void presentUpdateAlert(const WebsiteUpdates::Alert& alert, std::function<void(int chosen)> closed);

} // namespace veluna
