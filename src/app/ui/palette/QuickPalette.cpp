/*
 * Runs a searchable command list and the dimmed layer that carries it. Typing goes through
 * setQuery() to rematch(), which filters the items, rebuilds the rows if the matches differ and
 * ends in refreshRows(); reload() takes the same path with a freshly fetched catalogue. The arrow
 * keys move index_, and Return runs the match it points at, while a click runs the row's own item.
 * The layer follows the model's palette flag: a request to close just clears that flag, and
 * follow() then hides the layer.
 */
#include "app/ui/palette/QuickPalette.h"

#include <cmath>

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/console/DisplaySelection.h"
#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
QWidget* glyph(const char* symbol, int size, QWidget* parent) {
    return new SymbolLabel(symbol, QPalette::PlaceholderText, size, parent);
}

} // namespace

CommandField::CommandField(QWidget* parent) : QLineEdit(parent) {
    setObjectName("commandField");
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet("QLineEdit { background: transparent; }");
    QFont f = font();
    f.setPixelSize(17);
    setFont(f);
    setFixedHeight(25);
    setPlaceholderText(QString::fromStdString(L("搜索操作、显示器或分辨率")));
    setAccessibleName(QString::fromStdString(L("搜索快速操作")));
}

void CommandField::inputMethodEvent(QInputMethodEvent* event) {
    // Non-empty preedit text means that an input method is composing. The flag is set before the
    // base class handles the event, so it is current for whatever that sets off.
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

void CommandField::keyPressEvent(QKeyEvent* event) {
    // During composition the arrows, Return and Escape belong to the input method and must not
    // move, run or close anything. Otherwise these keys stop here, even with no callback set, and
    // the rest go on to the line edit.
    if (!composing_) {
        switch (event->key()) {
        case Qt::Key_Up:
            if (move) move(-1);
            return;
        case Qt::Key_Down:
            if (move) move(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (submit) submit();
            return;
        case Qt::Key_Escape:
            if (close) close();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// One command: a click runs it; the pointer over it only shows the hover fill.
class PaletteRow : public QAbstractButton {
public:
    PaletteRow(QuickPalette* owner, QWidget* parent) : QAbstractButton(parent), owner_(owner) {
        setFixedHeight(40);
        PressFeedback::install(this, 0.99);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(12);
        icon_ = new SymbolLabel({}, QPalette::Highlight, 18, this);
        icon_->setFixedWidth(22);
        title_ = plainLabel({}, this);
        title_->setObjectName("rowTitle");
        detail_ = plainLabel({}, this);
        detail_->setObjectName("rowDetail");
        detail_->setForegroundRole(QPalette::PlaceholderText);
        ret_ = new SymbolLabel({}, QPalette::PlaceholderText, 16, this);
        row->addWidget(icon_);
        row->addWidget(title_, 1);
        row->addWidget(detail_);
        row->addWidget(ret_);
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            // The item is copied: running it may rebuild the rows.
            auto perform = item_.perform;
            if (perform) perform();
        });
    }

    // Re-fills an existing row, both for new content and when the selection moves. The item's id
    // also becomes part of the object name and is what the hover is matched on.
    void setItem(const QuickItem& item, bool selected) {
        item_ = item;
        selected_ = selected;
        setObjectName(QString::fromStdString("row-" + item.id));
        icon_->setSymbol(item.icon);
        QString title = QString::fromStdString(isolateMetrics(item.title));
        // Titles wider than 330 pixels lose their middle, so the beginning and the end stay
        // readable. The accessible name below keeps the full title.
        title_->setText(QFontMetrics(title_->font()).elidedText(title, Qt::ElideMiddle, 330));
        detail_->setText(QString::fromStdString(item.detail));
        // Its place is kept when it is not shown.
        ret_->setSymbol(selected ? "return" : "");
        setAccessibleName(QString::fromStdString(item.title));
        update();
    }
    const std::string& id() const { return item_.id; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        // The hover is kept in the palette by item id, not in the row, so a rebuilt row for the
        // same item still shows it before any new enter event.
        if (owner_->hovered_ == item_.id) {
            QColor hover = palette().color(QPalette::WindowText);
            hover.setAlphaF(0.05);
            p.fillPath(shape, hover);
        }
        // Drawn over the hover fill, so the selected row under the pointer shows both.
        if (selected_) {
            QColor fill = palette().color(QPalette::Highlight);
            fill.setAlphaF(0.13);
            p.fillPath(shape, fill);
        }
    }
    void enterEvent(QEnterEvent*) override {
        owner_->hovered_ = item_.id;
        update();
    }
    void leaveEvent(QEvent*) override {
        // Cleared only while it still names this row's item, so that leaving this row cannot wipe
        // the hover of another.
        if (owner_->hovered_ == item_.id) owner_->hovered_.reset();
        update();
    }

private:
    QuickPalette* owner_;
    QuickItem item_;
    bool selected_ = false;
    SymbolLabel* icon_;
    QLabel* title_;
    QLabel* detail_;
    SymbolLabel* ret_;
};

QuickPalette::QuickPalette(Catalogue items, std::function<void()> close, QWidget* parent)
    : QWidget(parent), catalogue_(std::move(items)), close_(std::move(close)) {
    setObjectName("quickPalette");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(17, 17, 17, 17);
    header->setSpacing(12);
    header->addWidget(glyph("magnifyingglass", 22, this));
    field_ = new CommandField(this);
    header->addWidget(field_, 1);
    esc_ = new QToolButton(this);
    esc_->setObjectName("closePalette");
    esc_->setText("esc");
    esc_->setAccessibleName(QString::fromStdString(L("关闭快速操作")));
    header->addWidget(esc_);
    column->addLayout(header);
    column->addWidget(divider(this));

    list_ = new QStackedWidget(this);
    // A fixed height keeps the card the same size for any number of matches. It holds exactly
    // seven rows: 7 * 40, plus 6 gaps of 2, plus margins of 8 above and below, makes 308.
    list_->setFixedHeight(308);
    scroll_ = new QScrollArea(list_);
    scroll_->setObjectName("paletteList");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(8, 8, 8, 8);
    rowsLayout_->setSpacing(2);
    // The stretch stays last and pushes a short list to the top; rematch() inserts its rows ahead
    // of it.
    rowsLayout_->addStretch(1);
    scroll_->setWidget(rowsHost_);
    list_->addWidget(scroll_);
    auto* empty = new QWidget(list_);
    empty->setObjectName("paletteEmpty");
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(glyph("magnifyingglass", 32, empty), 0, Qt::AlignCenter);
    emptyTitle_ = plainLabel({}, empty);
    emptyTitle_->setObjectName("emptyTitle");
    emptyTitle_->setAlignment(Qt::AlignCenter);
    QFont ef = emptyTitle_->font();
    ef.setBold(true);
    ef.setPixelSize(17);
    emptyTitle_->setFont(ef);
    emptyDetail_ = plainLabel({}, empty);
    emptyDetail_->setObjectName("emptyDetail");
    emptyDetail_->setAlignment(Qt::AlignCenter);
    emptyDetail_->setForegroundRole(QPalette::PlaceholderText);
    emptyColumn->addWidget(emptyTitle_);
    emptyColumn->addWidget(emptyDetail_);
    emptyColumn->addStretch(1);
    // The order of the pages matters: refreshRows() picks page 0 for the list and page 1 for this
    // empty notice by number.
    list_->addWidget(empty);
    column->addWidget(list_);
    column->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(18, 11, 18, 11);
    footer->setSpacing(12);
    count_ = plainLabel({}, this);
    count_->setObjectName("paletteCount");
    selectHint_ = plainLabel({}, this);
    runHint_ = plainLabel({}, this);
    for (auto* label : {count_, selectHint_, runHint_})
        label->setForegroundRole(QPalette::PlaceholderText);
    footer->addWidget(count_);
    footer->addStretch(1);
    footer->addWidget(glyph("arrow.up.arrow.down", 14, this));
    footer->addWidget(selectHint_);
    footer->addWidget(glyph("return", 14, this));
    footer->addWidget(runHint_);
    column->addLayout(footer);

    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });
    // With no matches the step has no effect, since select() returns at once.
    field_->move = [this](int step) { select(steppedIndex(index_, step, int(matches_.size()))); };
    field_->submit = [this] { run(); };
    field_->close = [this] {
        if (close_) close_();
    };
    QObject::connect(esc_, &QToolButton::clicked, this, [this] {
        if (close_) close_();
    });
    // Comes last because it fills the labels, the list and the field, which must all exist by
    // then.
    reset();
}

void QuickPalette::reset() {
    // Clearing the field would otherwise run setQuery() and match against the old items. With the
    // signal held back, query_ has to be cleared by hand.
    field_->blockSignals(true);
    field_->clear();
    field_->blockSignals(false);
    query_.clear();
    index_ = 0;
    hovered_.reset();
    // Forgetting the old matches makes a non-empty new list count as changed, so reopening
    // rebuilds the rows and scrolls to the top even if the commands are the same.
    matches_.clear();
    reload();
}

void QuickPalette::reload() {
    // A missing catalogue function counts as an empty list. The query is left as it is, so a
    // reload while the palette is open keeps what was typed.
    items_ = catalogue_ ? catalogue_() : std::vector<QuickItem>{};
    rematch();
}

void QuickPalette::setQuery(const QString& query) {
    query_ = query.toStdString();
    // Needed besides the reset in rematch(), which happens only when the matches differ: a longer
    // query that leaves the same matches also goes back to the first row.
    index_ = 0;
    rematch();
}

void QuickPalette::rematch() {
    auto found = paletteMatches(items_, query_);
    // The ids are compared in order. If they are equal the row widgets stay, and with them the
    // selection and the scroll position, so a publish does not disturb someone choosing a command.
    bool same = found.size() == matches_.size();
    for (std::size_t i = 0; same && i < found.size(); ++i)
        same = found[i].id == matches_[i].id;
    // Replaced even when the ids agree, because titles, details and actions may have changed under
    // the same id.
    matches_ = std::move(found);
    if (!same) {
        // A new set of matches starts at its first row, scrolled to the top.
        index_ = 0;
        // Deletion waits for the event loop, since the command that caused this rebuild may have
        // been started by a click on one of these rows.
        for (auto* row : rows_)
            row->deleteLater();
        rows_.clear();
        for (std::size_t i = 0; i < matches_.size(); ++i) {
            auto* row = new PaletteRow(this, rowsHost_);
            // Inserted by index, which puts the new rows ahead of the stretch and of any old rows
            // still waiting to be deleted. rows_[i] then shows matches_[i].
            rowsLayout_->insertWidget(int(i), row);
            rows_.push_back(row);
        }
        scroll_->verticalScrollBar()->setValue(0);
    }
    refreshRows();
}

void QuickPalette::refreshRows() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setItem(matches_[i], int(i) == index_);
    list_->setCurrentIndex(matches_.empty() ? 1 : 0);
    // Re-read with every reload (each publish), so that a language change shows at once.
    count_->setText(QString::fromStdString(L("%@ 项操作", std::to_string(matches_.size()))));
    emptyTitle_->setText(QString::fromStdString(L("没有匹配的操作")));
    emptyDetail_->setText(QString::fromStdString(L("试试输入亮度、场景名称或分辨率。")));
    selectHint_->setText(QString::fromStdString(L("选择")));
    runHint_->setText(QString::fromStdString(L("执行")));
    field_->setPlaceholderText(QString::fromStdString(L("搜索操作、显示器或分辨率")));
    field_->setAccessibleName(QString::fromStdString(L("搜索快速操作")));
    esc_->setAccessibleName(QString::fromStdString(L("关闭快速操作")));
}

