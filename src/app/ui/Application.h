#pragma once
// The application's parts wired together on a given platform: the controller with the real status
// item, application menu and console window, the system's panel and controls, and the simulated
// desk. The application role makes one on the shared simulated Mac; tests make one on a world of
// their own, in virtual time.

#include <filesystem>
#include <functional>
#include <memory>

#include "app/controller/AppDelegate.h"
#include "app/controller/LoginItem.h"
#include "app/desk/DeskWindow.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SystemPanelControls.h"
#include "app/ui/levels/ExternalLevelHUD.h"
#include "app/ui/preview/PreviewPanel.h"
#include "app/ui/preview/ScreenPreview.h"
#include "app/updates/WebsiteUpdates.h"

class QSettings;

namespace veluna {

class Application final : private StatusMenu {
public:
    struct Environment {
        platform::Platform system; // with this process's loader and object runtime
        Scheduler& scheduler;
        Defaults& defaults;
        QSettings& settings; // the console window's frame
        VirtualDisplayLauncher& launcher;
        platform::Workspace* workspace = nullptr;
        std::filesystem::path loginFolder = LoginItem::defaultFolder();
        std::filesystem::path executable; // what a login item starts
        // Runs once, posted, after the first panels were published (benchmarks quit there).
        std::function<void()> firstSnapshot = nullptr;
        // The hardware queue's own connection of this process (none: `system`).
        std::optional<platform::Platform> hardwareSystem = std::nullopt;
    };

    explicit Application(Environment environment);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shows the desk and runs the controller's launch.
    void launch();

    AppDelegate& controller() { return *controller_; }
    // The console window controller (made on first use).
    DisplayWindowController& console();
    StatusItem& statusItem() { return statusItem_; }
    DeskWindow& desk() { return desk_; }
    ExternalLevelHUD& levelHUD() { return levelHUD_; }
    preview::ScreenPreview& preview() { return preview_; }
    preview::DeskPreviewWindows& previewWindows() { return previewWindows_; }
    WebsiteUpdates& updates() { return updates_; }

    // The user default that replaces the build's website address (an https address ending in "/").
    static constexpr const char* kWebsiteKey = "websiteAddress";

private:
    StatusItem::Handlers handlers();
    void followAppearance();
    void command(MenuEntry::Command command, const std::string& language);
    void click(StatusClickTarget target, QWidget* button);

    // StatusMenu: the status item, noting the first publish.
    void createStatusItem() override { statusItem_.createStatusItem(); }
    void installMainMenu() override { statusItem_.installMainMenu(); }
    void updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) override;

    Environment environment_;
    WebsiteUpdates updates_;
    SystemPanelControls systemPanel_;
    LoginItem loginItem_;
    DeskWindow desk_;
    ExternalLevelHUD levelHUD_; // shown on the desk, so made after it and gone before it
    preview::DeskPreviewWindows previewWindows_;
    preview::ScreenPreview preview_; // its windows are on the desk too
    StatusItem statusItem_;
    DisplayWindowController* console_ = nullptr; // owned by the controller
    std::shared_ptr<AppDelegate> controller_;
    NotificationCenter::Token languageObserver_;
};

} // namespace veluna
