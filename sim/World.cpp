#include "sim/World.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace veluna::sim {

using namespace platform;

namespace {

constexpr double kMenuBarHeight = 24;
constexpr double kDockHeight = 64;
constexpr std::size_t kMaxProfileBytes = 16 * 1024 * 1024;

std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

bool sameTiming(const DisplayMode& a, const DisplayMode& b) {
    return a.ioDisplayModeID == b.ioDisplayModeID && a.width == b.width && a.height == b.height &&
           a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight && a.refreshRate == b.refreshRate;
}

} // namespace

DisplayProfiles World::registration(const Display& d) {
    DisplayProfiles p{{}, {}, "1"};
    if (!d.factoryICC.empty()) p.factory["1"] = "/Library/Display Profiles/" + d.uuid + ".icc";
    return p;
}

std::string World::virtualUUID(std::uint32_t vendor, std::uint32_t product, std::uint32_t serial) {
    auto key = std::to_string(vendor) + ":" + std::to_string(product) + ":" + std::to_string(serial);
    std::uint64_t hi = fnv1a(key, 0xcbf29ce484222325ULL), lo = fnv1a(key, 0x84222325cbf29ce4ULL);
    hi = (hi & ~0xF000ULL) | 0x5000ULL;                 // version 5 (name-based)
    lo = (lo & ~(0xC000ULL << 48)) | (0x8000ULL << 48); // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

World::World(WorldSpec spec, Options options) : options_(options) {
    for (const auto& s : spec.displays) {
        Display d;
        d.id = s.id;
        d.uuid = s.uuid;
        d.name = s.name;
        d.vendor = s.vendor;
        d.model = s.model;
        d.serial = s.serial;
        d.builtin = s.builtin.value_or(false);
        d.mm = {s.sizeInMillimeters.at(0), s.sizeInMillimeters.at(1)};
        for (const auto& m : s.modes)
            d.modes.push_back({s.id, m.ioModeID, m.width, m.height, m.pixelWidth, m.pixelHeight,
                               m.refreshRate, m.native.value_or(false) ? kModeNativeFlag : 0u,
                               m.usableForDesktop.value_or(true)});
        d.currentMode = s.currentMode;
        d.x = s.origin.x;
        d.y = s.origin.y;
        d.mirrorOf = s.mirrorOf.value_or(0);
        d.connected = s.connected.value_or(true);
        d.enabled = s.enabled.value_or(true);
        d.rotation = s.rotation.value_or(0);
        if (s.outputFormats)
            for (const auto& f : *s.outputFormats)
                d.formats.push_back(f.format());
        d.activeFormat = s.activeOutputFormat.value_or(d.formats.empty() ? -1 : 0);
        nextID_ = std::max(nextID_, s.id + 1);
        if (s.factoryProfile.value_or(true)) {
            Primaries primaries;
            if (const auto& p = s.primaries)
                primaries = {{p->red.x, p->red.y},
                             {p->green.x, p->green.y},
                             {p->blue.x, p->blue.y},
                             {p->white.x, p->white.y}};
            d.factoryICC = makeDisplayProfile(d.name, primaries);
        }
        d.colorSpaceICC = s.colorSpaceICC.value_or(true);
        profiles_[d.uuid] = registration(d);
        displays_.push_back(std::move(d));
    }
    Flags none;
    normalise(none, {});
    thread_ = std::thread([this] { deliveryLoop(); });
}

World::~World() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    thread_.join();
}

std::expected<std::unique_ptr<World>, std::string> World::load(const std::string& path) {
    auto spec = readWorldFile(path);
    if (!spec) return std::unexpected(spec.error());
    return std::make_unique<World>(std::move(*spec));
}

std::unique_ptr<World::Connection> World::connect(std::string name) {
    Identity id;
    {
        std::lock_guard lock(mutex_);
        id = nextIdentity_++;
    }
    return std::make_unique<Connection>(*this, id, std::move(name));
}

// ---------------------------------------------------------------- lookups (mutex_ held)

World::Display* World::find(DisplayID d) {
    for (auto& x : displays_)
        if (x.id == d && x.connected) return &x;
    return nullptr;
}
const World::Display* World::find(DisplayID d) const {
    return const_cast<World*>(this)->find(d);
}

World::Display* World::findUUID(const std::string& uuid) {
    for (auto& x : displays_)
        if (x.uuid == uuid) return &x;
    return nullptr;
}

const World::Display* World::online(DisplayID d) const {
    const Display* x = find(d);
    return x && x->enabled ? x : nullptr;
}

