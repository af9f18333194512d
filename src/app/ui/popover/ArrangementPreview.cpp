/*
 * Draws the desktop as a scaled map and turns clicks into a selection or a new placement. The map
 * keeps its tiles and the selected id; painting, hit testing and tileRect each work out the layout
 * afresh from those tiles and the current widget size, so they agree after a resize. The controls
 * act on the panel and reference stored by the last setPanel call: a button computes the placement
 * from those two frames and sends it to the model. Icons and enabled states move on only with the
 * next setPanel.
 */
#include "app/ui/popover/ArrangementPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/pages/ArrangementLayout.h"
#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
QRectF toQt(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Serves the tooltip, which gives the full title even where the painted one is shortened or left
// out.
std::string tileLabel(const ArrangementTile& tile) {
    return tile.main ? L("%@ · 主显示器", tile.title) : tile.title;
}

// The side's value indexes the table, so the entries must stay in the order left, right, above,
// below; arrow() and chevron() rely on the same order.
std::string sideName(DisplaySide side) {
    static constexpr const char* names[] = {"左侧", "右侧", "上方", "下方"};
    return L(names[side.value()]);
}

const char* arrow(DisplaySide side) {
    static constexpr const char* arrows[] = {"arrow.left", "arrow.right", "arrow.up", "arrow.down"};
    return arrows[side.value()];
}

const char* chevron(DisplaySide side) {
    static constexpr const char* chevrons[] = {"chevron.left", "chevron.right", "chevron.up", "chevron.down"};
    return chevrons[side.value()];
}
} // namespace

ArrangementPreview::ArrangementPreview(std::vector<ArrangementTile> tiles, std::string selected,
                                       Select select, QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)), selected_(std::move(selected)), select_(std::move(select)) {
    setObjectName("arrangementPreview");
    setAccessibleName(QString::fromStdString(L("显示器排列示意图")));
    setMouseTracking(true);
}

void ArrangementPreview::setTiles(std::vector<ArrangementTile> tiles, std::string selected) {
    // The dashboard calls this on each refresh, so an unchanged map returns here without a
    // repaint.
    if (tiles == tiles_ && selected == selected_) return;
    tiles_ = std::move(tiles);
    selected_ = std::move(selected);
    update();
}

QRectF ArrangementPreview::tileRect(const std::string& id) const {
    auto layout = PreviewLayout::of(tiles_, width(), height());
    for (const auto& tile : tiles_)
        if (tile.id == id) return toQt(layout.tileRect(tile.frame, width(), height()));
    return {};
}

// The result points into tiles_, so it is valid only until setTiles replaces the list. A point
// between tiles gives null.
const ArrangementTile* ArrangementPreview::tileAt(QPointF point) const {
    auto layout = PreviewLayout::of(tiles_, width(), height());
    // Later tiles are drawn above earlier ones, so they win the click.
    for (auto it = tiles_.rbegin(); it != tiles_.rend(); ++it)
        if (toQt(layout.tileRect(it->frame, width(), height())).contains(point)) return &*it;
    return nullptr;
}

void ArrangementPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto* tile = tileAt(event->position());
    if (tile && tile->selectable && select_) {
        // The id is copied because the callback can lead back into setTiles, as it can in the
        // dashboard through the model's change signal, and that would free the tile it came from.
        std::string id = tile->id;
        select_(id);
    }
}

