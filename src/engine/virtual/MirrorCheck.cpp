/*
 * Puts one external display through a full enable, switch and restore cycle and boils the outcome
 * down to a status. After start has vetted the display and recorded its mode, the engine's answer
 * leads to State::reported, which compares modes, turns the engine off and schedules
 * State::verdict to look at the panel again. The callbacks hold the shared State, so it lives on
 * if the MirrorCheck goes first. The normal path and the time limit race, and State::end lets only
 * the first of them report.
 */
#include "engine/virtual/MirrorCheck.h"

#include "core/RunLoop.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/Displays.h"
#include "engine/virtual/VirtualHiDPI.h"

namespace veluna {

struct MirrorCheck::State : std::enable_shared_from_this<State> {
    platform::Platform system;
    Scheduler& scheduler;
    VirtualDisplayLauncher& launcher;
    std::ostream& out;
    std::ostream& errors;
    std::filesystem::path profileFolder;

    std::function<void(int)> exit;
    bool ended = false;
    std::shared_ptr<VirtualHiDPI> engine;
    PhysicalDisplay display;
    Rung rung;
    std::optional<platform::DisplayMode> original;
    TimePoint started{};
    bool passed = false;

    State(const platform::Platform& s, Scheduler& sc, VirtualDisplayLauncher& l, std::ostream& o,
          std::ostream& e, std::filesystem::path folder)
        : system(s), scheduler(sc), launcher(l), out(o), errors(e), profileFolder(std::move(folder)) {}

    // The flag is set before the callback runs, so a second finisher, or a call made from inside
    // the callback, changes nothing. The report is flushed first because the callback may lead
    // straight to the end of the process.
    void end(int status) {
        if (ended) return;
        ended = true;
        out.flush();
        auto call = std::move(exit);
        call(status);
    }

