/*
 * Keeps two independent records, each behind its own mutex: wake observers by token, and addresses
 * asked to open. wake() wakes the world first, then runs the observers on a short-lived thread
 * that it joins. open() only records, and settingsPanes() filters that record.
 */
#include "sim/Workspace.h"

#include <thread>

#include "sim/World.h"

namespace veluna::sim {

platform::ObserverToken Workspace::observeWake(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    observers_[next_] = std::move(observer);
    return next_++;
}

void Workspace::removeObserver(platform::ObserverToken token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void Workspace::wake(World& world) {
    world.wake();
    std::thread([this] {
        std::lock_guard lock(mutex_);
        // The lock is held throughout, so an observer must not call observeWake() or
        // removeObserver().
        for (const auto& [token, observer] : observers_)
            observer();
    }).join();
}

} // namespace veluna::sim

namespace veluna::sim {

namespace {
constexpr std::string_view kSettingsScheme = "x-apple.systempreferences:";
} // namespace

bool Workspace::open(const std::string& address) {
    std::lock_guard lock(openedMutex_);
    opened_.push_back(address);
    return true;
}

std::vector<std::string> Workspace::opened() const {
    std::lock_guard lock(openedMutex_);
    return opened_;
}

// Scheme followed by "abc" gives "abc"; other addresses are skipped.
std::vector<std::string> Workspace::settingsPanes() const {
    std::vector<std::string> out;
    for (const auto& address : opened())
        if (address.starts_with(kSettingsScheme)) out.push_back(address.substr(kSettingsScheme.size()));
    return out;
}

} // namespace veluna::sim
