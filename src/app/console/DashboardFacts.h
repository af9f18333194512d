#pragma once
// What the console window's dashboard shows, decided from the model and one display's snapshot:
// the sidebar's rows and rendering facts, the display header's metrics, and the selection bar's
// choice and texts. Plain values, so the views only map them onto widgets.

#include <optional>
#include <string>
#include <vector>

#include <QLocale>

#include "app/console/DisplaySelection.h"

namespace veluna {

struct SidebarPageRow {
    ConsolePage page = ConsolePage::display;
    std::string title;
    std::string symbol;
    std::string hint; // "⌘1" to "⌘5", in the platform's form of the shortcut
    bool current = false;
};

struct SidebarDisplayRow {
    std::string uuid;
    std::string title; // the tooltip
    bool selected = false;
    bool checkmark = false; // selected and not on the Lighting Scenes page
};

// The pixel size and render scale of the selected display's current mode.
struct RenderingFacts {
    std::string pixels; // "3840 × 2160"
    std::string scale;  // "2×"
    std::optional<std::string> profile;
};

std::vector<SidebarPageRow> sidebarPages(const DisplaySelection& model);
std::vector<SidebarDisplayRow> sidebarDisplays(const DisplaySelection& model);
// None without a selected display with a current mode, and on the Lighting Scenes page.
std::optional<RenderingFacts> renderingFacts(const DisplaySelection& model);
// A display row's click: shows that display, and leaves the Lighting Scenes page for Display Modes.
void chooseDisplay(DisplaySelection& model, const std::string& uuid);

struct HeaderMetrics {
    std::string looksLike;
    std::string rate;
    std::string scaling;
};

// The three metrics of the previewed choice, else of the current mode; none without either. The rate
// is in the system's regional format, as everywhere else.
std::optional<HeaderMetrics> headerMetrics(const DisplayWindow::Panel& panel,
                                           const std::optional<ModeChoice>& preview);
// Current looks-like width over the previewed one (the mock-up's sample window); none without a preview.
std::optional<double> previewScale(const DisplayWindow::Panel& panel,
                                   const std::optional<ModeChoice>& preview);

// The choice the selection bar offers: the picked mode, unless it is the current one or the display
// cannot take it now.
std::optional<ModeChoice> selectionChoice(const DisplayWindow::Panel& panel,
                                          const std::optional<FavoriteMode>& picked);

struct SelectionBarTexts {
    std::string size;                // "1920 × 1080"
    std::string detail;              // "Virtual Veluna · 60 Hz"
    std::optional<std::string> area; // "Desktop area +78%"
    std::string hint;                // what applying will do
};
SelectionBarTexts selectionBarTexts(const ModeChoice& choice, const DisplayWindow::Panel& panel);

} // namespace veluna