const DisplayMode* World::current(const Display& d) const {
    if (!d.currentMode) return nullptr;
    for (const auto& m : d.modes)
        if (m.ioDisplayModeID == *d.currentMode) return &m;
    return nullptr;
}

Rect World::boundsOf(const Display& d) const {
    const Display* anchor = &d;
    if (d.mirrorOf)
        if (const Display* m = online(d.mirrorOf)) anchor = m;
    const DisplayMode* mode = current(d);
    double w = mode ? static_cast<double>(mode->width) : 0, h = mode ? static_cast<double>(mode->height) : 0;
    if (d.rotation == 90 || d.rotation == 270) std::swap(w, h);
    return {static_cast<double>(anchor->x), static_cast<double>(anchor->y), w, h};
}

// ---------------------------------------------------------------- queries

std::expected<std::vector<DisplayID>, ErrorCode> World::onlineDisplayList() const {
    std::lock_guard lock(mutex_);
    ErrorCode code;
    if (const_cast<World*>(this)->takeFault(Step::onlineList, code)) return std::unexpected(code);
    std::vector<DisplayID> out;
    for (const auto& d : displays_)
        if (d.connected && d.enabled) out.push_back(d.id);
    return out;
}

bool World::isOnline(DisplayID d) const {
    std::lock_guard lock(mutex_);
    return online(d) != nullptr;
}
bool World::isActive(DisplayID d) const {
    std::lock_guard lock(mutex_);
    return online(d) && !asleep_;
}
bool World::isBuiltin(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x && x->builtin;
}
bool World::isMain(DisplayID d) const {
    std::lock_guard lock(mutex_);
    return online(d) && d == main_;
}
DisplayID World::mirrorsDisplay(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    return x ? x->mirrorOf : kNullDisplay;
}
bool World::isInMirrorSet(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    if (!x) return false;
    if (x->mirrorOf) return true;
    return std::any_of(displays_.begin(), displays_.end(),
                       [&](const Display& o) { return o.connected && o.enabled && o.mirrorOf == d; });
}
Rect World::bounds(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    return x ? boundsOf(*x) : Rect{};
}
std::int64_t World::pixelsWide(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    const DisplayMode* m = x ? current(*x) : nullptr;
    return m ? m->pixelWidth : 0;
}
std::int64_t World::pixelsHigh(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    const DisplayMode* m = x ? current(*x) : nullptr;
    return m ? m->pixelHeight : 0;
}
std::optional<DisplayMode> World::currentMode(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    const DisplayMode* m = x ? current(*x) : nullptr;
    if (!m) return std::nullopt;
    DisplayMode out = *m;
    out.displayID = d;
    return out;
}
std::optional<std::vector<DisplayMode>> World::allModes(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    if (!x) return std::nullopt;
    auto out = x->modes;
    for (auto& m : out)
        m.displayID = d;
    return out;
}
std::uint32_t World::vendorNumber(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x ? x->vendor : 0;
}
std::uint32_t World::modelNumber(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x ? x->model : 0;
}
std::uint32_t World::serialNumber(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x ? x->serial : 0;
}
SizeMM World::screenSize(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x ? x->mm : SizeMM{};
}
double World::rotation(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    return x ? x->rotation : 0;
}
std::optional<std::string> World::uuid(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = find(d);
    if (!x) return std::nullopt;
    return x->uuid;
}
std::optional<Bytes> World::colorSpaceICCData(DisplayID d) const {
    {
        std::lock_guard lock(mutex_);
        const Display* x = online(d);
        if (!x || !x->colorSpaceICC) return std::nullopt;
    }
    return displayProfileData(d);
}
std::optional<Bytes> World::displayProfileData(DisplayID d) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    if (!x) return std::nullopt;
    if (auto it = customICC_.find(x->uuid); it != customICC_.end()) return it->second;
    if (x->factoryICC.empty()) return std::nullopt;
    return x->factoryICC;
}

std::vector<Screen> World::screens() const {
    std::lock_guard lock(mutex_);
    std::vector<Screen> out;
    for (const auto& d : displays_) {
        if (!d.connected || !d.enabled || d.mirrorOf) continue;
        Rect frame = boundsOf(d);
        Rect visible = frame;
        visible.y += kMenuBarHeight;
        visible.height = std::max(0.0, visible.height - kMenuBarHeight);
        if (d.id == main_) visible.height = std::max(0.0, visible.height - kDockHeight);
        Screen s{d.id, frame, visible, d.name};
        if (d.id == main_)
            out.insert(out.begin(), std::move(s));
        else
            out.push_back(std::move(s));
    }
    return out;
}

