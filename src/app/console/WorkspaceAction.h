/*
 * Carries one request from the console to the application as a plain value. The variant holds one
 * nested struct at a time: some bring the data the request needs, while for the empty ones the
 * type alone is the message.
 */
#pragma once
// What the console asks of the application as a whole.

#include <variant>

#include "app/console/MenuBarDesign.h"
#include "app/hardware/SystemColor.h"
#include "engine/model/Rung.h"

namespace veluna {

struct WorkspaceAction {
    struct MenuDesign {
        MenuBarDesign design;
    };
    struct AddVirtual {
        Rung size;
    };
    struct Volume {
        double level = 0;
    };
    struct ConfirmMode {
        bool keep = false;
    };
    struct SetSystemColor {
        SystemColor color = SystemColor::appearance;
        bool on = false;
    };
    struct Show {};
    struct Refresh {};
    struct StopPreview {};
    struct SoundSettings {};
    struct AppearanceSettings {};
    struct Login {};
    struct Quit {};
    struct DisplaySettings {};
    struct OfficialWebsite {};

    // A new request has to be listed here as well as declared above. The first alternative is what
    // a default-constructed action holds, so the order matters there.
    std::variant<MenuDesign, AddVirtual, Volume, ConfirmMode, SetSystemColor, Show, Refresh, StopPreview,
                 SoundSettings, AppearanceSettings, Login, Quit, DisplaySettings, OfficialWebsite>
        value;
};

} // namespace veluna
