// The World façade: construction, process identities and the calls they make.
#include "sim/World.h"

#include "sim/SystemLimits.h"
#include "sim/WorldImpl.h"

#include <unistd.h>

namespace veluna::sim {

using namespace platform;
using world::EventBatch;

std::string World::virtualUUID(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial) {
    return world::VirtualDisplayTable::uuidFor(vendor, model, serial);
}

World::World(WorldDescription spec, Options options) : impl_(std::make_shared<Impl>(spec, options)) {}

// Delivery is stopped explicitly because a timer callback that has locked its weak pointer can
// keep Impl alive past this destructor.
World::~World() {
    impl_->delivery.stop();
}

// A read error is passed on unchanged. A loaded world gets the default Options, so its power
// changes land 0.3 s after completion on its own clock.
std::expected<std::unique_ptr<World>, std::string> World::load(const std::string& path) {
    auto spec = readWorldFile(path);
    if (!spec) return std::unexpected(spec.error());
    return std::make_unique<World>(std::move(*spec));
}

// The process is looked up before the lock is taken. Identities count upwards, so a later
// connection never takes over what an ended one owned. The enrolment here is paired with
// capture.leave() in disconnect().
std::unique_ptr<World::Connection> World::connect(std::optional<ProcessID> process) {
    auto application = world::runningProcess(process.value_or(ProcessID(::getpid())));
    std::lock_guard lock(impl_->mutex);
    const Identity who = impl_->state.nextIdentity++;
    impl_->state.capture.enrol(who, std::move(application));
    return std::make_unique<Connection>(*this, who);
}

// ---- configuration

std::expected<ConfigRef, ErrorCode> World::beginConfiguration(Identity who) {
    std::lock_guard lock(impl_->mutex);
    // An injected fault is used up before anything is opened, so a failed begin leaves no
    // configuration to cancel.
    if (auto fault = impl_->state.faults.take(Step::begin)) return std::unexpected(*fault);
    return impl_->state.configurations.begin(who);
}
ErrorCode World::configureDisplayWithDisplayMode(Identity who, ConfigRef c, DisplayID d,
                                                 const DisplayMode& mode) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    // The configure calls differ only in the change they wrap. None of them has an event batch to
    // fill; events are raised at completion.
    return s.configurations.add(who, c, world::SetMode{d, mode}, s.desk, s.faults);
}
ErrorCode World::configureDisplayOrigin(Identity who, ConfigRef c, DisplayID d, std::int32_t x,
                                        std::int32_t y) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return s.configurations.add(who, c, world::SetOrigin{d, x, y}, s.desk, s.faults);
}
ErrorCode World::configureDisplayMirrorOfDisplay(Identity who, ConfigRef c, DisplayID d, DisplayID master) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return s.configurations.add(who, c, world::SetMirror{d, master}, s.desk, s.faults);
}
ErrorCode World::configureDisplayEnabled(Identity who, ConfigRef c, DisplayID d, bool enabled) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return s.configurations.add(who, c, world::SetPower{d, enabled}, s.desk, s.faults);
}
ErrorCode World::configureOutputMode(Identity who, ConfigRef c, DisplayID d, const OutputFormat& format) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return s.configurations.add(who, c, world::SetFormat{d, format}, s.desk, s.faults);
}
// Reports success whatever reference it is given.
ErrorCode World::cancelConfiguration(Identity who, ConfigRef c) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.configurations.cancel(who, c);
    return kErrorSuccess;
}

