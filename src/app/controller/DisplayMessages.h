#pragma once
// What the console says: the one message of each display's panel, by display UUID, and the one
// notice of the whole console. Every concern of the controller says its failures through these.

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace veluna {

class DisplayMessages {
public:
    // None: the display's panel shows no message of an action's.
    std::optional<std::string> message(const std::string& uuid) const {
        auto it = lastErrors_.find(uuid);
        if (it == lastErrors_.end()) return std::nullopt;
        return it->second;
    }
    bool hasMessage(const std::string& uuid) const { return lastErrors_.contains(uuid); }
    void setMessage(const std::string& uuid, std::string text) { lastErrors_[uuid] = std::move(text); }
    void clearMessage(const std::string& uuid) { lastErrors_.erase(uuid); }

    const std::optional<std::string>& notice() const { return notice_; }
    void setNotice(std::optional<std::string> text) { notice_ = std::move(text); }
    void clearNotice() { notice_.reset(); }

private:
    std::map<std::string, std::string> lastErrors_;
    std::optional<std::string> notice_;
};

} // namespace veluna
