#pragma once
// Free-standing virtual displays of a chosen looks-like size, each hosted on its own. Keeps their
// hosts, removes them on request or once the system dropped them, and names the IDs to hide from
// the lists of physical displays. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/model/Rung.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "veluna/platform/Platform.h"

namespace veluna {

class IndependentDisplays {
public:
    using Completion = std::function<void(std::optional<platform::DisplayID>)>;

    IndependentDisplays(const platform::Platform& system, VirtualDisplayLauncher& launcher);

    // Starts one display of looks-like size `size`; the completion gets its ID, or none on failure.
    // Ignored (no completion) while another create is in flight.
    void create(const Rung& size, Completion completion);
    void remove(platform::DisplayID id);
    // Stops the hosts whose displays are no longer online (none when the list cannot be read).
    void removeOffline();
    // The display system was started again: the displays went with the one that is gone. Stops
    // every host and forgets the IDs of that system.
    void abandon();

    std::set<platform::DisplayID> ids() const;
    std::set<platform::DisplayID> excludedIDs();
    bool isCreating() const { return *creating_; }

    // The description of a free-standing display: 500 mm wide with the size's aspect, sRGB and
    // D65, one mode at 60 Hz, a random serial in 1...4294967295.
    static VirtualDisplaySpec spec(const Rung& size);

private:
    platform::Platform system_;
    VirtualDisplayLauncher& launcher_;
    std::map<platform::DisplayID, std::unique_ptr<VirtualDisplayHost>> helpers_;
    std::set<platform::DisplayID> retired_;
    // Shared with a pending report, which finds the instance gone when this is the only owner left.
    std::shared_ptr<bool> creating_ = std::make_shared<bool>(false);
};

} // namespace veluna
