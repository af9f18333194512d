#pragma once
// The miniature desktop of one scale-strip cell: a wallpaper, a menu bar, a dock and a window whose
// elements are drawn larger for a narrower size and smaller for a wider one than the strip's
// reference. Hidden from accessibility; it only paints.

#include <cstdint>

#include <QWidget>

#include "engine/model/DisplayIdentity.h"

namespace veluna {

class DesktopSample : public QWidget {
public:
    static constexpr int kMaxWidth = 110, kHeight = 58, kPadding = 3;

    DesktopSample(DisplayArt art, std::int64_t width, std::int64_t baseline, bool marked,
                  QWidget* parent = nullptr);
    void set(DisplayArt art, std::int64_t width, std::int64_t baseline, bool marked);
    double scale() const;
    bool marked() const { return marked_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplayArt art_;
    std::int64_t width_, baseline_;
    bool marked_;
};

} // namespace veluna
