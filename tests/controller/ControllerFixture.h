#pragma once
// A controller on an in-process simulated Mac, in virtual time, with the recording stand-ins.

#include <gtest/gtest.h>

#include "app/controller/AppDelegate.h"
#include "controller/RecordingParts.h"
#include "core/MemoryDefaults.h"
#include "support/TemporaryFolder.h"
#include "virtual/VirtualFixture.h"

namespace veluna::test {

inline const std::string kBuiltinUUID = "3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01";
inline const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";
inline const std::string kHalvardUUID = "D4A7B913-5E2C-4F86-A03B-9C1E6D2F7A03";

class ControllerFixture : public VirtualFixture {
public:
    using VirtualFixture::VirtualFixture;
    // The controller's queued work holds it: it goes before the world does.
    ~ControllerFixture() override { controller.reset(); }

    std::shared_ptr<AppDelegate> make() {
        controller = AppDelegate::make(AppDelegate::Services{
            .system = system,
            .scheduler = controllerScheduler ? *controllerScheduler : scheduler,
            .defaults = defaults,
            .launcher = launcher,
            .language = language,
            .workspace = workspace,
            .statusMenu = recorder,
            .makeControls =
                [this](ConsoleOutlets o) {
                    return std::make_unique<RecordingConsole>(recorder, std::move(o));
                },
            .preview = recorder,
            .makeCheckWindow = [this] { return std::make_unique<RecordingCheck>(recorder); },
            .displayPanel = &recorder,
            .systemControls = &recorder,
            .loginItem = &loginItem,
            .profileFolder = profiles(),
            .center = &center,
            .levelHUD = levelHUD,
        });
        return controller;
    }
    std::shared_ptr<AppDelegate> launch() {
        make()->applicationDidFinishLaunching();
        return controller;
    }
    // Lets the world deliver its events and the controller run everything they cause, twice over,
    // since what runs late (a follow-up, a retry) raises events of its own.
    void settle(Duration limit = seconds(30)) {
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3; ++i) {
                world->flushEvents();
                scheduler.runUntilIdle();
            }
            scheduler.advance(limit);
        }
        world->flushEvents();
        scheduler.runUntilIdle();
    }
    // The display's message, none when it shows none.
    std::optional<std::string> message(const std::string& uuid) const { return controller->message(uuid); }
    // How many of the world's displays show a message.
    std::size_t messageCount() const {
        std::size_t n = 0;
        for (const auto* uuid : {&kBuiltinUUID, &kCorvidUUID, &kHalvardUUID})
            n += message(*uuid).has_value();
        return n;
    }
    // A change another process (System Settings) makes, kept for the session.
    void
    changeFromOutside(const std::function<void(platform::DisplayServices&, platform::ConfigRef)>& change) {
        if (!other) other = world->connect();
        auto& displays = *other->platform().displays;
        auto config = displays.beginConfiguration().value();
        change(displays, config);
        ASSERT_EQ(displays.completeConfiguration(config, platform::ConfigureOption::forSession), 0);
        world->flushEvents();
    }
    void mirrorFromOutside(platform::DisplayID d, platform::DisplayID master) {
        changeFromOutside([&](auto& displays, auto config) {
            ASSERT_EQ(displays.configureDisplayMirrorOfDisplay(config, d, master), 0);
        });
    }
    void storePrefs(const std::string& uuid, const DisplayPrefs& prefs) { Store(defaults).set(prefs, uuid); }
    Rect frame(platform::DisplayID id) const {
        auto b = system.displays->bounds(id);
        return {{b.x, b.y}, {b.width, b.height}};
    }

    MemoryDefaults defaults;
    NotificationCenter center;
    AppLanguage language{defaults, {"en-US"}, [] { return std::vector<std::string>{"en-US"}; }, center};
    Recorder recorder;
    Scheduler* controllerScheduler = nullptr; // another scheduler for the controller, when set
    platform::Workspace* workspace = &recorder;
    test::TemporaryFolder autostart;
    LoginItem loginItem{autostart.path() / "autostart", "/opt/Veluna/veluna"};
    LevelIndicator* levelHUD = nullptr;
    std::shared_ptr<AppDelegate> controller;
    std::unique_ptr<sim::World::Connection> other; // the other process, once it changed something
};

} // namespace veluna::test
