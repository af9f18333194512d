// The panel builder: one snapshot per display for the console and the status item, rebuilt from
// scratch after every change. It changes no display.

#include <algorithm>
#include <cmath>

#include <QString>

#include "app/controller/AppDelegate.h"
#include "app/controller/DisplayReadings.h"
#include "app/hardware/MonitorHardware.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/model/ModeSelection.h"
#include "engine/virtual/ICC.h"

namespace veluna {

namespace {

// Gathers what the display system, monitor hardware, virtual sessions and stored preferences say
// about the displays and turns it into sorted panel values for the console and the status item.
// setNeedsUpdateControls folds a burst of requests into one posted updateControls, which reads the
// displays, calls describePanel for those it could describe, adds the ones turned off, sorts, and
// hands the list to publishPanels. Reading comes first, and the display system must still answer
// afterwards before hardware state is dropped or panels are replaced. One reading scope covers the
// rebuild until the mode confirmation runs. nativePanelDetails keeps a short-lived snapshot shared
// by both of its forms.
Rect rectOf(const platform::Rect& r) {
    return {{r.x, r.y}, {r.width, r.height}};
}

// Text compared by Unicode scalar values after canonical composition, without a locale.
std::u32string sortKey(const std::string& text) {
    // With form C, an "é" stored as one character and one stored as "e" plus a combining accent
    // give equal keys. UTF-32 also keeps characters above U+FFFF in scalar order, which comparing
    // UTF-16 units would not.
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdU32String();
}

} // namespace

// Reuses the last answer while the set of ids is the same and less than a second has passed. A
// display that comes or goes changes the set and forces a new read at once; a change of HDR or
// rotation alone can show up to a second late. Without a displayPanel service the empty map is
// stored and returned in the same way.
std::map<DisplayID, NativePanelDetails> AppDelegate::nativePanelDetails(const std::set<DisplayID>& ids) {
    const auto now = services_.scheduler.now();
    if (nativePanelSnapshot_ && nativePanelSnapshot_->displayIDs == ids &&
        now < nativePanelSnapshot_->validUntil)
        return nativePanelSnapshot_->details;
    std::map<DisplayID, NativePanelDetails> details;
    if (services_.displayPanel) details = services_.displayPanel->details();
    // The second counts from before the read, so a slow read shortens the time its answer stays
    // valid.
    nativePanelSnapshot_ = NativePanelSnapshot{ids, now + seconds(1), details};
    return details;
}

// Asks for the whole online set although one id is wanted: updateControls asks with the same set,
// so both share one snapshot. Asking for {id} alone would replace that snapshot, and the two
// callers would keep forcing new reads on each other.
std::optional<NativePanelDetails> AppDelegate::nativePanelDetails(DisplayID id) {
    auto online = Displays::onlineIDs(system());
    auto details = nativePanelDetails(std::set<DisplayID>(online.begin(), online.end()));
    auto it = details.find(id);
    if (it == details.end()) return std::nullopt;
    return it->second;
}

// Ten calls before the scheduler runs lead to one rebuild: the first sets the flag and posts, the
// other nine return at the flag.
void AppDelegate::setNeedsUpdateControls() {
    if (controlsUpdatePending_ || terminating_) return;
    controlsUpdatePending_ = true;
    services_.scheduler.post(weakly([](AppDelegate& self) {
        // A direct call of updateControls in the meantime has cleared the flag and answered the
        // request, so the posted task then has nothing left to do.
        if (self.controlsUpdatePending_) self.updateControls();
    }));
}

// Works in stages: read the candidates, check that the reads hold, bring hardware state up to
// date, describe, sort, publish. Keep that order, since the later stages act on what the first one
// found.
void AppDelegate::updateControls() {
    controlsUpdatePending_ = false; // this rebuild answers every request made so far
    // A rebuild starts monitor probes and may store what it reads: none of that once quitting began.
    if (terminating_) return;
    // Every part of the rebuild asks the same questions of each display: each is asked once.
    // (The confirmation below may revert a mode, and rebuilds again: it reads the system.)
    std::optional<ReadingScope> reading(std::in_place, readings_, system());
    // system().displays must be set here; screens and displayList may be null and are replaced by
    // empty lists further down.
    const auto& displays = *system().displays;

    // Displays to describe: the physical ones, then the free-standing virtual ones.
    const auto online = Displays::onlineIDs(system());
    const auto physical = physicalDisplayIDs(online);
    const auto independent = virtualDisplays_.ids();
    // Free-standing virtual displays stay out of this set, so they are not handed to
    // updateHardware for probing.
    std::set<DisplayID> externals;
    for (auto id : physical)
        if (!displays.isBuiltin(id)) externals.insert(id);
    std::vector<DisplayID> candidates = physical;
    for (auto id : online)
        if (independent.contains(id)) candidates.push_back(id);

    // Holds the mode and mode list read along with the description, so that describePanel works
    // from the same reads.
    struct Kept {
        PhysicalDisplay display;
        std::optional<platform::DisplayMode> current;
        Displays::ModesWithRefs modes;
    };
    std::vector<Kept> kept;
    // Collects the UUIDs that get a live panel. The loop over turned-off displays skips these, so
    // a display that is back while its remembered entry still exists does not appear twice.
    std::set<std::string> uuids;
    std::map<DisplayID, std::string> externalMap;
    for (auto id : candidates) {
        auto modes = Displays::modeInfosWithRefs(system(), id);
        auto current = displays.currentMode(id);
        auto display = Displays::describe(system(), id, current, modes.infos);
        // A display that cannot be described gets no live panel, and its UUID is not recorded, so
        // a remembered turned-off entry for it can still be shown.
        if (!display) continue;
        uuids.insert(display->uuid);
        if (externals.contains(id)) externalMap[id] = display->uuid;
        // The description is moved away here, which is why its UUID is copied into uuids and
        // externalMap first.
        kept.push_back({std::move(*display), std::move(current), std::move(modes)});
    }

    // What was read holds only when the display system still answers; else the last panels stay.
    if (!displaySystemAnswers()) return publishWithoutDisplaySystem();

    // Hardware state of displays that are gone, or whose number now belongs to another, goes; the
    // monitors still here are probed when they have no reading yet.
    std::vector<PhysicalDisplay> externalDisplays;
    for (const auto& k : kept)
        if (externalMap.contains(k.display.id)) externalDisplays.push_back(k.display);
    updateHardware(externalDisplays);

    // Shared inputs.
    const auto screens = system().screens ? system().screens->screens() : std::vector<platform::Screen>{};
    // Screens without a display number cannot be matched to a display and are left out.
    std::set<DisplayID> visible;
    for (const auto& s : screens)
        if (s.screenNumber) visible.insert(*s.screenNumber);
    const auto details = nativePanelDetails(std::set<DisplayID>(online.begin(), online.end()));
    const auto desktops = physicalDesktops(physical, visible, system());
    const auto references = placementReferences(online);
    // builtinRung can write to the store, and its result matters only for the sizes offered on
    // external monitors, so it is not asked when there are none.
    const auto builtin = externals.empty() ? std::nullopt : builtinRung();
    const bool busy = isBusy();
    const bool powerSwitch = system().displayList != nullptr;
    // Without a display list this stays empty, and no connected panel then offers the power
    // switch, because describePanel does not find its display in it.
    const auto known =
        powerSwitch ? DisplayPower::knownDisplays(system()) : std::vector<DisplayPower::KnownDisplay>{};

    std::vector<DisplayWindow::Panel> panels;
    panels.reserve(kept.size() + power_.disconnected().size());
    for (const auto& k : kept)
        panels.push_back(describePanel(k.display, k.current, k.modes, screens, details, desktops, references,
                                       builtin, busy, externals.contains(k.display.id),
                                       independent.contains(k.display.id), known));
    // These displays can no longer be asked, so the panel is filled from what was remembered when
    // they were turned off; mode, frame and hardware fields keep their defaults.
    for (const auto& [uuid, entry] : power_.disconnected()) {
        if (uuids.contains(uuid)) continue;
        DisplayWindow::Panel p;
        p.display = entry.display;
        p.name = entry.name;
        p.builtIn = entry.builtIn;
        p.pending = busy;
        p.message = messages_.message(uuid);
        p.connected = false;
        // The switch is offered only while the remembered UUID and hardware ID still lead to an id
        // that could be turned back on.
        p.canTogglePower = DisplayPower::id(known, uuid, entry.hardwareID).has_value();
        panels.push_back(std::move(p));
    }

    // Order: monitors, built-in panels, free-standing virtual displays; then by label and UUID.
    std::vector<std::string> order;
    for (const auto& p : panels)
        order.push_back(p.display.uuid);
    auto& console = controls();
    auto identities = console.identities(order);
    // The defaulted comparison goes through the members in order, so moving them changes the sort.
    // Two monitors both labelled "Desk" are ordered by UUID and do not swap places between
    // rebuilds.
    struct Key {
        int kind;
        std::u32string label, uuid;
        auto operator<=>(const Key&) const = default;
    };
    // An empty nickname counts as none. A built-in panel with the nickname "Left" sorts as (1,
    // "Left"), without one under its localized label; a virtual display gets kind 2 whatever
    // builtIn says.
    auto keyOf = [&](const DisplayWindow::Panel& p) {
        auto it = identities.find(p.display.uuid);
        std::string label = it != identities.end() && !it->second.nickname.empty() ? it->second.nickname
                            : p.builtIn && !p.isVirtual                            ? L("内置显示屏")
                                                                                   : p.name;
        return Key{p.isVirtual ? 2 : p.builtIn ? 1 : 0, sortKey(label), sortKey(p.display.uuid)};
    };
    std::vector<std::pair<Key, DisplayWindow::Panel>> sorted;
    sorted.reserve(panels.size());
    // std::move only passes a reference here. The panel is moved when the pair is built, after
    // keyOf has returned, so the key is taken from a complete panel. Building it once also spares
    // normalizing the label in every comparison.
    for (auto& p : panels)
        sorted.emplace_back(keyOf(p), std::move(p));
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a.first < b.first; });
    panels.clear();
    for (auto& [key, p] : sorted) {
        if (auto it = identities.find(p.display.uuid); it != identities.end()) p.identity = it->second;
        panels.push_back(std::move(p));
    }

    // Publish, as one notification: the status item sees the identities (a nickname shows there too).
    console.publishTogether([&] {
        // The panels go out before the confirmation runs. The other way round, a rebuild started
        // by a reverted mode would be overwritten by these older panels.
        publishPanels(console, panels);
        reading.reset(); // the mode confirmation may revert a mode
        updateModeConfirmation();
    });
}