void QuickPalette::select(int index) {
    if (matches_.empty()) return;
    index_ = index;
    // Both the row that loses the selection and the one that gains it need refreshing, so all are
    // re-filled.
    refreshRows();
    if (index_ >= 0 && std::size_t(index_) < rows_.size())
        scroll_->ensureWidgetVisible(rows_[std::size_t(index_)], 0, 0);
}

void QuickPalette::run() {
    // With no matches index_ is 0 and so is the size, and Return does nothing.
    if (index_ < 0 || std::size_t(index_) >= matches_.size()) return;
    // Copied before the call, because the action may change the model, and the reload that follows
    // would replace matches_ while it runs.
    auto perform = matches_[std::size_t(index_)].perform;
    if (perform) perform();
}

QWidget* QuickPalette::row(const std::string& id) const {
    for (auto* row : rows_)
        if (row->id() == id) return row;
    // An id that is not among the current matches gives null, so callers must check.
    return nullptr;
}

void QuickPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QRectF(rect()), palette(), CardStyle::floating(20, 1, QPalette::Mid, 0.6));
}

PaletteOverlay::PaletteOverlay(DisplaySelection& model, QuickPalette::Catalogue items, QWidget* window)
    : QWidget(window), model_(model) {
    setObjectName("paletteOverlay");
    palette_ = new QuickPalette(
        std::move(items), [this] { model_.setPalette(false); }, this);
    // The layer is not in the window's layout, so it watches the window's events to learn of a
    // resize.
    window->installEventFilter(this);
    hide();
    // The open palette's entries are made from the whole model.
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        // follow() comes first because opening already loads the items through reset(). A change
        // of the palette flag alone therefore needs no second load, while any other change reloads
        // the list if the layer is visible.
        if (fields.contains(DisplaySelection::Field::palette)) follow();
        if (isVisible() && !fields.without({DisplaySelection::Field::palette}).empty()) palette_->reload();
    });
    // The flag may already be set when the layer is created, and no change signal would report
    // that.
    follow();
}