std::expected<std::vector<DisplayID>, ErrorCode> World::displayList(std::size_t maximum) const {
    std::lock_guard lock(mutex_);
    std::vector<DisplayID> out;
    for (const auto& d : displays_)
        if (d.connected && out.size() < maximum) out.push_back(d.id);
    return out;
}

std::expected<std::int32_t, ErrorCode> World::outputModeCount(DisplayID d, std::int32_t ioModeID) const {
    auto modes = outputModes(d, ioModeID, 128);
    if (!modes) return std::unexpected(modes.error());
    return static_cast<std::int32_t>(modes->formats.size());
}

std::expected<OutputModes, ErrorCode> World::outputModes(DisplayID d, std::int32_t ioModeID,
                                                         std::int32_t capacity) const {
    std::lock_guard lock(mutex_);
    const Display* x = online(d);
    if (!x || capacity < 1) return std::unexpected(kErrorIllegalArgument);
    if (std::none_of(x->modes.begin(), x->modes.end(),
                     [&](const DisplayMode& m) { return m.ioDisplayModeID == ioModeID; }))
        return std::unexpected(kErrorIllegalArgument);
    OutputModes out;
    if (x->builtin) return out;
    auto n = std::min<std::size_t>(x->formats.size(), static_cast<std::size_t>(capacity));
    out.formats.assign(x->formats.begin(), x->formats.begin() + static_cast<std::ptrdiff_t>(n));
    out.activeIndex = x->activeFormat < static_cast<std::int32_t>(n) ? x->activeFormat : -1;
    return out;
}

std::optional<DisplayProfiles> World::deviceInfo(const std::string& uuid) const {
    std::lock_guard lock(mutex_);
    auto it = profiles_.find(uuid);
    if (it == profiles_.end()) return std::nullopt;
    return it->second;
}

// ---------------------------------------------------------------- configuration

bool World::takeFault(Step step, ErrorCode& code) {
    auto it = faults_.find(step);
    if (it == faults_.end()) return false;
    code = it->second.first;
    if (--it->second.second <= 0) faults_.erase(it);
    return true;
}

std::expected<ConfigRef, ErrorCode> World::beginConfiguration(Identity who) {
    std::lock_guard lock(mutex_);
    ErrorCode code;
    if (takeFault(Step::begin, code)) return std::unexpected(code);
    std::uint64_t token = nextToken_++;
    transactions_[token] = Transaction{who, {}};
    return ConfigRef{token};
}

ErrorCode World::check(const Change& step) const {
    const Display* d = online(step.display);
    if (!d) return kErrorIllegalArgument;
    switch (step.kind) {
    case Change::setMode:
        for (const auto& m : d->modes)
            if (sameTiming(m, step.mode)) return kErrorSuccess;
        return kErrorIllegalArgument;
    case Change::setOrigin:
        return kErrorSuccess;
    case Change::setMirror: {
        if (step.master == kNullDisplay) return kErrorSuccess;
        const Display* m = online(step.master);
        if (!m || step.master == step.display || m->mirrorOf) return kErrorIllegalArgument;
        return kErrorSuccess;
    }
    case Change::setEnabled:
        return kErrorSuccess;
    case Change::setFormat:
        if (d->builtin || std::find(d->formats.begin(), d->formats.end(), step.format) == d->formats.end())
            return kErrorIllegalArgument;
        return kErrorSuccess;
    }
    return kErrorIllegalArgument;
}

ErrorCode World::addStep(Identity who, ConfigRef c, Change step) {
    std::lock_guard lock(mutex_);
    auto it = transactions_.find(c.token);
    if (it == transactions_.end() || it->second.owner != who) return kErrorIllegalArgument;
    ErrorCode code = kErrorSuccess;
    if (!takeFault(Step::configure, code)) code = check(step);
    if (code != kErrorSuccess) {
        transactions_.erase(it); // any error cancels the whole configuration
        return code;
    }
    it->second.steps.push_back(step);
    return kErrorSuccess;
}

