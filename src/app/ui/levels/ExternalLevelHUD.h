#pragma once
// The floating level indicator: shown near the bottom of the screen of the display whose level
// changes, following every change, corrected to what the monitor reports, and hidden 1.4 s after
// the last change. It takes no focus and lets clicks through. Its window is made on first use and
// shown through the screen host (on the desk, inside that display's pane).

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "app/desk/ScreenHost.h"
#include "app/hardware/LevelIndicator.h"
#include "app/levels/LevelIndicatorContent.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class ExternalLevelHUD final : public LevelIndicator {
public:
    static constexpr double kWidth = 268, kHeight = 82;
    static constexpr double kBottomInset = 38; // above the visible frame's bottom edge
    static constexpr Duration kHideDelay = seconds(1.4);

    ExternalLevelHUD(ScreenHost& host, Scheduler& scheduler);
    ~ExternalLevelHUD() override;
    ExternalLevelHUD(const ExternalLevelHUD&) = delete;
    ExternalLevelHUD& operator=(const ExternalLevelHUD&) = delete;

    void show(LevelKind kind, double value, const std::string& name, const std::string& uuid,
              const platform::Screen& screen) override;
    void confirm(LevelKind kind, double value, const std::string& uuid) override;
    void hide() override;
    std::optional<std::string> key() const override { return key_; }

    const std::optional<LevelIndicatorContent>& content() const { return content_; }
    // The window, made on first use.
    QWidget* window();

private:
    class View;

    ScreenHost& host_;
    Scheduler& scheduler_;
    std::optional<LevelIndicatorContent> content_;
    std::optional<std::string> key_;
    CancelHandle hideWork_;
    QPointer<View> window_;
    bool shown_ = false;
    platform::DisplayID screen_ = 0;
    std::shared_ptr<ExternalLevelHUD*> self_; // the delayed hide holds this weakly
};

} // namespace veluna