    void reported(const VirtualHiDPI::Result& result);
    void verdict();
};

MirrorCheck::MirrorCheck(const platform::Platform& system, Scheduler& scheduler,
                         VirtualDisplayLauncher& launcher, std::ostream& out, std::ostream& errors,
                         std::filesystem::path profileFolder)
    : state_(std::make_shared<State>(system, scheduler, launcher, out, errors, std::move(profileFolder))) {}

// The first pair is the looks-like size, the second the pixel size. The text also serves as the
// equality test in State::verdict, so whatever is left out here goes unnoticed there.
std::string MirrorCheck::modeLabel(const std::optional<platform::DisplayMode>& mode) {
    if (!mode) return "missing";
    return std::to_string(mode->width) + "x" + std::to_string(mode->height) + " -> " +
           std::to_string(mode->pixelWidth) + "x" + std::to_string(mode->pixelHeight) + " @ " +
           describe(mode->refreshRate) + " Hz";
}

// Membership in the list of externals decides; the questions inside that branch only pick the
// wording. Mirroring and the current mode are asked about only for a display that passed, and the
// first reason found wins.
std::optional<std::string> MirrorCheck::unusable(const platform::Platform& system,
                                                 platform::DisplayID displayID) {
    const std::string display = "display " + std::to_string(displayID);
    auto& displays = *system.displays;
    auto externals = Displays::external(system, {});
    if (std::none_of(externals.begin(), externals.end(),
                     [&](const PhysicalDisplay& d) { return d.id == displayID; })) {
        if (!displays.isOnline(displayID)) return display + " is not online";
        if (displays.isBuiltin(displayID)) return display + " is built in, not an external display";
        return display + " is not an external display";
    }
    if (displays.isInMirrorSet(displayID)) return display + " is in a mirror set";
    if (!displays.currentMode(displayID)) return display + " has no current mode";
    return std::nullopt;
}

void MirrorCheck::start(platform::DisplayID displayID, Rung rung, std::function<void(int)> exit) {
    auto s = state_;
    s->exit = std::move(exit);
    auto& displays = *s->system.displays;

    if (auto reason = unusable(s->system, displayID)) {
        s->errors << "veluna: mirror-check: " << *reason << "\n" << std::flush;
        return s->end(unusableDisplay);
    }
    auto externals = Displays::external(s->system, {});
    auto found = std::find_if(externals.begin(), externals.end(),
                              [&](const PhysicalDisplay& d) { return d.id == displayID; });
    // Read before the engine is enabled: this is the mode that State::verdict later expects to
    // find again.
    s->original = displays.currentMode(displayID);
    // The display may have changed between the two looks: it is unusable then, as above.
    if (found == externals.end() || !s->original) return s->end(unusableDisplay);
    s->display = *found;
    s->rung = rung;
    s->engine = VirtualHiDPI::make(s->system, s->scheduler, s->launcher, s->profileFolder);

    s->out << "original " << s->display.name << ": " << modeLabel(s->original) << "\n";
    s->out.flush();
    // Taken before the enable, so that the elapsed time is valid even if the result arrives during
    // the call.
    s->started = s->scheduler.continuousNow();
    s->engine->enable(s->display, rung, std::nullopt, std::nullopt, std::nullopt,
                      [s](VirtualHiDPI::Result result) { s->reported(result); });
    // Never cancelled: the limit also holds after the enable reported.
    s->scheduler.after(timeLimit, [s] {
        if (s->ended) return;
        // The engine is turned off before the status goes out, because the exit callback may quit
        // the loop.
        s->engine->disableAll();
        s->end(timedOut);
    });
}

// A result that comes after the time limit is dropped, since that path has already turned the
// engine off and reported.
void MirrorCheck::State::reported(const VirtualHiDPI::Result& result) {
    if (ended) return;
    auto& displays = *system.displays;
    const platform::DisplayID id = display.id;
    double elapsed = toSeconds(scheduler.continuousNow() - started);
    out << "enable: " << (result ? std::string("success(())") : "failure(" + result.error().caseName() + ")")
        << " after " << describe(elapsed) << " s\n";

    // Success from the enable is not enough: without a session for this display the check stays
    // failed.
    passed = false;
    if (auto session = engine->sessions().find(id); session != engine->sessions().end()) {
        const auto virtualID = session->second.virtualID;
        auto virtualMode = displays.currentMode(virtualID);
        out << "physical " << id << " mirrors " << displays.mirrorsDisplay(id) << "; virtual " << virtualID
            << " " << MirrorCheck::modeLabel(virtualMode) << "; panel "
            << MirrorCheck::modeLabel(displays.currentMode(id)) << "\n";
        // The virtual display must run at the rung with twice the pixels each way, and the panel
        // must mirror it. For a rung of 1920x1080 that means a mode of 1920x1080 backed by
        // 3840x2160 pixels.
        passed = virtualMode && virtualMode->width == rung.width && virtualMode->height == rung.height &&
                 virtualMode->pixelWidth == 2 * rung.width && virtualMode->pixelHeight == 2 * rung.height &&
                 displays.mirrorsDisplay(id) == virtualID;
        if (passed) {
            auto ladder = session->second.ladder; // a copy: setRung may change the session
            // The requested rung is skipped, so that this is a real change of size. A ladder with
            // no other rung of width 2048 leaves the first result standing.
            auto second = std::find_if(ladder.begin(), ladder.end(),
                                       [&](const Rung& r) { return r.width == 2048 && r != rung; });
            if (second != ladder.end()) {
                bool switched = engine->setRung(*second, id);
                out << "second rung " << second->label() << ": " << (switched ? "true" : "false") << ", "
                    << MirrorCheck::modeLabel(displays.currentMode(virtualID)) << "\n";
                passed = switched;
            }
        }
    }
    out.flush();
    // Done after a failed enable too, so that the restore is checked in either case.
    engine->disableAll();
    // The system gets a second to restore the panel, and that second counts against the time
    // limit. An enable that reports after 9.5 s puts the verdict at 10.5 s, so the limit at 10 s
    // ends the check first.
    scheduler.after(MirrorCheck::restoreWait, [self = shared_from_this()] { self->verdict(); });
}

void MirrorCheck::State::verdict() {
    if (ended) return;
    auto& displays = *system.displays;
    const platform::DisplayID id = display.id;
    auto now = displays.currentMode(id);
    auto mirrors = displays.mirrorsDisplay(id);
    out << "restored " << MirrorCheck::modeLabel(now) << "; mirror=" << mirrors << "\n";
    // Another mode object with the same sizes and rate counts as the original.
    bool restored = MirrorCheck::modeLabel(now) == MirrorCheck::modeLabel(original);
    // Passing takes all three: the checks made while enabled, the original mode back, and a panel
    // that mirrors nothing.
    end(passed && restored && mirrors == platform::kNullDisplay ? MirrorCheck::passed : MirrorCheck::failed);
}

// The callback refers to locals of this function, which stay alive because it blocks in the loop
// until the check ends.
int runMirrorCheck(const platform::Platform& system, RunLoop& loop, VirtualDisplayLauncher& launcher,
                   std::ostream& out, std::ostream& errors, platform::DisplayID displayID, Rung rung) {
    std::optional<int> status;
    MirrorCheck check(system, loop, launcher, out, errors);
    check.start(displayID, rung, [&](int s) {
        status = s;
        loop.quit(s);
    });
    // An unusable display has already set the status inside start, so the loop is never entered.
    if (status) return *status;
    loop.run();
    // Still no status means that something other than the check ended the loop.
    return status.value_or(MirrorCheck::loopEnded);
}

} // namespace veluna
