#pragma once
// Screen capture as the world keeps it: the permission, the processes that run (each identity's
// process and the world file's other applications with their windows), and every stream with the
// filter it was made with, so that a test reads what a process asked to leave out.
//
// Frames are not made here: a stream's process draws them from the scene (`DisplayScene`) it asks
// for, which holds the display and the windows its filter lets through.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "sim/CaptureDescription.h"
#include "sim/world/Display.h"
#include "veluna/platform/ScreenCapture.h"

namespace veluna::sim::world {

class DisplayTable;

// One window as a capture of its display shows it.
struct SceneWindow {
    std::uint32_t windowID = 0;
    std::string title;
    std::string kind;     // "clock" or "plain"
    platform::Rect frame; // points, from the display's top-left corner
    bool operator==(const SceneWindow&) const = default;
    static constexpr auto jsonFields() {
        using T = SceneWindow;
        return std::tuple{json::field("windowID", &T::windowID), json::field("title", &T::title),
                          json::field("kind", &T::kind), json::field("frame", &T::frame)};
    }
};

// What a display shows: its size, the menu bar on the main display, and the windows on it.
struct DisplayScene {
    platform::DisplayID display = 0;
    double width = 0; // points
    double height = 0;
    bool main = false;
    std::vector<SceneWindow> windows; // back to front
    bool operator==(const DisplayScene&) const = default;
    static constexpr auto jsonFields() {
        using T = DisplayScene;
        return std::tuple{json::field("display", &T::display), json::field("width", &T::width),
                          json::field("height", &T::height), json::field("main", &T::main),
                          json::field("windows", &T::windows)};
    }
};

// A process of this machine as a running application: its ID and its name as the system knows it.
platform::ShareableApplication runningProcess(platform::ProcessID pid);

// The capture steps a test can make fail, each with the error's text.
enum class CaptureStep : std::uint8_t { content, addOutput, start };

class CaptureTable {
public:
    enum class Permission : std::uint8_t { granted, denied, grantedOnRequest };
    using StreamID = std::uint64_t;

    explicit CaptureTable(const std::optional<CaptureDescription>& spec);

    bool preflight() const { return permission_ == Permission::granted; }
    bool request();
    void setPermission(Permission p) { permission_ = p; }

    // An identity's process (in-process connections share the test's own).
    void enrol(Identity who, platform::ShareableApplication process) { processes_[who] = std::move(process); }
    // The identity ended: its streams go with it.
    void leave(Identity who);

    std::expected<platform::ShareableContent, std::string> content(const DisplayTable& desk);
    StreamID create(Identity who, const platform::ContentFilter& filter);
    std::optional<std::string> addOutput(Identity who, StreamID id);
    std::optional<std::string> start(Identity who, StreamID id);
    // The scene of a stream that runs; the error it was stopped with otherwise.
    std::expected<DisplayScene, std::string> scene(Identity who, StreamID id, const DisplayTable& desk) const;
    bool end(Identity who, StreamID id);
    // The whole picture of a display, every application's windows included; none when it shows nothing.
    std::optional<DisplayScene> sceneOf(platform::DisplayID display, const DisplayTable& desk,
                                        const std::vector<platform::ProcessID>& excluded = {},
                                        const std::vector<std::uint32_t>& excepting = {}) const;

    // ---- tests
    void failNext(CaptureStep step, std::string error) { failing_[step] = std::move(error); }
    // Every running stream stops with the error (as when the system ends recording).
    void stopAll(const std::string& error);
    // The filters of the streams made so far, in order.
    const std::vector<platform::ContentFilter>& filters() const { return filters_; }
    std::size_t runningStreams() const;

private:
    struct Stream {
        Identity owner = 0;
        platform::ContentFilter filter;
        bool running = false;
        std::optional<std::string> stopped; // the error it was stopped with
    };
    struct Window {
        platform::ProcessID owner = 0;
        std::string display; // UUID
        SceneWindow scene;
    };
    std::optional<std::string> take(CaptureStep step);

    Permission permission_ = Permission::grantedOnRequest;
    std::map<Identity, platform::ShareableApplication> processes_;
    std::vector<platform::ShareableApplication> applications_; // the world file's
    std::vector<Window> windows_;
    std::map<StreamID, Stream> streams_;
    StreamID nextStream_ = 1;
    std::vector<platform::ContentFilter> filters_;
    std::map<CaptureStep, std::string> failing_;
};

} // namespace veluna::sim::world