ErrorCode World::configureMode(Identity who, ConfigRef c, DisplayID d, const DisplayMode& mode) {
    return addStep(who, c, {.kind = Change::setMode, .display = d, .mode = mode});
}
ErrorCode World::configureOrigin(Identity who, ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) {
    return addStep(who, c, {.kind = Change::setOrigin, .display = d, .x = x, .y = y});
}
ErrorCode World::configureMirror(Identity who, ConfigRef c, DisplayID d, DisplayID master) {
    return addStep(who, c, {.kind = Change::setMirror, .display = d, .master = master});
}
ErrorCode World::configureEnabled(Identity who, ConfigRef c, DisplayID d, bool enabled) {
    // Power reaches displays that are known but off, so it is checked against the known list.
    std::lock_guard lock(mutex_);
    auto it = transactions_.find(c.token);
    if (it == transactions_.end() || it->second.owner != who) return kErrorIllegalArgument;
    ErrorCode code = kErrorSuccess;
    if (!takeFault(Step::configure, code) && !find(d)) code = kErrorIllegalArgument;
    if (code != kErrorSuccess) {
        transactions_.erase(it);
        return code;
    }
    it->second.steps.push_back({.kind = Change::setEnabled, .display = d, .on = enabled});
    return kErrorSuccess;
}
ErrorCode World::configureOutputMode(Identity who, ConfigRef c, DisplayID d, const OutputFormat& format) {
    return addStep(who, c, {.kind = Change::setFormat, .display = d, .format = format});
}

ErrorCode World::cancelConfiguration(Identity who, ConfigRef c) {
    std::lock_guard lock(mutex_);
    auto it = transactions_.find(c.token);
    if (it != transactions_.end() && it->second.owner == who) transactions_.erase(it);
    return kErrorSuccess;
}

ErrorCode World::completeConfiguration(Identity who, ConfigRef c, ConfigureOption option) {
    std::unique_lock lock(mutex_);
    auto it = transactions_.find(c.token);
    if (it == transactions_.end() || it->second.owner != who) return kErrorIllegalArgument;
    Transaction t = std::move(it->second);
    transactions_.erase(it);
    ErrorCode code;
    if (takeFault(Step::complete, code)) return code;
    // The world may have changed since the steps were added: check them all again first.
    for (const auto& s : t.steps) {
        if (s.kind == Change::setEnabled) {
            if (!find(s.display)) return kErrorIllegalArgument;
        } else if (ErrorCode e = check(s); e != kErrorSuccess) {
            return e;
        }
    }
    const bool appOnly = option == ConfigureOption::forAppOnly;
    Flags flags;
    std::set<DisplayID> placedAtZero;
    for (const auto& s : t.steps) {
        Display* d = find(s.display);
        if (!d || notSticking_.contains(d->uuid)) continue;
        auto remember = [&](auto field, auto value) {
            if (appOnly) {
                auto& saved = appOnly_[who][d->uuid];
                if (!(saved.*field)) saved.*field = value;
            } else {
                // A change kept for the session replaces what an app-only change would undo.
                for (auto& [identity, byUUID] : appOnly_)
                    if (auto e = byUUID.find(d->uuid); e != byUUID.end()) e->second.*field = std::nullopt;
            }
        };
        switch (s.kind) {
        case Change::setMode:
            remember(&Saved::mode, std::optional<std::int32_t>(d->currentMode));
            d->currentMode = s.mode.ioDisplayModeID;
            flags[d->id] |= kDisplaySetModeFlag;
            break;
        case Change::setOrigin:
            remember(&Saved::origin, std::pair{d->x, d->y});
            if (d->x != s.x || d->y != s.y) flags[d->id] |= kDisplayMovedFlag;
            d->x = s.x;
            d->y = s.y;
            if (s.x == 0 && s.y == 0) placedAtZero.insert(d->id);
            break;
        case Change::setMirror: {
            // An earlier step of this configuration may have made the master a mirror itself:
            // mirror sets have one level, so the display joins that set's master.
            DisplayID master = s.master;
            if (const Display* m = find(master); m && m->mirrorOf) master = m->mirrorOf;
            if (master == d->id) master = kNullDisplay;
            if (d->mirrorOf == master) break;
            if (master != kNullDisplay)
                for (auto& o : displays_) // the display's own mirrors follow it to the new master
                    if (o.mirrorOf == d->id) {
                        o.mirrorOf = o.id == master ? kNullDisplay : master;
                        flags[o.id] |= kDisplayMirrorFlag;
                    }
            flags[d->id] |= master ? kDisplayMirrorFlag : kDisplayUnMirrorFlag;
            if (master) flags[master] |= kDisplayMirrorFlag;
            if (d->mirrorOf) flags[d->mirrorOf] |= kDisplayUnMirrorFlag;
            d->mirrorOf = master;
            if (const Display* m = find(master); m && m->owner)
                rememberedMirrors_[d->uuid] = m->uuid;
            else if (master == kNullDisplay)
                rememberedMirrors_.erase(d->uuid);
            break;
        }
        case Change::setFormat: {
            auto index = static_cast<std::int32_t>(std::find(d->formats.begin(), d->formats.end(), s.format) -
                                                   d->formats.begin());
            remember(&Saved::format, d->activeFormat);
            d->activeFormat = index;
            flags[d->id] |= kDisplaySetModeFlag;
            break;
        }
        case Change::setEnabled:
            if (d->enabled != s.on) {
                pendingPower_.erase(std::remove_if(pendingPower_.begin(), pendingPower_.end(),
                                                   [&](const PendingPower& p) { return p.uuid == d->uuid; }),
                                    pendingPower_.end());
                pendingPower_.push_back({d->uuid, s.on,
                                         std::chrono::steady_clock::now() +
                                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 options_.powerDelay)});
            }
            break;
        }
    }
    normalise(flags, placedAtZero);
    raise(flags);
    lock.unlock();
    powerScheduleChanged();
    return kErrorSuccess;
}