bool ArrangementPreview::event(QEvent* event) {
    // One widget paints all the tiles, so the tooltip is looked up by position at each request.
    // Returning true keeps QWidget from handling the request as well.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto* tile = tileAt(help->pos()))
            QToolTip::showText(help->globalPos(), plainToolTip(tileLabel(*tile)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ArrangementPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 11, 11);
    // This clip holds for everything painted below, so dots and tiles near a corner are cut to the
    // rounded frame.
    p.setClipPath(frame);
    QColor back = palette().color(QPalette::WindowText);
    back.setAlphaF(0.55 * 0.1);
    p.fillPath(frame, back);

    QColor dot = palette().color(QPalette::PlaceholderText);
    dot.setAlphaF(0.26);
    if (W > 10 && H > 10) {
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        // Dots start 10 in and repeat every 11: a width of 40 gives columns at 10, 21 and 32.
        for (double x = 10; x < W; x += 11)
            for (double y = 10; y < H; y += 11)
                p.drawEllipse(QRectF(x, y, 1.1, 1.1));
    }

    auto layout = PreviewLayout::of(tiles_, W, H);
    for (const auto& tile : tiles_) {
        QRectF r = toQt(layout.tileRect(tile.frame, W, H));
        bool highlighted = tile.id == selected_;
        QPainterPath shape;
        shape.addRoundedRect(r, 8, 8);
        if (highlighted) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor::fromRgbF(0.08f, 0.23f, 0.62f));
            g.setColorAt(0.5, QColor(0x58, 0x56, 0xD6));
            g.setColorAt(1, QColor::fromRgbF(0.06f, 0.46f, 0.82f));
            p.fillPath(shape, g);
        } else {
            p.fillPath(shape, palette().color(QPalette::Base));
        }
        QColor border = highlighted ? palette().color(QPalette::Highlight) : dot;
        if (!highlighted) border.setAlphaF(0.4);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape.translated(0, 0));

        // White is fixed because the highlighted tile's gradient is fixed too; the other tiles
        // take both fill and ink from the palette.
        QColor ink = highlighted ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        // The drawn size decides whether icon, size and title appear; the main mark does not
        // depend on it.
        auto content = TileContent::of(r.width(), r.height());
        // The stack: main mark, icon, size, title, centred with 4 points between them.
        QFont captionFont = font();
        captionFont.setPixelSize(10);
        QFont sizeFont = font();
        sizeFont.setPixelSize(13);
        sizeFont.setBold(true);
        // Each part states its height now and is drawn later, because the top of the stack is
        // known only once all heights are summed.
        struct Part {
            double height;
            std::function<void(double top)> draw;
        };
        std::vector<Part> parts;
        if (tile.main) {
            double w = mainMarkWidth(r.width());
            // w is captured by value since it ends with this block. The references stay valid
            // because the parts are drawn within the same pass of the loop.
            parts.push_back({3, [&, w](double top) {
                                 QColor mark = highlighted ? QColor(Qt::white) : dot;
                                 if (!highlighted) mark.setAlphaF(0.65);
                                 QPainterPath capsule;
                                 capsule.addRoundedRect(QRectF(r.center().x() - w / 2, top, w, 3), 1.5, 1.5);
                                 p.fillPath(capsule, mark);
                             }});
        }
        if (content.icon)
            parts.push_back({16, [&](double top) {
                                 paintSymbol(p, tile.icon, QRectF(r.left(), top, r.width(), 16), ink);
                             }});
        if (content.size)
            parts.push_back({16, [&](double top) {
                                 p.setFont(sizeFont);
                                 p.setPen(ink);
                                 // The text gives the size of the display's own frame, rounded to
                                 // whole numbers, not the size of the tile as drawn.
                                 QString text = QString::fromStdString(
                                     isolateMetrics(Rung{std::int64_t(std::lround(tile.frame.width())),
                                                         std::int64_t(std::lround(tile.frame.height()))}
                                                        .label()));
                                 p.drawText(QRectF(r.left(), top, r.width(), 16), Qt::AlignCenter, text);
                             }});
        if (content.title)
            parts.push_back({13, [&](double top) {
                                 p.setFont(captionFont);
                                 p.setPen(ink);
                                 QRectF box(r.left() + 4, top, r.width() - 8, 13);
                                 QString text = QFontMetrics(captionFont)
                                                    .elidedText(QString::fromStdString(tile.title),
                                                                Qt::ElideRight, int(box.width()));
                                 p.drawText(box, Qt::AlignCenter, text);
                             }});
        double total = 0;
        for (const auto& part : parts)
            total += part.height;
        // There is one gap fewer than there are parts. All four parts make 3 + 16 + 16 + 13 = 48,
        // plus three gaps of 4, so 60.
        if (!parts.empty()) total += 4 * double(parts.size() - 1);
        p.save();
        // Intersecting keeps the outer frame's clip in force; the restore after the loop drops the
        // tile's clip before the next tile is painted.
        p.setClipPath(shape, Qt::IntersectClip);
        // With a total of 60 in a tile centred at y = 50, the four parts start at 20, 27, 47 and
        // 67.
        double top = r.center().y() - total / 2;
        for (const auto& part : parts) {
            part.draw(top);
            top += part.height + 4;
        }
        p.restore();
    }
}