void PaletteOverlay::follow() {
    if (!model_.palette()) {
        hide();
        return;
    }
    // Already open: going on would reset the query and the selection in the middle of use.
    if (isVisible()) return;
    // The contents are loaded before place() measures the card, and the layer is placed before it
    // is shown, so it appears in its final position.
    palette_->reset();
    place();
    show();
    raise();
    // Typing goes straight into the palette once it is on screen.
    QPointer<CommandField> field = palette_->field();
    QTimer::singleShot(0, field, [field] {
        // By the time the timer fires the palette may have been closed again or the field deleted,
        // so both are tested before it takes the focus.
        if (field && field->window() && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
}

void PaletteOverlay::place() {
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    palette_->adjustSize();
    // Centred, but never above the top edge: a card 430 high in a window of 400 would start at -15
    // and is put at 0, which keeps the search field in view.
    palette_->move((width() - palette_->width()) / 2, std::max(0, (height() - palette_->height()) / 2));
}

void PaletteOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(dimming * 255))));
    // The card's soft shadow, 12 points down, fading out over 32: rings of falling strength. (A
    // graphics effect on the card would misplace its scrolling list.)
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF card = QRectF(palette_->geometry()).translated(0, 12);
    constexpr int kRings = 16;
    // Drawn from the largest ring to the smallest. Ring 16 reaches 16 points beyond the card on
    // each side and its alpha rounds to 0; ring 1 reaches 1 point with an alpha of 7. The rings
    // overlap, so their strengths add up towards the card. The corner radius grows with the reach,
    // from 21 to 36, to keep the outlines parallel.
    for (int i = kRings; i >= 1; --i) {
        double spread = 32.0 * i / kRings;
        p.setBrush(
            QColor(0, 0, 0, int(std::lround(0.22 * 255 * 2.0 / kRings * (1.0 - double(i) / (kRings + 1))))));
        p.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), 20 + spread / 2,
                          20 + spread / 2);
    }
}

void PaletteOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses on the card's own background arrive here too; nothing behind the layer gets any.
    event->accept();
    // The position and the card's geometry are both in this layer's coordinates. A press outside
    // the card clears the model's flag, and the layer is hidden in answer to that change.
    if (!palette_->geometry().contains(event->position().toPoint())) model_.setPalette(false);
}

bool PaletteOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A hidden layer ignores the resize, since follow() places it when it opens. The event is only
    // observed here and passed on, so the window still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace veluna