// A removed virtual display leaves nothing behind for an identity to undo later.
void World::forget(const std::string& uuid) {
    for (auto& [identity, byUUID] : appOnly_)
        byUUID.erase(uuid);
}

void World::unmirrorFrom(DisplayID master, Flags& flags) {
    for (auto& o : displays_)
        if (o.mirrorOf == master) {
            o.mirrorOf = kNullDisplay;
            flags[o.id] |= kDisplayUnMirrorFlag;
            flags[master] |= kDisplayUnMirrorFlag;
        }
}

// The main display sits at (0, 0): a display placed there becomes main; otherwise the whole
// arrangement moves so that the main display is back at (0, 0).
void World::normalise(Flags& flags, const std::set<DisplayID>& placedAtZero) {
    std::vector<Display*> desk;
    for (auto& d : displays_)
        if (d.connected && d.enabled && !d.mirrorOf) desk.push_back(&d);
    if (desk.empty()) {
        main_ = 0;
        return;
    }
    DisplayID before = main_;
    auto isDesk = [&](DisplayID id) {
        return std::any_of(desk.begin(), desk.end(), [&](Display* d) { return d->id == id; });
    };
    for (Display* d : desk)
        if (placedAtZero.contains(d->id) && d->id != main_) main_ = d->id;
    if (!isDesk(main_)) {
        main_ = desk.front()->id;
        for (Display* d : desk)
            if (d->x == 0 && d->y == 0) {
                main_ = d->id;
                break;
            }
    }
    Display* m = find(main_);
    if (m->x != 0 || m->y != 0) {
        std::int64_t dx = m->x, dy = m->y;
        for (auto& d : displays_) {
            if (!d.connected || (!d.enabled && !d.mirrorOf)) continue;
            d.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.x - dx, INT32_MIN, INT32_MAX));
            d.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(d.y - dy, INT32_MIN, INT32_MAX));
            if (d.enabled) flags[d.id] |= kDisplayMovedFlag;
        }
    }
    if (main_ != before && before != 0) flags[main_] |= kDisplaySetMainFlag;
}

void World::raise(const Flags& flags) {
    if (flags.empty()) return;
    std::vector<std::pair<DisplayID, std::uint32_t>> burst;
    for (const auto& [id, f] : flags)
        burst.emplace_back(id, kDisplayBeginConfigurationFlag);
    for (const auto& [id, f] : flags)
        burst.emplace_back(id, f);
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(burst));
    }
    queueChanged_.notify_all();
}

// ---------------------------------------------------------------- callbacks and delivery

CallbackToken World::registerCallback(Identity who, ReconfigurationCallback callback) {
    std::lock_guard lock(callbacksMutex_);
    auto token = nextCallback_++;
    callbacks_[token] = {who, std::move(callback)};
    return token;
}

void World::removeCallback(Identity who, CallbackToken token) {
    std::lock_guard lock(callbacksMutex_);
    if (auto it = callbacks_.find(token); it != callbacks_.end() && it->second.first == who)
        callbacks_.erase(it);
}

