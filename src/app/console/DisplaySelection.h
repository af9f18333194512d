#pragma once
// The console's one model, shared by the console window, the popover, the tools menu, the palette
// and the pages. The controller writes the snapshots into it; views keep their little state here
// and send every request back through the two outlets. It acts directly only on what is the
// console's own: display identities, lighting scenes and the menu-bar design.
//
// Views observe it through `changed`, connected with the view as the context object so that the
// connection goes with the view: one signal per publish, after every field of it was applied,
// carrying the fields whose value changed. An assignment of an equal value notifies nobody.
// Main thread only.
//
// The outlets run synchronously and may publish new panels before they return: never hold a
// reference into `panels()` across an outlet call.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "app/console/Clipboard.h"
#include "app/console/ConsolePage.h"
#include "app/console/DisplayAction.h"
#include "app/console/DisplayWindow.h"
#include "app/console/MenuBarDesign.h"
#include "app/console/WorkspaceAction.h"
#include "app/console/WorkspaceMenuEntry.h"
#include "app/hardware/SystemColor.h"
#include "engine/model/DisplayIdentity.h"
#include "engine/model/LightScene.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class WebsiteUpdates;

struct ArrangementTile {
    std::string id;
    std::string title;
    std::string icon; // a system symbol name
    Rect frame;
    bool main = false;
    bool selectable = false;
    bool operator==(const ArrangementTile&) const = default;
};

// The name the console gives a display: its nickname, else "Built-in Display" for the built-in
// one, else the display's own name.
std::string displayTitle(const DisplayWindow::Panel& panel);

class DisplaySelection : public QObject {
    Q_OBJECT

public:
    struct EditingDisplay {
        std::string id; // display UUID; also the sheet's identity
        bool operator==(const EditingDisplay&) const = default;
    };

    enum class Field : unsigned char {
        editingDisplay,
        editingMenu,
        menuDesign,
        favoritesRequest,
        palette,
        scenes,
        previousScene,
        sceneError,
        page,
        panels,
        selectedID,
        references,
        volume,
        preview,
        creating,
        login,
        notice,
        confirmation,
        colors
    };

    // A set of fields: what one publish changed, or what a view reads.
    class Fields {
    public:
        constexpr Fields() = default;
        constexpr Fields(std::initializer_list<Field> fields) {
            for (Field field : fields)
                insert(field);
        }
        static constexpr Fields all() {
            Fields fields;
            fields.bits_ = (std::uint32_t(1) << (unsigned(Field::colors) + 1)) - 1;
            return fields;
        }
        constexpr void insert(Field field) { bits_ |= bit(field); }
        constexpr bool contains(Field field) const { return (bits_ & bit(field)) != 0; }
        constexpr bool intersects(Fields other) const { return (bits_ & other.bits_) != 0; }
        constexpr bool empty() const { return bits_ == 0; }
        constexpr Fields without(Fields other) const {
            Fields fields;
            fields.bits_ = bits_ & ~other.bits_;
            return fields;
        }
        bool operator==(const Fields&) const = default;

    private:
        static constexpr std::uint32_t bit(Field field) { return std::uint32_t(1) << unsigned(field); }
        std::uint32_t bits_ = 0;
    };

    using ActionOutlet = std::function<void(const PhysicalDisplay&, const DisplayAction&)>;
    using WorkspaceOutlet = std::function<void(const WorkspaceAction&)>;
    using Observer = std::function<void(Field)>;
    using References = std::map<std::string, std::string>; // display UUID -> chosen reference key
    using ColorStates = std::map<SystemColor, bool>;

    // Loads identities, the menu-bar design and the scenes from `defaults`.
    DisplaySelection(Defaults& defaults, ActionOutlet action, WorkspaceOutlet workspace);
    DisplaySelection(const DisplaySelection&) = delete;
    DisplaySelection& operator=(const DisplaySelection&) = delete;

