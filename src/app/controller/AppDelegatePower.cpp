// Display power: turning a physical display off and on, at least one kept showing a desktop, and
// the displays turned off remembered across restarts.

#include "app/controller/AppDelegate.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace {
// Switches one physical display at a time and checks the result by asking the system again after a
// delay. setDisplayEnabled validates the request, remembers a display before it goes dark and
// marks the change as running; applyPower then sends the command and calls itself until the state
// matches or the attempts run out. The entries in power_ are what later make it possible to find
// the display and turn it back on. The running mark must be cleared before reconcile is called, as
// reconcile holds work back while it is set.
constexpr int kPowerAttempts = 3;
// Three attempts with this delay mean a failure is reported after about 1.26 seconds at the
// earliest.
constexpr Duration kPowerCheckDelay = seconds(0.42);
} // namespace

// Compares desktops, not displays. If A and B both show desktop 5, B does not count when A is to
// go off; if B shows 7, it does. Without a carrier the display's own entry supplies it, and if
// there is none, any other entry is enough.
bool AppDelegate::keepsAnotherDesktop(const std::string& uuid, std::optional<DisplayID> carrierID) {
    auto desktops = physicalDesktops();
    if (!carrierID) {
        auto own = desktops.find(uuid);
        if (own != desktops.end()) carrierID = own->second;
    }
    for (const auto& [other, shown] : desktops)
        if (other != uuid && (!carrierID || shown != *carrierID)) return true;
    return false;
}

void AppDelegate::setDisplayEnabled(const std::string& uuid, PowerRequest request) {
    // Requests made during another change are dropped, not queued.
    if (power_.isChangingPower() || !hidpi_->pending().empty() || modeTrial_.isChangingRefresh() ||
        virtualDisplays_.isCreating())
        return;
    if (request.on) {
        if (!power_.isDisconnected(uuid)) return;
    } else {
        const auto known = DisplayPower::knownDisplays(system());
        auto found = std::ranges::find(known, std::optional(uuid), &DisplayPower::KnownDisplay::uuid);
        const auto id = found == known.end() ? std::nullopt : std::optional(found->id);
        if (!id || !system().displays->isOnline(*id)) return;
        if (virtualDisplays_.ids().contains(*id) || hidpi_->virtualIDs().contains(*id)) return;
        auto described = Displays::describe(system(), *id);
        if (!described) return;
        const auto hardwareID = found->hardware;
        // The hardware ID must lead to this display alone, because applyPower uses it to find the
        // display again.
        if (DisplayPower::uniqueDisplay(hardwareID, known) != id) return;
        if (!keepsAnotherDesktop(uuid, carrier(*id))) {
            fail(uuid, "power change refused: no other desktop would be left",
                 L("请保留至少一块可用的实体屏幕。"));
            updateControls();
            return;
        }
        auto details = nativePanelDetails(*id);
        auto name = details && details->name ? *details->name : described->name;
        // Must happen before the display goes off: applyPower takes the hardware ID from this
        // entry, and the description is read while the display is still online. If turning off
        // fails, clearReconnectedDisplays removes the entry again, as the display is still online.
        power_.rememberDisconnected(
            uuid, DisconnectedDisplay{*described, name, system().displays->isBuiltin(*id), hardwareID});
        // Set before the session is ended, so the power change already counts as running during
        // that step.
        power_.beginPowerChange(uuid);
        resetModeRestoration(*id);
        if (hidpi_->sessions().contains(*id)) hidpi_->disable(*id);
    }
    power_.beginPowerChange(uuid);
    messages_.clearMessage(uuid);
    hardware_.forget(uuid);
    if (auto* hud = services_.levelHUD; hud && hud->key() == uuid) hud->hide();
    updateControls();
    applyPower(uuid, request, kPowerAttempts);
}

void AppDelegate::applyPower(const std::string& uuid, PowerRequest request, int remaining) {
    const bool on = request.on;
    std::optional<DisplayPower::HardwareID> hardwareID;
    if (auto it = power_.disconnected().find(uuid); it != power_.disconnected().end())
        hardwareID = it->second.hardwareID;
    // The rule is checked again each round: another display may have gone dark meanwhile.
    if (on || keepsAnotherDesktop(uuid, std::nullopt))
        DisplayPower::setEnabled(system(), on, uuid, hardwareID);

    services_.scheduler.after(
        kPowerCheckDelay, weakly([on, uuid, remaining, request, hardwareID](AppDelegate& self) {
            // The change this check belongs to may have ended in the meantime; its result then no
            // longer matters.
            if (!self.power_.isChangingPower(uuid)) return;
            const auto& system = self.system();
            // Only whether the read worked is used below, not the ids. Without a displayList the
            // default value counts as a list that was read.
            auto known = system.displayList ? system.displayList->displayList(128)
                                            : std::expected<std::vector<DisplayID>, platform::ErrorCode>{};
            auto id = DisplayPower::id(system, uuid, hardwareID);
            bool online = id && system.displays->isOnline(*id);
            // A list that could not be read says nothing about the display:
            // turning off is not reported as done on that.
            bool succeeded = on ? online : (known.has_value() && !online);
            // The count runs 3, 2, 1; a failed check at 1 falls through to the error message.
            if (!succeeded && remaining > 1) {
                self.applyPower(uuid, request, remaining - 1);
                return;
            }
            self.power_.endPowerChange();
            self.clearReconnectedDisplays();
            if (succeeded) {
                self.reconcile();
                return;
            }
            self.fail(uuid, "the power change did not complete",
                      on ? L("macOS 未能重新连接这块屏幕。请开合屏幕上盖或重新插拔外屏线缆。")
                         : L("macOS 未能关闭这块屏幕。"));
            // A recovering request came from reconcile itself. With the display still off, another
            // pass would find no desktop and start the same recovery again, so only the panels are
            // refreshed.
            if (request.recovering)
                self.updateControls();
            else
                self.reconcile();
        }));
}

void AppDelegate::saveDisconnectedDisplays() {
    power_.save();
}

void AppDelegate::clearReconnectedDisplays() {
    power_.forgetReconnected([this](const std::string& uuid, const DisconnectedDisplay& entry) {
        auto id = DisplayPower::id(system(), uuid, entry.hardwareID);
        return id && system().displays->isOnline(*id);
    });
}

} // namespace veluna