// Lock order: mutex_ before queueMutex_; this loop never holds queueMutex_ while it takes mutex_.
void World::deliveryLoop() {
    while (true) {
        std::optional<std::chrono::steady_clock::time_point> due;
        {
            std::lock_guard state(mutex_);
            if (!holdPower_)
                for (const auto& p : pendingPower_)
                    if (!due || p.due < *due) due = p.due;
        }
        {
            std::unique_lock lock(queueMutex_);
            auto ready = [&] { return !queue_.empty() || stopping_ || powerChanged_; };
            if (due)
                queueChanged_.wait_until(lock, *due, ready);
            else
                queueChanged_.wait(lock, ready);
            if (stopping_) return;
            powerChanged_ = false;
        }
        if (due && std::chrono::steady_clock::now() >= *due) {
            std::lock_guard state(mutex_);
            auto now = std::chrono::steady_clock::now();
            Flags flags;
            std::vector<PendingPower> keep;
            for (const auto& p : pendingPower_)
                if (!holdPower_ && p.due <= now)
                    landPower(p.uuid, p.on, flags);
                else
                    keep.push_back(p);
            pendingPower_ = std::move(keep);
            normalise(flags, {});
            raise(flags);
        }
        std::vector<std::pair<DisplayID, std::uint32_t>> burst;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) continue;
            burst = std::move(queue_.front());
            queue_.pop_front();
            delivering_ = true;
        }
        {
            std::lock_guard calls(callbacksMutex_);
            auto snapshot = callbacks_;
            for (const auto& [id, flags] : burst)
                for (const auto& [token, entry] : snapshot)
                    if (callbacks_.contains(token)) entry.second(id, flags);
        }
        {
            std::lock_guard lock(queueMutex_);
            delivering_ = false;
        }
        queueChanged_.notify_all();
    }
}

void World::powerScheduleChanged() {
    {
        std::lock_guard lock(queueMutex_);
        powerChanged_ = true;
    }
    queueChanged_.notify_all();
}

void World::flushEvents() {
    std::unique_lock lock(queueMutex_);
    queueChanged_.wait(lock, [&] { return (queue_.empty() && !delivering_) || stopping_; });
}

// ---------------------------------------------------------------- virtual displays

std::optional<DisplayID> World::createVirtualDisplay(Identity who, const VirtualDisplayDescriptor& desc) {
    std::lock_guard lock(mutex_);
    if (refuseCreation_) return std::nullopt;
    Display d;
    d.id = freshID();
    d.uuid = virtualUUID(desc.vendorID, desc.productID, desc.serialNumber);
    if (findUUID(d.uuid)) return std::nullopt; // the same display exists already
    d.name = desc.name;
    d.vendor = desc.vendorID;
    d.model = desc.productID;
    d.serial = desc.serialNumber;
    d.mm = desc.sizeInMillimeters;
    d.owner = who;
    d.maxPixelsWide = desc.maxPixelsWide;
    d.maxPixelsHigh = desc.maxPixelsHigh;
    std::int64_t right = 0;
    for (const auto& o : displays_)
        if (o.connected && o.enabled && !o.mirrorOf)
            right = std::max<std::int64_t>(right, o.x + static_cast<std::int64_t>(boundsOf(o).width));
    d.x = static_cast<std::int32_t>(std::min<std::int64_t>(right, INT32_MAX));
    auto given = [](const Chromaticity& c) { return c.x > 0 && c.y > 0; };
    Primaries primaries;
    if (given(desc.redPrimary) && given(desc.greenPrimary) && given(desc.bluePrimary) &&
        given(desc.whitePoint))
        primaries = {desc.redPrimary, desc.greenPrimary, desc.bluePrimary, desc.whitePoint};
    d.factoryICC = makeDisplayProfile(d.name, primaries);
    profiles_.try_emplace(d.uuid, registration(d));
    displays_.push_back(std::move(d));
    const Display& added = displays_.back();
    Flags flags{{added.id, kDisplayAddFlag | kDisplayEnabledFlag}};
    for (auto& o : displays_) {
        auto remembered = rememberedMirrors_.find(o.uuid);
        if (remembered == rememberedMirrors_.end() || remembered->second != added.uuid) continue;
        bool hasMirrors = std::any_of(displays_.begin(), displays_.end(),
                                      [&](const Display& m) { return m.mirrorOf == o.id; });
        if (!o.connected || !o.enabled || o.mirrorOf || hasMirrors || o.owner) continue;
        o.mirrorOf = added.id;
        flags[o.id] |= kDisplayMirrorFlag;
        flags[added.id] |= kDisplayMirrorFlag;
    }
    normalise(flags, {});
    raise(flags);
    return displays_.back().id;
}

