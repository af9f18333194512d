#include "app/ui/ApplicationRole.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QMenuBar>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include "app/controller/AppDelegate.h"
#include "app/desk/DeskWindow.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/InterimPanelBuilder.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/StatusItem.h"
#include "core/QtScheduler.h"
#include "core/SettingsDefaults.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/Client.h"
#include "sim/Socket.h"

namespace veluna {

namespace {
// The live preview arrives later: nothing is ever started, so there is nothing to finish.
class NoPreview final : public ScreenPreview {
public:
    void finish(const std::optional<std::string>&) override {}
    void updateDestination() override {}
    void retitle() override {}
};

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1F, 0x1F, 0x22));
    p.setColor(QPalette::AlternateBase, QColor(0x36, 0x36, 0x3A));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0xA0));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7B, 0xF5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x5A));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEE));
    return p;
}

// The desk's menu bar follows the world's appearance like the rest of the application.
void applyAppearance(const platform::Platform& system) {
    bool dark = system.appearance && system.appearance->darkAppearance();
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
}
} // namespace

int runApplication(const ApplicationOptions& options) {
    static int argc = 1;
    static char name[] = "veluna";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    // The instance's socket lives beside the simulator's, in the user's private runtime folder.
    auto simulator = sim::socketPath();
    if (!simulator) {
        std::fprintf(stderr, "veluna: %s\n", simulator.error().c_str());
        return 1;
    }
    SingleInstance instance(QString::fromStdString(std::filesystem::path(*simulator).parent_path().string()));
    switch (instance.claim()) {
    case SingleInstance::Outcome::handedOver:
        return 0;
    case SingleInstance::Outcome::failed:
        std::fprintf(stderr, "veluna: %s\n", instance.error().toLocal8Bit().constData());
        return 1;
    case SingleInstance::Outcome::first:
        break;
    }

    auto client = sim::connectPlatform();
    if (!client) {
        std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
        return 1;
    }
    const platform::Platform& system = (*client)->platform();
    applyAppearance(system);
    LanguageEnvironment::current().applyToApplication();

    QtScheduler scheduler;
    SettingsDefaults defaults;
    QSettings settings;
    HelperLauncher launcher(scheduler);
    NoPreview preview;
    DeskWindow desk(system, scheduler);

    std::shared_ptr<AppDelegate> controller;
    DisplayWindowController* console = nullptr;
    auto weakController = [&controller] { return std::weak_ptr<AppDelegate>(controller); };

    StatusItem::Handlers handlers;
    handlers.design = [&controller] { return controller ? controller->statusDesign : MenuBarDesign{}; };
    handlers.placeItem = [&desk](QWidget* item) { desk.setStatusItem(item); };
    handlers.placeMenuBar = [&desk](QMenuBar* bar) { desk.setMenuBar(bar); };
    handlers.addNavigation = [&controller, &console](QMenu* menu) {
        if (!controller) return;
        controller->controls(); // the first use creates the console
        if (console) console->addNavigation(menu);
    };
    handlers.click = [&controller, &console, &scheduler, weakController](StatusClickTarget target,
                                                                         QWidget* button) {
        if (!controller) return;
        controller->controls();
        if (!console) return;
        if (target == StatusClickTarget::toolsMenu) return console->showToolsMenu(button);
        // The popover shows freshly built panels.
        if (console->togglePopover(button))
            scheduler.post([weak = weakController()] {
                if (auto self = weak.lock()) self->updateControls();
            });
    };
    handlers.command = [&](MenuEntry::Command command, const std::string& language) {
        using C = MenuEntry::Command;
        if (!controller) return;
        switch (command) {
        case C::showQuickPanel:
            if (auto* button = desk.menuBarStrip()->findChild<QWidget*>("statusItem"))
                handlers.click(StatusClickTarget::popover, button);
            break;
        case C::showControls:
            controller->controls().show();
            break;
        case C::refreshDisplays:
            controller->updateControls();
            controller->scheduleReconcile();
            break;
        case C::quit:
            // Not quit(): that asks every window to close first, and the console only hides.
            QApplication::exit(0);
            break;
        case C::selectLanguage:
            AppLanguage::shared().select(language);
            break;
        default:
            // Undo, redo and the clipboard commands go to the focused text field.
            if (QWidget* focus = QApplication::focusWidget()) {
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
    };
    StatusItem statusItem(handlers);

    bool first = true;
    InterimPanelBuilder panels(
        {system, statusItem, [&console] { return console ? &console->model() : nullptr; },
         [&controller] { return controller ? controller->hidpi->virtualIDs() : std::set<DisplayID>{}; },
         [&] {
             desk.refresh();
             if (first && options.firstSnapshot) {
                 first = false;
                 scheduler.post(options.firstSnapshot);
             }
         }});

    // The console's requests; the full dispatch arrives with the action dispatchers.
    auto workspace = [&controller, weakController](const WorkspaceAction& action) {
        auto self = weakController().lock();
        if (!self) return;
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, WorkspaceAction::Show>) self->controls().show();
                if constexpr (std::is_same_v<A, WorkspaceAction::Refresh>) self->scheduleReconcile();
                if constexpr (std::is_same_v<A, WorkspaceAction::Quit>) QApplication::exit(0);
            },
            action.value);
        (void)controller;
    };

    controller = AppDelegate::make({
        .system = system,
        .scheduler = scheduler,
        .defaults = defaults,
        .launcher = launcher,
        .language = AppLanguage::shared(),
        .workspace = nullptr,
        .statusMenu = statusItem,
        .makeControls = [&]() -> std::unique_ptr<ConsoleWindow> {
            auto made = std::make_unique<DisplayWindowController>(
                defaults, settings, scheduler, [](const PhysicalDisplay&, const DisplayAction&) {},
                workspace);
            console = made.get();
            return made;
        },
        .preview = preview,
        .panels = panels,
    });

    instance.reopen = [weak = weakController()] {
        if (auto self = weak.lock()) self->applicationShouldHandleReopen(true);
    };
    auto languageObserver = AppLanguage::shared().observe([&] {
        auto environment = LanguageEnvironment::current();
        environment.applyToApplication();
        if (console) {
            environment.apply(console->window());
            environment.apply(console->popover());
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&controller] {
        if (controller) controller->applicationWillTerminate();
    });

    desk.show();
    controller->applicationDidFinishLaunching();
    int status = app.exec();
    controller.reset();
    return status;
}

} // namespace veluna
