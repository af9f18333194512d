/*
 * Reads two system clocks through one helper that adds whole seconds and nanoseconds, with no
 * rounding through floating point.
 */
#include "core/Clocks.h"

#include <time.h>

namespace veluna {
namespace {
TimePoint read(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
} // namespace
TimePoint monotonicNow() {
    return read(CLOCK_MONOTONIC);
}
TimePoint continuousNow() {
    return read(CLOCK_BOOTTIME);
}
} // namespace veluna