bool World::applySettings(Identity who, DisplayID id, const VirtualDisplaySettings& settings) {
    std::lock_guard lock(mutex_);
    Display* d = find(id);
    if (!d || d->owner != who || refuseSettings_ || settings.modes.empty()) return false;
    std::vector<DisplayMode> modes;
    std::int32_t next = 1;
    for (const auto& m : settings.modes) {
        if (m.width == 0 || m.height == 0 || !(m.refreshRate >= 0)) return false;
        std::int64_t w = m.width, h = m.height;
        bool fits = (d->maxPixelsWide == 0 || 2 * w <= d->maxPixelsWide) &&
                    (d->maxPixelsHigh == 0 || 2 * h <= d->maxPixelsHigh);
        if (settings.hiDPI && fits) modes.push_back({id, next++, w, h, 2 * w, 2 * h, m.refreshRate, 0, true});
        modes.push_back({id, next++, w, h, w, h, m.refreshRate, 0, true});
    }
    d->modes = std::move(modes);
    d->currentMode = d->modes.front().ioDisplayModeID;
    Flags flags{{id, kDisplaySetModeFlag | kDisplayDesktopShapeChangedFlag}};
    normalise(flags, {});
    raise(flags);
    return true;
}

bool World::removeVirtualDisplay(Identity who, DisplayID id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(displays_.begin(), displays_.end(),
                           [&](const Display& d) { return d.id == id && d.owner == who; });
    if (it == displays_.end()) return false;
    Flags flags;
    unmirrorFrom(id, flags);
    flags.erase(id);
    forget(it->uuid);
    displays_.erase(it);
    flags[id] |= kDisplayRemoveFlag | kDisplayDisabledFlag;
    normalise(flags, {});
    raise(flags);
    return true;
}

bool World::setCustomProfiles(Identity, const std::string& uuid,
                              const std::map<std::string, std::optional<std::string>>& profiles) {
    // Factory profiles live in the system's own folder, which the simulated Mac serves itself.
    std::map<std::string, Bytes> factoryFiles;
    {
        std::lock_guard lock(mutex_);
        for (const auto& d : displays_)
            if (!d.factoryICC.empty()) factoryFiles[registration(d).factory["1"]] = d.factoryICC;
    }
    // Read the files before taking the lock: no file I/O while the world is held.
    std::map<std::string, std::optional<Bytes>> read;
    for (const auto& [id, path] : profiles) {
        if (!path) {
            read[id] = std::nullopt;
            continue;
        }
        if (auto factory = factoryFiles.find(*path); factory != factoryFiles.end()) {
            read[id] = factory->second;
            continue;
        }
        std::ifstream in(*path, std::ios::binary);
        if (!in) return false;
        Bytes bytes;
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            bytes.insert(bytes.end(), buffer, buffer + in.gcount());
            if (bytes.size() > kMaxProfileBytes) return false;
        }
        if (in.bad()) return false;
        read[id] = std::move(bytes);
    }
    std::lock_guard lock(mutex_);
    auto it = profiles_.find(uuid);
    if (it == profiles_.end() || refuseProfiles_.contains("") || refuseProfiles_.contains(uuid)) return false;
    for (const auto& [id, path] : profiles) {
        if (path) {
            it->second.custom[id] = *path;
            if (id == it->second.defaultProfileID) customICC_[uuid] = *read[id];
        } else {
            it->second.custom.erase(id);
            if (id == it->second.defaultProfileID) customICC_.erase(uuid);
        }
    }
    return true;
}

// ---------------------------------------------------------------- the end of an identity

void World::disconnect(Identity who) {
    {
        std::lock_guard calls(callbacksMutex_);
        std::erase_if(callbacks_, [&](const auto& entry) { return entry.second.first == who; });
    }
    std::lock_guard lock(mutex_);
    Flags flags;
    std::erase_if(transactions_, [&](const auto& entry) { return entry.second.owner == who; });
    if (auto it = appOnly_.find(who); it != appOnly_.end()) {
        for (const auto& [uuid, saved] : it->second) {
            Display* d = findUUID(uuid);
            if (!d || !d->connected) continue;
            bool modeExists = saved.mode && *saved.mode &&
                              std::any_of(d->modes.begin(), d->modes.end(), [&](const DisplayMode& m) {
                                  return m.ioDisplayModeID == **saved.mode;
                              });
            if (modeExists && d->currentMode != *saved.mode) {
                d->currentMode = *saved.mode;
                flags[d->id] |= kDisplaySetModeFlag;
            }
            if (saved.origin && (d->x != saved.origin->first || d->y != saved.origin->second)) {
                d->x = saved.origin->first;
                d->y = saved.origin->second;
                flags[d->id] |= kDisplayMovedFlag;
            }
            if (saved.format && d->activeFormat != *saved.format) {
                d->activeFormat = *saved.format;
                flags[d->id] |= kDisplaySetModeFlag;
            }
        }
        appOnly_.erase(it);
    }
    for (auto it = displays_.begin(); it != displays_.end();) {
        if (it->owner != who) {
            ++it;
            continue;
        }
        DisplayID id = it->id;
        unmirrorFrom(id, flags);
        flags.erase(id);
        forget(it->uuid);
        flags[id] = kDisplayRemoveFlag | kDisplayDisabledFlag;
        it = displays_.erase(it);
    }
    normalise(flags, {});
    raise(flags);
}

