#pragma once
// The identity marker: a floating label shown for two seconds on the screen of one display, with
// the artwork thumbnail, the display's name and the artwork's name, so the user can tell which
// physical screen a console entry means. At most one is shown; a newer one replaces it at once.

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/desk/ScreenHost.h"
#include "engine/model/DisplayIdentity.h"
#include "veluna/platform/Scheduler.h"
#include "veluna/platform/Screens.h"

namespace veluna {

class ScreenMarker {
public:
    static constexpr double kWidth = 390;
    static constexpr double kTopInset = 45;

    ScreenMarker(ScreenHost& host, Scheduler& scheduler);
    ~ScreenMarker();
    ScreenMarker(const ScreenMarker&) = delete;
    ScreenMarker& operator=(const ScreenMarker&) = delete;

    // `original` is the name shown when the identity has no nickname.
    void show(const platform::Screen& screen, const DisplayIdentity& identity, const std::string& original);
    // The marker on screen, or null.
    QWidget* current() const { return current_; }

private:
    void dismiss();

    ScreenHost& host_;
    Scheduler& scheduler_;
    QPointer<QWidget> current_;
};

} // namespace veluna
