/*
 * Tracks the screen-recording permission, the shareable processes and windows, and the capture
 * streams with their owners. A stream is made by create, prepared by addOutput and start, read
 * through scene, and erased by end or when its owner leaves. Planned test failures are taken
 * before the ownership and permission checks. Display positions are looked up in the DisplayTable
 * on each call, so results follow the desk as it is now.
 */
#include "sim/world/CaptureTable.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "sim/world/DisplayTable.h"

namespace veluna::sim::world {

using namespace platform;

// The name stays empty when the process is gone or its comm file can't be opened. Linux cuts comm
// to 15 characters, so a long program name arrives shortened.
ShareableApplication runningProcess(ProcessID pid) {
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
    return {pid, name};
}

CaptureTable::CaptureTable(const std::optional<CaptureDescription>& spec) {
    if (!spec) return;
    // Any other value leaves the default, grantedOnRequest.
    if (spec->permission == "granted") permission_ = Permission::granted;
    if (spec->permission == "denied") permission_ = Permission::denied;
    // IDs run on across applications: if the first has two windows, the second's first window gets
    // 3. The order of the description also becomes the window order of every scene.
    std::uint32_t nextWindow = 1;
    for (const auto& app : spec->applications.value_or(std::vector<CaptureApplicationDescription>{})) {
        applications_.push_back({app.processID, app.name});
        for (const auto& w : app.windows)
            windows_.push_back({app.processID, w.display,
                                SceneWindow{nextWindow++, w.title, w.kind.value_or("plain"), w.frame}});
    }
}

// A denied permission stays denied, however often it is requested.
bool CaptureTable::request() {
    // The user answers the system's prompt by allowing it.
    if (permission_ == Permission::grantedOnRequest) permission_ = Permission::granted;
    return preflight();
}

void CaptureTable::leave(Identity who) {
    processes_.erase(who);
    std::erase_if(streams_, [&](const auto& s) { return s.second.owner == who; });
}

// A planned failure fires once: it is erased as it is handed out, so the next call of that step
// runs normally. The text is moved out first because erasing destroys it.
std::optional<std::string> CaptureTable::take(CaptureStep step) {
    auto it = failing_.find(step);
    if (it == failing_.end()) return std::nullopt;
    auto error = std::move(it->second);
    failing_.erase(it);
    return error;
}

std::expected<ShareableContent, std::string> CaptureTable::content(const DisplayTable& desk) {
    if (auto error = take(CaptureStep::content)) return std::unexpected(*error);
    if (!preflight()) return std::unexpected("The user declined screen recording.");
    ShareableContent out;
    for (const auto& d : desk.records()) {
        if (!d.onDesk()) continue;
        const Rect b = desk.boundsOf(d);
        out.displays.push_back({d.id, std::int64_t(b.width), std::int64_t(b.height)});
    }
    // One entry per process ID: identities that share a process appear once, and an enrolled
    // process wins over a described application with the same ID.
    std::set<ProcessID> listed;
    for (const auto& [who, process] : processes_)
        if (listed.insert(process.processID).second) out.applications.push_back(process);
    for (const auto& app : applications_)
        if (listed.insert(app.processID).second) out.applications.push_back(app);
    for (const auto& w : windows_) {
        const auto it =
            std::ranges::find_if(desk.records(), [&](const Display& d) { return d.uuid == w.display; });
        if (it == desk.records().end() || !it->onDesk()) continue; // on no screen now
        // Frames are stored relative to their display, so its origin is added: a window at x 100
        // on a display at x 1440 is listed at 1540.
        const Rect b = desk.boundsOf(*it);
        out.windows.push_back(
            {w.scene.windowID, w.owner, it->id,
             Rect{b.x + w.scene.frame.x, b.y + w.scene.frame.y, w.scene.frame.width, w.scene.frame.height},
             w.scene.title});
    }
    return out;
}

// Needs no permission; start checks that. The filter is kept twice: the stream's copy shapes its
// scenes, while the one in filters_ remains after the stream is erased.
CaptureTable::StreamID CaptureTable::create(Identity who, const ContentFilter& filter) {
    filters_.push_back(filter);
    const StreamID id = nextStream_++;
    streams_[id] = Stream{who, filter, false, std::nullopt};
    return id;
}

// Records nothing on the stream; only a planned failure or a wrong owner makes it fail.
std::optional<std::string> CaptureTable::addOutput(Identity who, StreamID id) {
    if (auto error = take(CaptureStep::addOutput)) return error;
    auto it = streams_.find(id);
    if (it == streams_.end() || it->second.owner != who) return "The stream is not this process's.";
    return std::nullopt;
}

std::optional<std::string> CaptureTable::start(Identity who, StreamID id) {
    if (auto error = take(CaptureStep::start)) return error;
    auto it = streams_.find(id);
    if (it == streams_.end() || it->second.owner != who) return "The stream is not this process's.";
    if (!preflight()) return "The user declined screen recording.";
    it->second.running = true;
    return std::nullopt;
}

std::expected<DisplayScene, std::string> CaptureTable::scene(Identity who, StreamID id,
                                                             const DisplayTable& desk) const {
    auto it = streams_.find(id);
    if (it == streams_.end() || it->second.owner != who)
        return std::unexpected("The stream is not this process's.");
    const Stream& s = it->second;
    // Tested before the display, so a stopped stream reports its own error even when its display
    // has gone too.
    if (s.stopped) return std::unexpected(*s.stopped);
    auto scene = sceneOf(s.filter.display, desk, s.filter.excludedApplications, s.filter.exceptingWindows);
    if (!scene) return std::unexpected("The display being captured is no longer available.");
    return *scene;
}

bool CaptureTable::end(Identity who, StreamID id) {
    auto it = streams_.find(id);
    if (it == streams_.end() || it->second.owner != who) return false;
    streams_.erase(it);
    return true;
}

std::optional<DisplayScene> CaptureTable::sceneOf(DisplayID display, const DisplayTable& desk,
                                                  const std::vector<ProcessID>& excluded,
                                                  const std::vector<std::uint32_t>& excepting) const {
    const Display* d = desk.online(display);
    if (!d || !d->onDesk()) return std::nullopt;
    const Rect b = desk.boundsOf(*d);
    DisplayScene scene{display, b.width, b.height, display == desk.main(), {}};
    // A window is left out only when its owner is excluded and its own ID is not excepted. With
    // process 42 excluded and window 7 excepted, window 7 stays and 42's other windows go.
    for (const auto& w : windows_)
        if (w.display == d->uuid && (std::ranges::find(excluded, w.owner) == excluded.end() ||
                                     std::ranges::find(excepting, w.scene.windowID) != excepting.end()))
            scene.windows.push_back(w.scene);
    return scene;
}

// Stopped streams stay in the table so that scene can report the error. A second call keeps the
// first error, and streams not yet started are untouched.
void CaptureTable::stopAll(const std::string& error) {
    for (auto& [id, s] : streams_)
        if (s.running && !s.stopped) s.stopped = error;
}

std::size_t CaptureTable::runningStreams() const {
    return std::size_t(
        std::ranges::count_if(streams_, [](const auto& s) { return s.second.running && !s.second.stopped; }));
}

} // namespace veluna::sim::world
