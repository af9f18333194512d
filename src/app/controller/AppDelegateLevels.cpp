// Monitor levels and controls from the console. The DDC/CI requests with their read-back belong to
// the monitor-hardware work, which replaces these bodies; until then they reach no monitor.

#include "app/controller/AppDelegate.h"

namespace veluna {

void AppDelegate::setLevel(LevelKind, double, bool, const PhysicalDisplay&, DisplayID) {}

void AppDelegate::writeMonitor(MonitorControl, std::uint16_t, const PhysicalDisplay&) {}

} // namespace veluna
