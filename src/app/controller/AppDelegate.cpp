/*
 * Runs the application's life cycle around displays: it registers for system events at launch,
 * turns them into reconciliation passes and gives the displays back at exit. System callbacks only
 * post jobs to the scheduler; the jobs then find the controller through a weak pointer, and most
 * of them stop once terminating_ is set. Display changes and wakes drop remembered state first and
 * then ask for a delayed reconcile. Termination sets the flag before anything else, because its
 * later steps depend on no new work starting beside them.
 */
#include "app/controller/AppDelegate.h"
#include "app/controller/DisplayReadings.h"

#include "core/Log.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace {
constexpr std::uint32_t kAddOrRemove = platform::kDisplayAddFlag | platform::kDisplayRemoveFlag; // 0x30
// This mask contains the one above, so an added or removed display passes both tests in
// displayChanged, while an enabled or disabled one passes only the second.
constexpr std::uint32_t kConnectionChange =
    kAddOrRemove | platform::kDisplayEnabledFlag | platform::kDisplayDisabledFlag; // 0x330
} // namespace

// The controller has to be owned by a shared_ptr, since its callbacks are built on
// weak_from_this(), which would otherwise give an empty pointer and turn them into no-ops.
std::shared_ptr<AppDelegate> AppDelegate::make(Services services) {
    return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(services)));
}

// The other members read the services parameter before services_ takes it over by move.
// Initialisation follows the order of declaration in the class, so services_ must stay declared
// after them.
AppDelegate::AppDelegate(Services services)
    : statusDesign_(MenuBarDesign::load(services.defaults)), store_(services.defaults),
      hidpi_(
          VirtualHiDPI::make(services.system, services.scheduler, services.launcher, services.profileFolder)),
      virtualDisplays_(services.system, services.launcher), power_(services.defaults),
      hardware_(services.scheduler), services_(std::move(services)) {}

AppDelegate::~AppDelegate() {
    // The system keeps calling a registered callback; a queued job finds the controller gone.
    if (reconfiguration_) system().displays->removeReconfigurationCallback(*reconfiguration_);
    if (system().connection) system().connection->observeLoss(nullptr);
    // After a normal termination wake_ is already empty, so the observer is not removed twice.
    if (wake_ && services_.workspace) services_.workspace->removeObserver(*wake_);
}

Task AppDelegate::weakly(std::function<void(AppDelegate&)> job) {
    // Once termination has begun, late work would undo what quitting gave back.
    return [weak = weak_from_this(), job = std::move(job)] {
        // The locked pointer also keeps the controller alive until the job has finished.
        if (auto self = weak.lock(); self && !self->terminating_) job(*self);
    };
}

// The console is created on first use and kept, so later calls return the same window. Its outlets
// do not look at terminating_, unlike the jobs made by weakly().
ConsoleWindow& AppDelegate::controls() {
    if (!controls_) {
        // The outlets hold the controller weakly: the console may outlive it.
        ConsoleOutlets outlets{[weak = weak_from_this()](const PhysicalDisplay& d, const DisplayAction& a) {
                                   if (auto self = weak.lock()) self->perform(a, d);
                               },
                               [weak = weak_from_this()](const WorkspaceAction& a) {
                                   if (auto self = weak.lock()) self->perform(a);
                               }};
        controls_ = services_.makeControls(std::move(outlets));
    }
    return *controls_;
}

// The status item is created before it is updated, and the console exists before updateControls()
// runs. The first reconcile is only scheduled, so the window is shown without waiting for it.
void AppDelegate::applicationDidFinishLaunching() {
    services_.statusMenu.createStatusItem();
    services_.statusMenu.updateStatusItem({});
    // The callback may come on any thread: it only queues a job that holds the controller weakly.
    reconfiguration_ = system().displays->registerReconfigurationCallback(
        [weak = weak_from_this(), &scheduler = services_.scheduler](DisplayID id, std::uint32_t flags) {
            reconfigured(weak, scheduler, id, flags);
        });
    // A lost display system is said at once, and a reconnection tried.
    if (auto* connection = system().connection)
        connection->observeLoss([weak = weak_from_this(), &scheduler = services_.scheduler] {
            scheduler.post([weak] {
                if (auto self = weak.lock(); self && !self->terminating_) self->updateControls();
            });
        });
    if (services_.workspace)
        wake_ = services_.workspace->observeWake([weak = weak_from_this(), &scheduler = services_.scheduler] {
            scheduler.post([weak] {
                if (auto self = weak.lock()) self->displayDidWake();
            });
        });
    services_.statusMenu.installMainMenu();
    controls();
    languageObserver_ =
        services_.center->addObserver(AppLanguage::didChange, [this](const void*) { languageChanged(); });
    localeObserver_ = services_.center->addObserver(currentLocaleDidChange, [this](const void*) {
        refreshLanguage(AppLanguage::systemPreferredLanguages());
    });
    updateControls();
    scheduleReconcile();
    controls().show();
}

