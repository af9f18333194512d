#pragma once
// The state of one level slider between the start and the end of a drag: every step of a drag goes
// out as not final and its last level once more as final at the end; a change without a drag (a
// key, an accessibility action) goes out once as final.

#include <optional>

namespace veluna {

class LevelDrag {
public:
    struct Send {
        double level = 0;
        bool final = false;
        bool operator==(const Send&) const = default;
    };

    bool editing() const { return editing_; }
    const std::optional<double>& draft() const { return draft_; }
    // The level to show: the drafted one during a drag, else the caller's.
    double shown(double value) const { return draft_.value_or(value); }

    // The slider was moved to `level`.
    Send changed(double level);
    // A drag started (true) or ended (false); its end sends the drafted level once as final.
    std::optional<Send> setEditing(bool editing);
    // The slider left the screen: the drafted level, to be sent as final after the view is gone.
    std::optional<double> disappeared();

private:
    bool editing_ = false;
    std::optional<double> draft_;
};

} // namespace veluna