// A selection that still names a panel is kept. Otherwise it moves to the first connected external
// monitor, then to the first connected panel, then to the first one at all. The list arrives
// sorted, so "first" follows the order the user sees.
void AppDelegate::publishPanels(ConsoleWindow& console, const std::vector<DisplayWindow::Panel>& panels) {
    console.setPanels(panels);
    services_.statusMenu.updateStatusItem(panels);
    if (std::ranges::none_of(panels, [&](const auto& p) { return p.display.uuid == console.selectedID(); })) {
        auto first = std::ranges::find_if(
            panels, [](const auto& p) { return p.connected && !p.builtIn && !p.isVirtual; });
        if (first == panels.end())
            first = std::ranges::find_if(panels, [](const auto& p) { return p.connected; });
        if (first == panels.end()) first = panels.begin();
        // With no panels the selection becomes the empty string instead of keeping the UUID of a
        // panel that is gone.
        console.setSelectedID(first == panels.end() ? std::string{} : first->display.uuid);
    }
    console.publish(consoleState(messages_.notice()));
}

ConsoleWindow::State AppDelegate::consoleState(std::optional<std::string> shownNotice) {
    ConsoleWindow::State state;
    if (services_.systemControls) {
        // std::clamp would let NaN through, so a volume that is not finite is dropped and the
        // field keeps its default. A reading of 1.2 becomes 1.0.
        if (auto v = services_.systemControls->volume(); v && std::isfinite(*v))
            state.volume = std::clamp(*v, 0.0, 1.0);
        // A colour that gives no answer gets no entry, which keeps "unknown" apart from "off".
        for (auto c : SystemColor::allCases())
            if (auto on = services_.systemControls->color(c)) state.colors[c] = *on;
    }
    state.preview = services_.preview.active();
    state.creating = virtualDisplays_.isCreating();
    state.login = services_.loginItem && services_.loginItem->enabled();
    state.notice = std::move(shownNotice);
    return state;
}