ErrorCode World::completeConfiguration(Identity who, ConfigRef c, ConfigureOption option) {
    std::lock_guard lock(impl_->mutex);
    Scheduler& clock = impl_->clock();
    // The due time is fixed before the timer is set, with the same delay, so the change is due
    // when the timer fires: at clock time 10.0 with a delay of 0.3, it is due at 10.3 and the
    // timer fires no earlier. The batch is raised whatever the result code.
    auto done = world::complete(impl_->state, who, c, option, clock.now() + impl_->options.powerDelay);
    impl_->raise(done.batch);
    // The mutex is still held here and the task locks it too, so the clock must not run the task
    // inside after().
    if (done.powerRequested)
        clock.after(impl_->options.powerDelay, [weak = std::weak_ptr<Impl>(impl_)] {
            // An outside clock may fire after the world is gone; the weak pointer then yields
            // nothing and the task does nothing.
            if (auto impl = weak.lock()) {
                std::lock_guard lock(impl->mutex);
                impl->landDue();
            }
        });
    return done.code;
}

// ---- callbacks, virtual displays, colour profiles

CallbackToken World::registerReconfigurationCallback(Identity who, ReconfigurationCallback callback) {
    // Callback registration, removal and flushing go straight to delivery without the world's
    // mutex.
    return impl_->delivery.add(who, std::move(callback));
}
void World::removeReconfigurationCallback(Identity who, CallbackToken token) {
    impl_->delivery.remove(who, token);
}
void World::flushEvents() {
    impl_->delivery.flush();
}

std::optional<DisplayID> World::createVirtualDisplay(Identity who, const VirtualDisplayDescriptor& desc) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    // A refusal returns before change(), so there is no batch and the desk stays as it was.
    if (s.faults.refuseCreation) return std::nullopt;
    return impl_->change(
        [&](EventBatch& batch) { return s.virtuals.create(who, desc, s.desk, s.colours, batch); });
}
bool World::applySettings(Identity who, DisplayID d, const VirtualDisplaySettings& settings) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    if (s.faults.refuseSettings) return false;
    return impl_->change([&](EventBatch& batch) {
        return world::VirtualDisplayTable::applySettings(who, d, settings, s.desk, batch);
    });
}
bool World::removeVirtualDisplay(Identity who, DisplayID d) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return impl_->change([&](EventBatch& batch) {
        return world::VirtualDisplayTable::remove(who, d, s.desk, s.ledger, batch);
    });
}

bool World::setCustomProfiles(Identity, const std::string& uuid,
                              const std::map<std::string, std::optional<std::string>>& profiles) {
    // Sizes are checked before any lock or file read. A 255-byte ID passes and 256 fails; a path
    // passes at 1023 bytes but not at 1024, as its terminating NUL must fit too.
    if (!customProfilesFit(profiles)) return false;
    std::map<std::string, Bytes> factoryFiles;
    {
        // The factory files are copied out under a first, short lock, so that the reading below
        // needs nothing from the shared state.
        std::lock_guard lock(impl_->mutex);
        factoryFiles = world::ColorRegistry::factoryFiles(impl_->state.desk);
    }
    // The files are read without the lock: no file I/O while the world is held.
    auto contents = world::ColorRegistry::read(profiles, factoryFiles);
    if (!contents) return false;
    std::lock_guard lock(impl_->mutex);
    // The refusal is tested under the second lock, together with the store, so one set during the
    // file reads still counts. The profiles are stored without an identity, and disconnect() does
    // not undo them.
    if (impl_->state.faults.profilesRefused(uuid)) return false;
    return impl_->state.colours.setCustom(uuid, profiles, *contents);
}

// The identity ended: its callbacks go first (waiting for one that runs), then what it owned.
void World::disconnect(Identity who) {
    // This must come before the lock: a callback still running may call into the world and need
    // the mutex, and waiting for it while holding that mutex would deadlock.
    impl_->delivery.removeOwnedBy(who);
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    // Everything the identity owned goes in one change, so the undone settings and the removed
    // displays share a batch. The ledger is undone while the identity's virtual displays still
    // exist.
    impl_->change([&](EventBatch& batch) {
        s.configurations.endAll(who);
        s.ledger.undo(who, s.desk, batch);
        world::VirtualDisplayTable::removeOwnedBy(who, s.desk, s.ledger, batch);
        s.bus.releaseAll(who);
        s.capture.leave(who);
        return true;
    });
}

} // namespace veluna::sim
