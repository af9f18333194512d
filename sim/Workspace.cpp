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
        for (const auto& [token, observer] : observers_)
            observer();
    }).join();
}

} // namespace veluna::sim
