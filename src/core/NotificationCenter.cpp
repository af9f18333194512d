#include "core/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace veluna {

struct NotificationCenter::Token::Entry {
    std::string name;
    Observer observer;
    // Held while the observer runs; recursive so that an observer may remove itself or post again.
    std::recursive_mutex running;
    bool removed = false; // guarded by `running`
};

struct NotificationCenter::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Token::Entry>> entries; // in the order they were added
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, Observer observer) {
    auto entry = std::make_shared<Token::Entry>();
    entry->name = std::string(name);
    entry->observer = std::move(observer);
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.push_back(entry);
    }
    return Token(state_, std::move(entry));
}

void NotificationCenter::post(std::string_view name, const void* object) {
    std::vector<std::shared_ptr<Token::Entry>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& e : state_->entries)
            if (e->name == name) matching.push_back(e);
    }
    // Observers run outside the centre's lock, so they may add or remove observers and post.
    for (const auto& e : matching) {
        std::lock_guard running(e->running);
        if (!e->removed) e->observer(object);
    }
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void NotificationCenter::Token::reset() {
    if (!entry_) return;
    if (auto state = std::static_pointer_cast<State>(state_.lock())) {
        std::lock_guard lock(state->mutex);
        std::erase(state->entries, entry_);
    }
    {
        // Waits for a run of this observer on another thread to finish.
        std::lock_guard running(entry_->running);
        entry_->removed = true;
    }
    entry_.reset();
    state_.reset();
}

} // namespace veluna