void AppDelegate::reconfigured(std::weak_ptr<AppDelegate> controller, Scheduler& scheduler, DisplayID id,
                               std::uint32_t flags) {
    // No member is touched before the job runs on the scheduler. The controller may be gone or
    // quitting by then, so both are tested there and not when the callback arrives.
    scheduler.post([controller = std::move(controller), id, flags] {
        if (auto self = controller.lock(); self && !self->terminating_) self->displayChanged(id, flags);
    });
}

// With flags 0x10 the mode restoration is reset, the hardware state forgotten and the arranged set
// cleared. With 0x100 only the last two happen. With neither mask hit, just the snapshot and the
// display's service are dropped. A reconcile is requested in all three cases.
void AppDelegate::displayChanged(DisplayID id, std::uint32_t flags) {
    nativePanelSnapshot_.reset(); // on every event, the begin event included
    hardware_.forgetService(id);
    if (flags & kAddOrRemove) resetModeRestoration(id);
    if (flags & kConnectionChange) {
        hardware_.forget(id);
        lastArrangedSet_.clear();
    }
    scheduleReconcile();
}

void AppDelegate::displayDidWake() {
    colorChecks_.wakeHappened();
    scheduleReconcile();
}

// These hold text that was already looked up, so they are made again in the new language.
void AppDelegate::languageChanged() {
    services_.statusMenu.installMainMenu();
    services_.preview.retitle();
    updateControls();
}

void AppDelegate::refreshLanguage(const std::vector<std::string>& preferences) {
    services_.language.refresh(preferences);
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    controls().show();
    // False tells AppKit that the reopen has been dealt with and its default handling is not
    // wanted.
    return false;
}

void AppDelegate::scheduleReconcile() {
    // Each call replaces the waiting job, so a burst of events leads to one reconcile,
    // reconcileDelay after the last of them. The cancel comes before the termination test, so a
    // call made while quitting still drops the waiting job.
    if (reconcileWork_) reconcileWork_->cancel();
    if (terminating_) return;
    reconcileWork_ =
        services_.scheduler.after(reconcileDelay, weakly([](AppDelegate& self) { self.reconcile(); }));
}

void AppDelegate::resetModeRestoration(DisplayID id) {
    // Retry counts are kept by UUID and the rest by display ID. The UUID is known only if a
    // connected session was recorded for this ID; without one the counts stay, but the two
    // ID-based records below are still cleared.
    if (auto uuid = virtualSessions_.forgetConnected(id)) {
        virtualSessions_.resetEnableRetries(*uuid);
        modeTrial_.resetRestoreRetries(*uuid);
    }
    modeTrial_.forgetApplied(id);
    colorChecks_.done(id);
}

std::vector<DisplayID> AppDelegate::physicalDisplayIDs(const std::vector<DisplayID>& ids) {
    auto own = hidpi_->virtualIDs();
    own.merge(virtualDisplays_.excludedIDs());
    const auto& displays = *system().displays;
    std::vector<DisplayID> out;
    for (auto id : ids) {
        // Built-in displays are accepted before the other tests, so neither the exclusion list nor
        // the vendor and model numbers can remove them.
        if (displays.isBuiltin(id)) {
            out.push_back(id);
            continue;
        }
        if (own.contains(id)) continue;
        // Vendor and model must both match. This catches virtual displays that are missing from
        // the IDs collected above.
        if (displays.vendorNumber(id) == Displays::kVirtualVendor &&
            displays.modelNumber(id) == Displays::kVirtualModel)
            continue;
        out.push_back(id);
    }
    return out;
}

