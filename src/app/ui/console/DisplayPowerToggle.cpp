/*
 * Draws a switch whose position is always that of the last panel it was given. A click sends a
 * power request for the opposite state through the model, and setPanel later moves the knob when a
 * new panel arrives.
 */
#include "app/ui/console/DisplayPowerToggle.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/StatusItem.h"
#include "app/ui/console/ConsoleStyle.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

DisplayPowerToggle::DisplayPowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel,
                                       QWidget* parent)
    : QAbstractButton(parent), model_(model) {
    setObjectName("powerToggle");
    // Not checkable, so a click flips nothing locally: a connected panel sends Power{false} and
    // the knob stays put until setPanel delivers a changed panel.
    setCheckable(false);
    setFixedSize(sizeHint());
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the outlet may publish new panels before it returns.
        auto display = panel_.display;
        model_.send(display, DisplayAction{DisplayAction::Power{!panel_.connected}});
    });
    setPanel(panel);
}

void DisplayPowerToggle::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    setVisible(!panel.isVirtual);
    setEnabled(panel.canTogglePower && !panel.pending);
    // When toggling is not possible the text gives the reason instead of the action. A pending
    // change disables the switch but leaves the text as the two flags choose it.
    const char* help = panel.canTogglePower
                           ? (panel.connected ? "关闭显示器" : "重新连接显示器")
                           : (panel.connected ? "需要另一块可用的实体屏幕" : "macOS 暂时未检测到这块屏幕");
    setToolTip(plainToolTip(L(help)));
    setAccessibleName(QString::fromStdString(L("开启%@", displayTitle(panel))));
    update();
}

void DisplayPowerToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    QColor off = palette().color(QPalette::Mid);
    QColor fill = panel_.connected ? kAccent : off;
    if (!isEnabled()) fill.setAlphaF(0.45f);
    p.fillPath(path, fill);
    double d = track.height() - 4;
    bool on = panel_.connected;
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // On stands at the trailing end, so right to left swaps the sides. At 34 by 20 the track is 32
    // by 18 and the knob 14 wide, with x at 17 or 3.
    double x = (on != rtl) ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

} // namespace veluna
