#pragma once
#include "veluna/platform/Scheduler.h"

namespace veluna {
// Real clocks: monotonic (stops during machine sleep) and continuous (counts during sleep).
TimePoint monotonicNow();
TimePoint continuousNow();
} // namespace veluna