std::vector<PhysicalDisplay> AppDelegate::physicalExternals() {
    ReadingScope reading(readings_, system()); // describing asks the same things again
    std::vector<PhysicalDisplay> out;
    for (auto id : physicalDisplayIDs(Displays::onlineIDs(system()))) {
        if (system().displays->isBuiltin(id)) continue;
        // A display that cannot be described is left out, so the result may be shorter than the
        // list of IDs.
        if (auto d = Displays::describe(system(), id)) out.push_back(std::move(*d));
    }
    return out;
}

std::map<std::string, DisplayID> AppDelegate::physicalDesktops() {
    ReadingScope reading(readings_, system());
    std::set<DisplayID> visible;
    for (const auto& s : system().screens->screens())
        if (s.screenNumber) visible.insert(*s.screenNumber);
    return physicalDesktops(physicalDisplayIDs(Displays::onlineIDs(system())), visible, system());
}

std::map<std::string, DisplayID> AppDelegate::physicalDesktops(const std::vector<DisplayID>& ids,
                                                               const std::set<DisplayID>& visible,
                                                               const platform::Platform& system) {
    std::map<std::string, DisplayID> out;
    for (auto id : ids) {
        // A mirroring display is represented by its source. If display 5 mirrors 7 and 7 has a
        // screen, the UUID of 5 maps to 7; if 7 has none, 5 is left out. Two UUIDs can therefore
        // map to the same ID.
        auto source = system.displays->mirrorsDisplay(id);
        auto shown = source != platform::kNullDisplay ? source : id;
        if (!visible.contains(shown)) continue;
        if (auto uuid = system.displays->uuid(id)) out[*uuid] = shown;
    }
    return out;
}

void AppDelegate::applicationWillTerminate() {
    // From here on nothing starts monitor work or writes a preference on its own.
    terminating_ = true;
    // The flag alone would stop the job from acting; cancelling also takes it out of the queue.
    if (reconcileWork_) reconcileWork_->cancel();
    hardware_.clear();
    if (wake_ && services_.workspace) services_.workspace->removeObserver(*wake_);
    wake_.reset();
    // The mode trial ends without refreshing the controls or restoring a virtual display, as the
    // virtual displays are taken down further on.
    finishModePreview({.refreshControls = false, .restoreVirtual = false});
    services_.preview.finish(std::nullopt);
    // Displays that were switched off through the application are switched on again, so that
    // quitting does not leave them dark.
    for (const auto& [uuid, entry] : power_.disconnected())
        DisplayPower::setEnabled(system(), true, uuid, entry.hardwareID);
    clearReconnectedDisplays();
    for (auto id : virtualDisplays_.ids())
        virtualDisplays_.remove(id);
    // The physical displays are copied while the sessions can still be read. Their stored
    // placement is applied only after disableAll(), when the virtual displays no longer stand in
    // for them.
    std::vector<PhysicalDisplay> monitors;
    for (const auto& [id, session] : hidpi_->sessions())
        monitors.push_back(session.physical);
    hidpi_->disableAll();
    for (const auto& monitor : monitors)
        applyStoredPlacement(monitor);
}

void AppDelegate::fail(const std::string& uuid, std::string_view reason, std::string text) {
    // The reason goes to the log and the text to the display's message; an empty reason logs
    // nothing. A string_view need not end in a null character, so its length is passed along.
    if (!reason.empty()) qCWarning(lcDisplay, "%s: %.*s", uuid.c_str(), int(reason.size()), reason.data());
    messages_.setMessage(uuid, std::move(text));
}

// Gives the ID that stands for a display on the desktop: the virtual one while a HiDPI session
// exists for it, otherwise its own.
DisplayID AppDelegate::carrier(DisplayID id) const {
    auto it = hidpi_->sessions().find(id);
    return it == hidpi_->sessions().end() ? id : it->second.virtualID;
}

bool AppDelegate::isActiveDisplay(DisplayID id) const {
    return system().displays->isActive(id);
}

bool AppDelegate::sameConnectedDisplay(const PhysicalDisplay& d) const {
    const auto& displays = *system().displays;
    // A display ID can pass to another monitor after a reconnection, so the UUID is compared too.
    // A member of a mirror set is refused even when both agree.
    return displays.isOnline(d.id) && displays.uuid(d.id) == d.uuid && !displays.isInMirrorSet(d.id);
}

} // namespace veluna