    // Runs `apply` and then notifies once, with every field it changed; a publish inside another
    // joins the outer one.
    void publish(const std::function<void()>& apply);
    // Notifies as if every field had changed, for what every view draws from outside the model
    // too: the interface language.
    void notifyAll();

#define VELUNA_PUBLISHED(Type, name, Name)                                                                   \
public:                                                                                                      \
    const Type& name() const {                                                                               \
        return name##_;                                                                                      \
    }                                                                                                        \
    void set##Name(Type value) {                                                                             \
        assign(Field::name, name##_, std::move(value));                                                      \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type name##_

    VELUNA_PUBLISHED(std::optional<EditingDisplay>, editingDisplay, EditingDisplay);
    VELUNA_PUBLISHED(bool, editingMenu, EditingMenu) = false;
    VELUNA_PUBLISHED(std::optional<QUuid>, favoritesRequest, FavoritesRequest);
    VELUNA_PUBLISHED(bool, palette, Palette) = false;
    VELUNA_PUBLISHED(std::optional<LightScene>, previousScene, PreviousScene);
    VELUNA_PUBLISHED(std::optional<std::string>, sceneError, SceneError);
    VELUNA_PUBLISHED(ConsolePage, page, Page) = ConsolePage::display;
    VELUNA_PUBLISHED(std::string, selectedID, SelectedID);
    VELUNA_PUBLISHED(References, references, References);
    VELUNA_PUBLISHED(std::optional<double>, volume, Volume);
    VELUNA_PUBLISHED(bool, preview, Preview) = false;
    VELUNA_PUBLISHED(bool, creating, Creating) = false;
    VELUNA_PUBLISHED(bool, login, Login) = false;
    VELUNA_PUBLISHED(std::optional<std::string>, notice, Notice);
    VELUNA_PUBLISHED(std::optional<DisplayWindow::ModeConfirmation>, confirmation, Confirmation);
    VELUNA_PUBLISHED(ColorStates, colors, Colors);
#undef VELUNA_PUBLISHED

public:
    const MenuBarDesign& menuDesign() const {
        return menuDesign_;
    }
    // A design that differs from the current one is sent to the controller once; an equal one is not.
    void setMenuDesign(MenuBarDesign design);
    const std::vector<LightScene>& scenes() const {
        return scenes_;
    }
    const std::vector<DisplayWindow::Panel>& panels() const {
        return panels_;
    }
    // The panel of the display with this UUID, valid until the next publish; none when absent.
    const DisplayWindow::Panel* panel(const std::string& uuid) const;

    // Publishes the controller's panels with their identities resolved; closes the identity
    // editor when its display is gone.
    void applyIdentities(std::vector<DisplayWindow::Panel> panels);
    std::optional<DisplayWindow::Panel> selected() const;
    void edit(const DisplayWindow::Panel& panel);
    void openMenuEditor();
    std::string referenceName(const DisplayWindow::Reference& reference) const;
    std::optional<DisplayWindow::Reference> arrangementReference(const DisplayWindow::Panel& panel) const;
    std::vector<ArrangementTile> arrangementTiles() const;
    std::vector<LightScene::Target> lights() const;
    void storeScenes(std::vector<LightScene> scenes);
    bool canApply(const LightScene& scene) const;
    void applyScene(LightScene scene, bool undo);

    // The tools menu, built anew on every read from the model as it is at that moment.
    std::vector<WorkspaceMenuEntry> tools();
    std::vector<WorkspaceMenuEntry> favoriteCommands();
    std::vector<WorkspaceMenuEntry> sceneCommands();
    // A command entry that sends `action` through the workspace outlet.
    WorkspaceMenuEntry tool(std::string title, WorkspaceAction action,
                            std::optional<bool> checked = std::nullopt,
                            std::optional<std::string> symbol = std::nullopt);
    // The update checker "Check for Updates" runs; without one the entry is shown unavailable.
    void setUpdates(WebsiteUpdates* updates) {
        updates_ = updates;
    }
    WebsiteUpdates* updates() const {
        return updates_;
    }
    bool canCheckForUpdates() const {
        return updates_ != nullptr;
    }
    void checkForUpdates();

    // The identity marker on a display's own screen; the window controller installs it. Without
    // one, or for a display without a screen, there is nothing to identify.
    struct Marker {
        std::function<bool(const DisplayWindow::Panel&)> hasScreen;
        std::function<void(const DisplayWindow::Panel&, const DisplayIdentity&, const std::string& original)>
            show;
    };
    void setMarker(Marker marker) {
        marker_ = std::move(marker);
    }
    bool canIdentify(const DisplayWindow::Panel& panel) const {
        return marker_.hasScreen && marker_.hasScreen(panel);
    }
    void identify(const DisplayWindow::Panel& panel, const DisplayIdentity& identity,
                  const std::string& original) {
        if (canIdentify(panel) && marker_.show) marker_.show(panel, identity, original);
    }

    // The general pasteboard the console writes the diagnostics to, and the main queue's timers
    // that say how long "Copied" stays; the window controller installs both. Without a
    // pasteboard nothing is copied.
    struct Pasteboard {
        Clipboard* clipboard = nullptr;
        Scheduler* scheduler = nullptr;
    };
    void setPasteboard(Pasteboard pasteboard) {
        pasteboard_ = pasteboard;
    }
    const Pasteboard& pasteboard() const {
        return pasteboard_;
    }

    DisplayIdentities& identities() {
        return identities_;
    }
    // The standard user defaults, for the few settings a view keeps itself.
    Defaults& defaults() {
        return defaults_;
    }
    void send(const WorkspaceAction& action) {
        workspace_(action);
    }
    void send(const PhysicalDisplay& display, const DisplayAction& action) {
        action_(display, action);
    }

private:
    template <class T> void assign(Field field, T& slot, T value) {
        if (slot == value) return;
        slot = std::move(value);
        touched(field);
    }
    // Notes a changed field; outside a publish it is announced at once.
    void touched(Field field);
    bool editorBlocked() const;

    Defaults& defaults_;
    DisplayIdentities identities_;
    MenuBarDesign menuDesign_;
    std::vector<LightScene> scenes_;
    std::vector<DisplayWindow::Panel> panels_;
    ActionOutlet action_;
    WorkspaceOutlet workspace_;
    int publishing_ = 0; // depth of nested publishes
    Fields pending_;     // changed by the publish that is running
    WebsiteUpdates* updates_ = nullptr;
    Marker marker_;
    Pasteboard pasteboard_;

signals:
    // Once per publish that changed anything, with the fields it changed.
    void changed(veluna::DisplaySelection::Fields fields);
};

} // namespace veluna