// With a virtual session the panel mixes two displays: identity, hardware and preferences belong
// to the physical one, while mode, frame, profile and main state come from the virtual one that
// carries its desktop.
DisplayWindow::Panel AppDelegate::describePanel(
    const PhysicalDisplay& display, const std::optional<platform::DisplayMode>& current,
    const Displays::ModesWithRefs& modes, const std::vector<platform::Screen>& screens,
    const std::map<DisplayID, NativePanelDetails>& details, const std::map<std::string, DisplayID>& desktops,
    const std::vector<DisplayWindow::Reference>& references, const std::optional<Rung>& builtin, bool busy,
    bool external, bool isIndependent, const std::vector<DisplayPower::KnownDisplay>& known) {
    const auto& displays = *system().displays;
    const auto sessionIt = hidpi_->sessions().find(display.id);
    // Points into the session map, so no session may be ended while the panel is being built.
    const VirtualHiDPI::Session* session =
        sessionIt == hidpi_->sessions().end() ? nullptr : &sessionIt->second;
    // During a session the physical display mirrors the virtual one, so questions about the
    // visible desktop go to this id. Questions about the device itself keep using display.id.
    const DisplayID shownID = session ? session->virtualID : display.id;
    const auto prefs = store_.prefs(display.uuid);
    const DisplayID mirrorOf = displays.mirrorsDisplay(display.id);

    DisplayWindow::Panel p;

    // Monitor readings, with the level a slider is being dragged to shown at once.
    const HardwareSnapshot* reading = nullptr;
    // Snapshots are stored by UUID, but one taken under another display id is ignored: it belongs
    // to an earlier connection.
    if (const auto* s = hardware_.snapshot(display.uuid); s && s->id == display.id) reading = s;
    if (reading) p.hardware = reading->values;
    auto draft = [&](LevelKind kind) -> std::optional<double> {
        auto it = hardware_.levelDrafts.find(LevelKey{display.uuid, kind});
        if (it == hardware_.levelDrafts.end()) return std::nullopt;
        return it->second;
    };
    // Changes the panel's own copy, and only for a control the monitor has reported. A level of
    // 0.5 with a maximum of 75 gives 37.5, rounded to 38. Brightness is handled apart because it
    // has a second source.
    for (auto [kind, control] : {std::pair{LevelKind::volume, MonitorControl::volume},
                                 std::pair{LevelKind::contrast, MonitorControl::contrast}}) {
        auto level = draft(kind);
        auto it = p.hardware.find(control);
        if (!level || it == p.hardware.end()) continue;
        it->second.current = static_cast<std::uint16_t>(std::lround(*level * it->second.maximum));
    }
    // A maximum of 0 gives no level and avoids the division. 40 of 80 gives 0.5; a monitor that
    // reports 120 of 100 is held at 1.0.
    std::optional<double> ddcBrightness;
    if (auto it = p.hardware.find(MonitorControl::brightness);
        it != p.hardware.end() && it->second.maximum != 0)
        ddcBrightness = std::min(double(it->second.current) / double(it->second.maximum), 1.0);
    if (auto it = hardware_.probing.find(display.uuid); !reading && it != hardware_.probing.end())
        p.probingHardware = it->second.id == display.id;
    // The system's own brightness control (a built-in panel, or a monitor it drives) wins over DDC/CI.
    std::optional<double> systemBrightness;
    if (!isIndependent) systemBrightness = MonitorHardware::displayServicesBrightness(system(), display.id);
    // The first source with a value wins. With a drag at 0.7, a system level of 0.4 and a DDC
    // level of 0.5, the panel shows 0.7, and 0.4 once the draft is gone.
    p.brightness = draft(LevelKind::brightness);
    if (!p.brightness) p.brightness = systemBrightness;
    if (!p.brightness) p.brightness = ddcBrightness;

    // The screen that shows the display, and its colour profile's name.
    auto screen = std::ranges::find_if(screens, [&](const auto& s) { return s.screenNumber == shownID; });
    if (screen != screens.end())
        if (auto data = displays.colorSpaceICCData(shownID)) p.profile = ICC::description(*data);

    const auto detail = details.find(display.id);
    // In a mirror set these fields stay empty, which includes a physical display whose session is
    // mirroring as it should.
    if (detail != details.end() && !displays.isInMirrorSet(display.id) && !isIndependent) {
        p.hdr = detail->second.hdr;
        p.rotation = detail->second.rotation;
    }
    const auto virtualRates =
        session ? session->refreshRates : VirtualHiDPI::refreshRates(display, modes.infos, current);

    std::optional<double> rate;
    if (session) {
        p.display = session->physical;
        p.mode = displays.currentMode(shownID);
        p.nativeModes = resolutionModes(session->nativeModes.refs, std::nullopt);
        p.refreshRates = session->refreshRates;
        p.currentRung = session->currentRung;
        // A step of the session's ladder is offered only if the virtual display has a HiDPI mode
        // for it at this moment.
        auto virtualModes = Displays::modeInfosWithRefs(system(), shownID);
        for (const auto& r : session->ladder)
            if (ModeSelection::hiDPIMode(r, virtualModes.infos)) p.rungs.push_back(r);
        rate = session->refreshRate;
    } else {
        p.display = display;
        p.mode = current;
        p.nativeModes = resolutionModes(modes.refs, current);
        p.refreshRates = ModeSelection::fixedRates(nativeRefreshModes(current, modes.infos, modes.refs));
        // An unknown HDR state counts as not HDR. enableDisplay refuses displays that use HDR, so
        // no sizes are offered for them here.
        const bool prefersHDR = p.hdr == true;
        if (external && mirrorOf == platform::kNullDisplay && !prefersHDR && !virtualRates.empty())
            p.rungs = VirtualHiDPI::rungs(system(), display, current, modes.infos, builtin);
        if (current) rate = current->refreshRate;
    }
    p.virtualRefreshRate = ModeSelection::scalingRate(rate, virtualRates);
    p.name = detail != details.end() && detail->second.name ? *detail->second.name : display.name;
    // Needs stored preferences that are enabled; a restore flag that was not set then counts as
    // yes.
    p.restoreVirtualHiDPIOnLaunch =
        prefs && prefs->enabled && prefs->restoreVirtualHiDPIOnLaunch.value_or(true);
    p.frame = rectOf(displays.bounds(shownID));
    for (const auto& r : references)
        if (r.id != shownID) p.references.push_back(r);
    if (prefs) p.preferredReference = prefs->placementReference;
    p.pending = busy;
    // The mirroring that a session sets up itself is not reported as mirrored.
    p.mirrored = !session && displays.isInMirrorSet(display.id);
    p.mirrorSource = mirrorOf;
    p.builtIn = displays.isBuiltin(display.id);
    p.isVirtual = isIndependent;
    p.main = displays.isMain(shownID);
    p.favorites = store_.favoriteModes(display.uuid);
    p.connected = true;

    const auto self = std::ranges::find(known, display.id, &DisplayPower::KnownDisplay::id);
    // Repeats conditions that setDisplayEnabled checks, so the switch matches what it would
    // accept. Another display showing the same desktop does not count: if A and B both show
    // desktop 5, turning off A is not offered on the strength of B.
    p.canTogglePower = !isIndependent && self != known.end() &&
                       DisplayPower::uniqueDisplay(self->hardware, known) == display.id &&
                       std::ranges::any_of(desktops, [&](const auto& e) {
                           return e.first != display.uuid && e.second != shownID;
                       });

    // One message is shown at most. A stored message comes first, then a broken mirror, then the
    // notes on colour output, and the last two need a session.
    if (auto message = messages_.message(display.uuid))
        p.message = std::move(message);
    else if (session && mirrorOf != session->virtualID)
        p.message = L("镜像已断开，请关闭后重新开启 Veluna。");
    else if (session && session->outputColor == DisplayOutputColor::Result::systemDefault)
        p.message = L("这个档位沿用 macOS 的输出格式。");
    else if (session && session->outputColor == DisplayOutputColor::Result::unavailable)
        p.message = L("这个连接由 macOS 管理色彩输出。");
    return p;
}

// True while a change is in flight or a mode preview waits for its answer. updateControls copies
// the result to all panels, so a change on one display marks the others as pending too.
bool AppDelegate::isBusy() const {
    return !hidpi_->pending().empty() || modeTrial_.isChangingRefresh() || virtualDisplays_.isCreating() ||
           power_.isChangingPower() || modeTrial_.modePreview();
}

} // namespace veluna
