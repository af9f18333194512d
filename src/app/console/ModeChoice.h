#pragma once
// The modes a user can pick for one display, as the console lists them: native modes and virtual
// Veluna sizes, each with the intent that selects it, grouped by looks-like size. Pure values over
// one display's snapshot (the snapshot's own members are in console/DisplayWindow.h).

#include <optional>
#include <string>
#include <vector>

#include <QLocale>

#include "app/console/DisplayAction.h"
#include "engine/model/FavoriteMode.h"
#include "engine/model/Rung.h"

namespace veluna {

struct ModeChoice {
    // How a size is rendered; the case order is the order of modes inside a group.
    enum class Scaling : int { nativeHiDPI = 0, virtualHiDPI = 1, standard = 2 };
    static std::optional<Scaling> scalingFromRaw(int raw);

    FavoriteMode id; // not unique inside a list: equal signatures give equal ids
    Rung size;
    double rate = 0; // Hz as the mode reports it; 0 or less: automatic or unknown
    Scaling scaling = Scaling::standard;
    DisplayAction action;

    static ModeChoice native(const platform::DisplayMode& mode);
    static ModeChoice virtualSize(const Rung& rung, double rate, std::optional<double> refresh);

    // "Native Veluna · 60 Hz".
    std::string detail() const;
    // The detail, and for a native mode also its rendered pixel size.
    std::string variantLabel() const;
};

std::string scalingText(ModeChoice::Scaling scaling);

struct ResolutionGroup {
    Rung id;
    std::vector<ModeChoice> modes; // never empty as built
    std::optional<ModeChoice> current;
    std::optional<double> preferredRate;

    // The mode that stands for the group: the current rate in the best scaling when offered, else
    // the best scaling at its fastest rate.
    const ModeChoice& preferred() const;
};

// "Automatic" for a rate that is not above 0, else the rate with up to two decimals and " Hz".
std::string rateLabel(double rate, const QLocale& locale = QLocale::system());

} // namespace veluna
