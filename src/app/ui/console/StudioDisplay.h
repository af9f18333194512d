#pragma once
// A small picture of a display itself: a laptop or a monitor whose screen shows the identity
// artwork, in the proportions of the real panel. It dims for a display that is off and can carry a
// sample window scaled by the header's preview scale.

#include <optional>

#include <QSizeF>
#include <QWidget>

#include "engine/model/DisplayIdentity.h"

class QPainter;

namespace veluna {

struct StudioDisplaySpec {
    DisplayArt art = DisplayArt::silk;
    double aspect = 16.0 / 10.0; // panel width over height
    bool laptop = false;
    bool isVirtual = false; // a monitor without a stand; ignored for a laptop
    bool online = true;
    double width = 180; // the whole drawing; every part but the sample window scales with it
    std::optional<double> previewScale;

    // The aspect kept within 0.4 to 4 (not a number: 4).
    double clampedAspect() const;
    // The screen inside the bezel.
    QSizeF screenSize() const;
    // The whole drawing, bezel and base included (the shadow falls outside).
    QSizeF size() const;
    // The sample window's own scale, kept within 0.52 to 1.45; none without a preview.
    std::optional<double> sampleScale() const;
};

// Draws the mock-up with its top-left corner at `origin`.
void paintStudioDisplay(QPainter& painter, const StudioDisplaySpec& spec, QPointF origin);

class StudioDisplay : public QWidget {
public:
    explicit StudioDisplay(StudioDisplaySpec spec, QWidget* parent = nullptr);
    const StudioDisplaySpec& spec() const { return spec_; }
    void setSpec(const StudioDisplaySpec& spec);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StudioDisplaySpec spec_;
};

} // namespace veluna
