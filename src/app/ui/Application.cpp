/*
 * Builds the application's parts, connects them through callbacks and passes events between them.
 * Status item clicks and menu commands arrive through handlers() and go on to the controller, the
 * console window or the focused text field; the controller calls back with panels, which
 * updateStatusItem shows. The console window is created on demand by a factory given to the
 * controller, which owns it, while a plain pointer stays here. launch() comes after construction,
 * and the destructor drops the controller before the parts it refers to.
 */
#include "app/ui/Application.h"

#include <QApplication>
#include <QMenuBar>
#include <QMetaObject>

#include "app/ui/AppearancePalette.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/check/ScreenCheckWindow.h"
#include "app/ui/updates/UpdateAlert.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {

WebsiteUpdates::Options updateOptions(Defaults& defaults, platform::Workspace* workspace) {
    WebsiteUpdates::Options options;
    // A stored address that websiteAddress turns down gives way to home().
    if (auto configured = defaults.string(Application::kWebsiteKey))
        options.home = WebsiteRelease::websiteAddress(*configured).value_or(WebsiteRelease::home());
    options.installedVersion = VELUNA_VERSION;
    options.present = presentUpdateAlert;
    // The callback keeps the bare pointer, so the workspace has to outlive the updates; without
    // one, open is left as it is.
    if (workspace) options.open = [workspace](const std::string& address) { workspace->open(address); };
    return options;
}

} // namespace

// Members are built in the order of their declaration, not of this list: environment_ comes first
// because the rest read it, the parameter being moved from by then, and desk_ precedes the parts
// that show on it. handlers() runs before controller_ exists, which works because its lambdas only
// capture this and look at the controller when called.
Application::Application(Environment environment)
    : environment_(std::move(environment)),
      updates_(updateOptions(environment_.defaults, environment_.workspace)),
      systemPanel_(environment_.system), loginItem_(environment_.loginFolder, environment_.executable),
      desk_(environment_.system, environment_.scheduler), levelHUD_(desk_, environment_.scheduler),
      previewWindows_(desk_), preview_(environment_.system, environment_.scheduler, previewWindows_),
      statusItem_(handlers()) {
    auto& e = environment_;
    controller_ = AppDelegate::make({
        .system = e.system,
        .scheduler = e.scheduler,
        .defaults = e.defaults,
        .launcher = e.launcher,
        .language = AppLanguage::shared(),
        .workspace = e.workspace,
        .statusMenu = *this,
        .makeControls = [this](ConsoleOutlets outlets) -> std::unique_ptr<ConsoleWindow> {
            auto made = std::make_unique<DisplayWindowController>(
                environment_.defaults, environment_.settings, environment_.scheduler, std::move(outlets));
            // Ownership leaves with the return, so the pointer is kept now for console() and the
            // language observer.
            console_ = made.get();
            made->model().setUpdates(&updates_);
            made->installMarker(desk_, environment_.system.screens);
            return made;
        },
        .preview = preview_,
        .makeCheckWindow = [this]() -> std::unique_ptr<ScreenCheck> {
            return std::make_unique<ScreenCheckWindow>(desk_, environment_.system, environment_.scheduler);
        },
        .displayPanel = &systemPanel_,
        .systemControls = &systemPanel_,
        .loginItem = &loginItem_,
        .website = updates_.home().toString().toStdString(),
        // Not quit(): that asks every window to close first, and the console only hides.
        .terminate = [] { QApplication::exit(0); },
        .levelHUD = &levelHUD_,
        .hardwareSystem = e.hardwareSystem,
    });
    languageObserver_ = AppLanguage::shared().observe([this] {
        auto language = LanguageEnvironment::current();
        language.applyToApplication();
        language.apply(&desk_);
        if (console_) {
            language.apply(console_->window());
            language.apply(console_->popover());
            console_->model().notifyAll();
        }
    });
}

Application::~Application() {
    // The controller's queued work holds it weakly; it goes before the parts it calls.
    controller_.reset();
}

void Application::followAppearance() {
    const auto* appearance = environment_.system.appearance;
    // A platform without an appearance service counts as light, with motion not reduced.
    applyAppearance(appearance && appearance->darkAppearance());
    setReduceMotion(appearance && appearance->reduceMotion());
}

void Application::launch() {
    // The palette and the motion setting are in place before the desk is first shown.
    followAppearance();
    desk_.show();
    controller_->applicationDidFinishLaunching();
}

DisplayWindowController& Application::console() {
    controller_->controls(); // the first use creates it
    return *console_;
}

void Application::updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) {
    // Every publish follows the system's appearance: Veluna's own Dark Mode switch publishes, and a
    // change made elsewhere is seen with the next reconfiguration.
    followAppearance();
    statusItem_.updateStatusItem(panels);
    // The callback waits for the first publish that has panels, and the exchange empties it as it
    // is posted: with publishes of 0, 2 and 2 panels, only the second posts it.
    if (!panels.empty() && environment_.firstSnapshot)
        environment_.scheduler.post(std::exchange(environment_.firstSnapshot, nullptr));
}

StatusItem::Handlers Application::handlers() {
    StatusItem::Handlers h;
    // Until the controller exists, a request for the design gets the default one.
    h.design = [this] { return controller_ ? controller_->statusDesign() : MenuBarDesign{}; };
    h.placeItem = [this](QWidget* item) { desk_.setStatusItem(item); };
    h.placeMenuBar = [this](QMenuBar* bar) { desk_.setMenuBar(bar); };
    h.installUpdates = [this](QMenu* menu) { updates_.install(*menu); };
    h.addNavigation = [this](QMenu* menu) {
        if (controller_) console().addNavigation(menu);
    };
    h.click = [this](StatusClickTarget target, QWidget* button) { click(target, button); };
    h.command = [this](MenuEntry::Command c, const std::string& language) { command(c, language); };
    return h;
}

void Application::click(StatusClickTarget target, QWidget* button) {
    if (!controller_) return;
    auto& window = console();
    if (target == StatusClickTarget::toolsMenu) return window.showToolsMenu(button);
    // The popover shows freshly built panels.
    if (window.togglePopover(button))
        environment_.scheduler.post([weak = std::weak_ptr<AppDelegate>(controller_)] {
            // Holding it weakly lets a task that runs after the controller is gone do nothing.
            if (auto self = weak.lock()) self->updateControls();
        });
}

void Application::command(MenuEntry::Command command, const std::string& language) {
    using C = MenuEntry::Command;
    if (!controller_) return;
    switch (command) {
    case C::showQuickPanel:
        // The popover needs a button to open from; without a status item button the command does
        // nothing.
        if (auto* button = statusItem_.button()) click(StatusClickTarget::popover, button);
        break;
    case C::showControls:
        console().show();
        break;
    case C::refreshDisplays:
        controller_->updateControls();
        controller_->scheduleReconcile();
        break;
    case C::quit:
        QApplication::exit(0);
        break;
    case C::selectLanguage:
        AppLanguage::shared().select(language);
        break;
    default:
        // Undo, redo and the clipboard commands go to the focused text field.
        if (QWidget* focus = QApplication::focusWidget()) {
            // The slots are called by name, so that one path serves text widgets of different
            // classes; a command that is not in the list gives null and is ignored.
            const char* slot = command == C::undo        ? "undo"
                               : command == C::redo      ? "redo"
                               : command == C::cut       ? "cut"
                               : command == C::copy      ? "copy"
                               : command == C::paste     ? "paste"
                               : command == C::selectAll ? "selectAll"
                                                         : nullptr;
            if (slot) QMetaObject::invokeMethod(focus, slot);
        }
        break;
    }
}

} // namespace veluna
