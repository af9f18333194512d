#pragma once
// Named notifications within one process: `post` runs every observer of the name synchronously on
// the posting thread, in the order they were added. Safe to use from any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace veluna {

class NotificationCenter {
public:
    // An observer receives the posted object (may be null).
    using Observer = std::function<void(const void* object)>;

    // Keeps an observer registered for as long as it lives. Once the destructor returns, the
    // observer is not running on another thread and never runs again. A token may be destroyed from
    // inside its own observer; it may outlive its centre.
    class Token {
    public:
        Token() = default;
        Token(Token&&) noexcept = default;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { reset(); }
        void reset();
        explicit operator bool() const { return entry_ != nullptr; }

    private:
        friend class NotificationCenter;
        struct Entry;
        Token(std::weak_ptr<void> state, std::shared_ptr<Entry> entry)
            : state_(std::move(state)), entry_(std::move(entry)) {}
        std::weak_ptr<void> state_;
        std::shared_ptr<Entry> entry_;
    };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's centre.
    static NotificationCenter& defaultCenter();

    [[nodiscard]] Token addObserver(std::string_view name, Observer observer);
    void post(std::string_view name, const void* object = nullptr);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace veluna