// ---------------------------------------------------------------- faults and world events

void World::failNext(Step step, ErrorCode code, int times) {
    std::lock_guard lock(mutex_);
    faults_[step] = {code, times};
}
void World::setNotSticking(const std::string& uuid, bool on) {
    std::lock_guard lock(mutex_);
    if (on)
        notSticking_.insert(uuid);
    else
        notSticking_.erase(uuid);
}
void World::refuseCustomProfiles(bool on, const std::string& uuid) {
    std::lock_guard lock(mutex_);
    if (on)
        refuseProfiles_.insert(uuid);
    else
        refuseProfiles_.erase(uuid);
}

void World::refuseVirtualDisplayCreation(bool on) {
    std::lock_guard lock(mutex_);
    refuseCreation_ = on;
}
void World::refuseVirtualDisplaySettings(bool on) {
    std::lock_guard lock(mutex_);
    refuseSettings_ = on;
}
void World::holdPowerChanges(bool on) {
    {
        std::lock_guard lock(mutex_);
        holdPower_ = on;
    }
    powerScheduleChanged();
}

int World::landPowerChanges() {
    std::lock_guard lock(mutex_);
    Flags flags;
    int n = static_cast<int>(pendingPower_.size());
    for (const auto& p : pendingPower_)
        landPower(p.uuid, p.on, flags);
    pendingPower_.clear();
    normalise(flags, {});
    raise(flags);
    return n;
}

void World::landPower(const std::string& uuid, bool on, Flags& flags) {
    Display* d = findUUID(uuid);
    if (!d || !d->connected || d->enabled == on) return;
    d->enabled = on;
    if (!on) {
        unmirrorFrom(d->id, flags);
        d->mirrorOf = kNullDisplay;
        flags[d->id] |= kDisplayRemoveFlag | kDisplayDisabledFlag;
    } else {
        flags[d->id] |= kDisplayAddFlag | kDisplayEnabledFlag;
    }
}

bool World::unplug(const std::string& uuid) {
    std::lock_guard lock(mutex_);
    Display* d = findUUID(uuid);
    if (!d || !d->connected || d->owner) return false;
    Flags flags;
    unmirrorFrom(d->id, flags);
    d->mirrorOf = kNullDisplay;
    d->connected = false;
    if (d->enabled) flags[d->id] |= kDisplayRemoveFlag;
    normalise(flags, {});
    raise(flags);
    return true;
}

std::optional<DisplayID> World::replug(const std::string& uuid, bool keepID) {
    std::lock_guard lock(mutex_);
    Display* d = findUUID(uuid);
    if (!d || d->connected) return std::nullopt;
    if (!keepID) d->id = freshID();
    for (auto& m : d->modes)
        m.displayID = d->id;
    d->connected = true;
    Flags flags;
    if (d->enabled) flags[d->id] |= kDisplayAddFlag;
    normalise(flags, {});
    raise(flags);
    return d->id;
}

void World::sleep() {
    std::lock_guard lock(mutex_);
    asleep_ = true;
}

void World::wake() {
    std::lock_guard lock(mutex_);
    asleep_ = false;
    std::vector<std::pair<DisplayID, std::uint32_t>> removed, added;
    for (const auto& d : displays_)
        if (d.connected && d.enabled && !d.builtin && !d.owner) {
            removed.emplace_back(d.id, kDisplayRemoveFlag);
            added.emplace_back(d.id, kDisplayAddFlag);
        }
    if (removed.empty()) return;
    std::lock_guard q(queueMutex_);
    for (auto* list : {&removed, &added}) {
        std::vector<std::pair<DisplayID, std::uint32_t>> burst;
        for (auto [id, f] : *list)
            burst.emplace_back(id, kDisplayBeginConfigurationFlag);
        burst.insert(burst.end(), list->begin(), list->end());
        queue_.push_back(std::move(burst));
    }
    queueChanged_.notify_all();
}

void World::setRotation(const std::string& uuid, double degrees) {
    std::lock_guard lock(mutex_);
    Display* d = findUUID(uuid);
    if (!d || !d->connected || d->rotation == degrees) return;
    d->rotation = degrees;
    Flags flags{{d->id, kDisplaySetModeFlag | kDisplayDesktopShapeChangedFlag}};
    normalise(flags, {});
    raise(flags);
}

} // namespace veluna::sim