// Creates the widgets without icons or states; setPanel fills them in and must run before the
// buttons have a display to act on.
CompactArrangementControls::CompactArrangementControls(DisplaySelection& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("compactArrangement");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    referenceLabel_ = plainLabel({}, this);
    referenceLabel_->setObjectName("relativePosition");
    column->addWidget(referenceLabel_);
    referencePicker_ = new QComboBox(this);
    referencePicker_->setObjectName("referencePicker");
    column->addWidget(referencePicker_);
    // This signal comes from the user's choice, not from the refill in setPanel. The index refers
    // to panel_.references, from which the picker was filled in the same order.
    QObject::connect(referencePicker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || std::size_t(index) >= panel_.references.size()) return;
        // Changes one entry in a copy of the whole map, so the references chosen for other
        // displays are kept.
        auto references = model_.references();
        references[panel_.display.uuid] = panel_.references[std::size_t(index)].key;
        model_.setReferences(references);
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    // setPanel matches these buttons with placement.sides by position, so both must list the sides
    // in the same order.
    for (auto side : DisplaySide::allCases()) {
        auto* button = new QToolButton(this);
        PressFeedback::install(button, 0.975);
        RowHighlight::install(button);
        button->setObjectName(QString("place-") +
                              QString::fromUtf8(side.rawValue().data(), qsizetype(side.rawValue().size())));
        button->setCheckable(true);
        QObject::connect(button, &QToolButton::clicked, this, [this, side] {
            auto placement = CompactPlacement::of(panel_.frame, reference_.frame);
            // Copied because sending can bring a refresh whose setPanel overwrites panel_ and
            // reference_ while this handler is still running.
            PhysicalDisplay display = panel_.display;
            std::string key = reference_.key;
            for (const auto& b : placement.sides)
                if (b.side == side)
                    model_.send(display, DisplayAction{DisplayAction::Place{side, key, b.offset}});
        });
        row->addWidget(button);
        sides_.push_back(button);
    }
    row->addStretch(1);
    fine_ = plainLabel({}, this);
    row->addWidget(fine_);
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(this);
        PressFeedback::install(button, 0.975);
        RowHighlight::install(button);
        button->setObjectName(QString("nudge-%1").arg(i));
        QObject::connect(button, &QToolButton::clicked, this, [this, i] {
            auto placement = CompactPlacement::of(panel_.frame, reference_.frame);
            // A nudge keeps the current side and changes only the offset along it; without an
            // offset nothing is sent.
            const auto& nudge = placement.nudges[std::size_t(i)];
            if (!nudge.offset) return;
            PhysicalDisplay display = panel_.display;
            model_.send(display, DisplayAction{
                                     DisplayAction::Place{placement.current, reference_.key, *nudge.offset}});
        });
        row->addWidget(button);
        nudges_.push_back(button);
    }
    column->addLayout(row);
}

void CompactArrangementControls::setPanel(const DisplayWindow::Panel& panel,
                                          const DisplayWindow::Reference& reference) {
    panel_ = panel;
    reference_ = reference;
    // With fewer than two references there is nothing to choose, so the plain label takes the
    // picker's place.
    bool picker = panel.references.size() >= 2;
    referenceLabel_->setVisible(!picker);
    referencePicker_->setVisible(picker);
    static_cast<QLabel*>(referenceLabel_)
        ->setText(QString::fromStdString(L("相对位置") + ": " + model_.referenceName(reference)));
    if (picker) {
        // Clearing and refilling would otherwise emit index changes that no user made.
        referencePicker_->blockSignals(true);
        referencePicker_->clear();
        // If the reference's key is not in the list, the first entry is shown as current.
        int current = 0;
        for (std::size_t i = 0; i < panel.references.size(); ++i) {
            referencePicker_->addItem(QString::fromStdString(model_.referenceName(panel.references[i])),
                                      QString::fromStdString(panel.references[i].key));
            if (panel.references[i].key == reference.key) current = int(i);
        }
        referencePicker_->setCurrentIndex(current);
        referencePicker_->setToolTip(plainToolTip(L("参照显示器")));
        referencePicker_->blockSignals(false);
    }

    // A disconnected panel, or one marked pending, leaves all side and nudge buttons disabled.
    bool enabled = panel.connected && !panel.pending;
    auto placement = CompactPlacement::of(panel.frame, reference.frame);
    for (std::size_t i = 0; i < sides_.size(); ++i) {
        const auto& side = placement.sides[i];
        sides_[i]->setIcon(
            symbolIcon(arrow(side.side), side.current ? QPalette::Highlight : QPalette::ButtonText));
        // A click toggles a checkable button by itself, so the mark is set again from the side
        // computed out of the frames.
        sides_[i]->setChecked(side.current);
        QString help = QString::fromStdString(L("放到%@", sideName(side.side)));
        sides_[i]->setToolTip(plainToolTip(help));
        sides_[i]->setAccessibleName(help);
        sides_[i]->setEnabled(enabled);
    }
    fine_->setText(QString::fromStdString(L("微调")));
    for (std::size_t i = 0; i < nudges_.size(); ++i) {
        const auto& nudge = placement.nudges[i];
        nudges_[i]->setIcon(symbolIcon(chevron(nudge.along), QPalette::ButtonText));
        QString help = QString::fromStdString(L("向%@微调", sideName(nudge.along)));
        nudges_[i]->setToolTip(plainToolTip(help));
        nudges_[i]->setAccessibleName(help);
        nudges_[i]->setEnabled(enabled && nudge.offset.has_value());
    }
}

} // namespace veluna
