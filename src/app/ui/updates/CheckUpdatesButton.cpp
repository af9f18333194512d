/*
 * Draws a row that starts a WebsiteUpdates check when clicked and mirrors the checker's state. A
 * checkingChanged signal leads to follow(), which sets the enabled state and starts or stops
 * spin_. Its ticks advance angle_ and repaint, and paintEvent() chooses arc or symbol by whether
 * spin_ runs.
 */
#include "app/ui/updates/CheckUpdatesButton.h"

#include <QPainter>

#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kIcon = 14;

QFont calloutFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 12.0 / 13.0);
    return font;
}
} // namespace

CheckUpdatesButton::CheckUpdatesButton(WebsiteUpdates* updates, QWidget* parent) : QAbstractButton(parent) {
    setObjectName("checkUpdates");
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms.
    spin_.setInterval(80);
    connect(&spin_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (updates_) updates_->check();
    });
    setUpdates(updates);
}

void CheckUpdatesButton::setUpdates(WebsiteUpdates* updates) {
    // The same checker keeps its one connection; a second would run follow() twice per change.
    // With followed_ still false, the first call goes through even when both pointers are null.
    if (updates_ == updates && followed_) return refresh();
    if (updates_) disconnect(updates_.data(), nullptr, this, nullptr);
    updates_ = updates;
    followed_ = true;
    if (updates_) connect(updates_.data(), &WebsiteUpdates::checkingChanged, this, [this] { follow(); });
    refresh();
}

void CheckUpdatesButton::follow() {
    const bool checking = updates_ && updates_->checking();
    setEnabled(updates_ && !checking);
    // Starting a running QTimer restarts its interval, so a repeated call leaves it be.
    if (checking && !spin_.isActive()) spin_.start();
    if (!checking) spin_.stop();
    update();
}

void CheckUpdatesButton::refresh() {
    setText(QString::fromStdString(L("检查更新")));
    setAccessibleName(text());
    follow();
}

QSize CheckUpdatesButton::sizeHint() const {
    const QFontMetrics metrics(calloutFont(font()));
    return {2 * kPadding + kIcon + kSpacing + metrics.horizontalAdvance(text()), kHeight};
}

void CheckUpdatesButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::PlaceholderText);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect row = rect().adjusted(kPadding, 0, -kPadding, 0);
    QRect mark(0, (height() - kIcon) / 2, kIcon, kIcon);
    // QRect::right() is the last pixel inside, hence the + 1: in a button 200 wide the row spans
    // 10 to 189 and the mark 176 to 189.
    mark.moveLeft(rtl ? row.right() - kIcon + 1 : row.left());
    if (spin_.isActive()) {
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree and grow counterclockwise, so the minus turns the
        // arc clockwise; 270 degrees leave a quarter open.
        painter.drawArc(QRectF(mark).adjusted(1.5, 1.5, -1.5, -1.5), -angle_ * 16, 270 * 16);
    } else {
        symbolIcon("arrow.down.circle", QPalette::PlaceholderText, kIcon).paint(&painter, mark);
    }
    QRect words = row.adjusted(rtl ? 0 : kIcon + kSpacing, 0, rtl ? -(kIcon + kSpacing) : 0, 0);
    // One line: shrunk down to 80% before it is cut short.
    QFont font = calloutFont(this->font());
    const qreal full = font.pointSizeF();
    // Half-point steps with a floor: from 12 points it can go down to 10 and then to 9.6 rather
    // than 9.5, where the loop ends and eliding takes over.
    while (QFontMetrics(font).horizontalAdvance(text()) > words.width() && font.pointSizeF() > full * 0.8)
        font.setPointSizeF(std::max(full * 0.8, font.pointSizeF() - 0.5));
    painter.setFont(font);
    painter.setPen(ink);
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, words.width());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace veluna
