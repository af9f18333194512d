/*
 * Creates virtual displays, each run by its own host, and tracks them by display ID. create
 * launches one host at a time and files it in helpers_ once its ID is reported; remove stops it
 * and moves the ID to retired_. A retired ID stays excluded until a readable online list no longer
 * shows it, as the display may outlast its host for a while.
 */
#include "engine/virtual/IndependentDisplays.h"

#include <random>

#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"

namespace veluna {

IndependentDisplays::IndependentDisplays(const platform::Platform& system, VirtualDisplayLauncher& launcher)
    : system_(system), launcher_(launcher) {}

VirtualDisplaySpec IndependentDisplays::spec(const Rung& size) {
    std::random_device random; // the system's random source
    VirtualDisplaySpec s;
    s.name = L("Veluna 虚拟屏");
    // The draw ends one below the 32-bit maximum, so adding 1 cannot overflow and the serial is
    // never 0.
    s.serial = std::uniform_int_distribution<std::uint32_t>(0, 4294967294u)(random) + 1;
    // The height follows the shape of the size: 1920 by 1080 gives 500 by 281.25. A width of 0
    // gives height 0 instead of a division by zero.
    s.size = {500, size.width > 0 ? double(size.height) * 500 / double(size.width) : 0};
    s.setPrimaries(platform::kSRGBPrimaries);
    s.modes = {size};
    s.refresh = 60;
    return s;
}

void IndependentDisplays::create(const Rung& size, Completion completion) {
    // A request made while another is pending is dropped without calling its completion.
    if (*creating_) return;
    *creating_ = true;
    // The report reaches the instance through `slot` while it lives; a host reported after the
    // instance is gone is dropped, and so stopped.
    auto slot = std::make_shared<std::unique_ptr<VirtualDisplayHost>>();
    // The busy flag doubles as a sign of life: once the instance has gone the lock fails, and self
    // is not touched.
    std::weak_ptr<bool> alive = creating_;
    auto* self = this;
    *slot = launcher_.launch(spec(size), [self, alive, slot, completion = std::move(completion)](
                                             std::optional<platform::DisplayID> id) {
        auto creating = alive.lock();
        if (!creating) return;
        *creating = false;
        auto host = std::move(*slot);
        // The launcher must report after launch has returned, because slot is empty until then and
        // the ID would be turned into none.
        if (id && *id != 0 && host) {
            self->helpers_[*id] = std::move(host);
        } else {
            id.reset();
        }
        completion(id);
    });
}

void IndependentDisplays::remove(platform::DisplayID id) {
    auto it = helpers_.find(id);
    if (it == helpers_.end()) return;
    auto host = std::move(it->second);
    // The entry goes before stop runs, so ids no longer lists the display by then.
    helpers_.erase(it);
    retired_.insert(id);
    host->stop();
}

void IndependentDisplays::removeOffline() {
    // A list that could not be read says nothing about them.
    auto online = Displays::readOnlineIDs(system_);
    if (!online) return;
    std::vector<platform::DisplayID> gone;
    // IDs are collected first because remove erases from the map being walked.
    for (const auto& [id, host] : helpers_)
        if (std::find(online->begin(), online->end(), id) == online->end()) gone.push_back(id);
    for (auto id : gone)
        remove(id);
}

void IndependentDisplays::abandon() {
    auto ended = std::move(helpers_);
    helpers_.clear();
    for (auto& [id, host] : ended)
        host->stop();
    retired_.clear();
}

std::set<platform::DisplayID> IndependentDisplays::ids() const {
    std::set<platform::DisplayID> out;
    for (const auto& [id, host] : helpers_)
        out.insert(id);
    return out;
}

std::set<platform::DisplayID> IndependentDisplays::excludedIDs() {
    // If the online list cannot be read, no retired ID is dropped.
    if (auto online = Displays::readOnlineIDs(system_))
        std::erase_if(retired_, [&](auto id) {
            return std::find(online->begin(), online->end(), id) == online->end();
        });
    auto out = ids();
    out.insert(retired_.begin(), retired_.end());
    return out;
}

} // namespace veluna
