/*
 * Lays out the sidebar column once, with its labels still blank, and lets refresh() fill in texts,
 * marks and visibility from the model. Clicks change nothing here directly: they go to the model
 * as a page, a display, the palette or an action, and the marks move with the next refresh(). The
 * page rows are made once, while the display rows are remade when the list of uuids differs from
 * rowIDs_. rows_, labels_, rowIDs_ and the model's panels and rows are matched by index, so they
 * must keep the same length and order.
 */
#include "app/ui/console/ConsoleSidebar.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/console/DashboardFacts.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "app/ui/console/WorkspaceMenu.h"
#include "app/ui/updates/CheckUpdatesButton.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

// A clickable sidebar row: the selection mark behind the current one, a faint highlight on hover.
// It takes the column's width and no more (a button's own policy would let a long title push the
// whole column past the sidebar's edge, and the mark's corners with it).
class SidebarRow : public QAbstractButton {
public:
    explicit SidebarRow(QWidget* parent) : QAbstractButton(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        RowHighlight::install(this);
        PressFeedback::install(this, 0.975);
        // Has Qt repaint the row when the mouse enters or leaves, which the hover highlight in
        // paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }
    void setCurrent(bool current) {
        // refresh() calls this for each row every time; the test saves a repaint where nothing
        // changed.
        if (current_ == current) return;
        current_ = current;
        update();
    }
    bool current() const { return current_; }
    // The button has no text or icon of its own to measure, so its layout gives the size; the
    // fixed size serves until a layout is set.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(160, 34); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel off the top and one and a half off the bottom: a row 34 high gets a shape
        // from 0.5 to 32.5, 32 tall.
        QRectF r = QRectF(rect()).adjusted(0, 0.5, 0, -1.5);
        // The current row's mark wins over the hover highlight, so the two are not drawn on top of
        // each other.
        if (current_) {
            paintCard(p, r, palette(), {10, QPalette::Base, 0.9, std::nullopt, 0, 20.0 / 255});
        } else if (underMouse()) {
            QPainterPath hover;
            hover.addRoundedRect(r, 8, 8);
            // A thin layer of the text colour, so it darkens a light theme and lightens a dark
            // one.
            QColor fill = palette().color(QPalette::WindowText);
            fill.setAlphaF(0.05f);
            p.fillPath(hover, fill);
        }
    }

private:
    bool current_ = false;
};

namespace {
// A symbol drawn in a square. The colour is looked up at paint time when none is set, so an
// uncoloured glyph follows a change of palette.
class Glyph : public QWidget {
public:
    Glyph(std::string symbol, int size, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
        // The square is four pixels larger than the size asked for, and the symbol gets all of it:
        // 15 gives 19 by 19.
        setFixedSize(size + 4, size + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(std::optional<QColor> color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintSymbol(p, symbol_, QRectF(rect()), color_.value_or(palette().color(QPalette::PlaceholderText)));
    }

private:
    std::string symbol_;
    std::optional<QColor> color_;
};

// A small grey heading. It starts blank because refresh() sets the text, which lets it follow a
// change of language. A 13 point font becomes 11.05 here.
QLabel* sectionTitle(QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    label->setContentsMargins(10, 0, 10, 0);
    return label;
}

// A flat square button, 26 by 26. Its icon, tooltip and accessible name come from refresh(), so a
// new one is blank until then.
QPushButton* iconButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    PressFeedback::install(button, 0.975);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(26, 26);
    return button;
}

// Lets clicks and hover pass through the labels and glyphs to the button they sit on. It covers
// the children present at the time, at any depth, so call it after the last one is added.
void transparentChildren(QWidget* row) {
    for (auto* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

// Parts are added from top to bottom. The lists in the middle take the stretch and scroll, while
// the rendering facts, the updates button and the footer keep their place below.
ConsoleSidebar::ConsoleSidebar(DisplaySelection& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("sidebar");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 12, 10);
    header->addWidget(new ProductMark(false, this), 1);
    language_ = new LanguageMenu(this);
    header->addWidget(language_);
    column->addLayout(header);

    quick_ = new QPushButton(this);
    PressFeedback::install(quick_, 0.975);
    quick_->setObjectName("quickActions");
    quick_->setFixedHeight(32);
    quick_->setStyleSheet("QPushButton { text-align: left; border: 1px solid rgba(128,128,128,0.45); "
                          "border-radius: 9px; background: rgba(128,128,128,0.06); }");
    // The button's face is this row of glyph, title and key hint instead of its own text, hence
    // the fixed height and the transparent children.
    auto* quickRow = new QHBoxLayout(quick_);
    quickRow->setContentsMargins(10, 0, 10, 0);
    quickRow->setSpacing(6);
    quickRow->addWidget(new Glyph("magnifyingglass", 14, quick_));
    quickTitle_ = plainLabel({}, quick_);
    quickTitle_->setForegroundRole(QPalette::PlaceholderText);
    quickRow->addWidget(quickTitle_, 1);
    // Written the platform's way: Qt takes Ctrl as the Command key on macOS and shows its sign
    // there. This is a label and sets up no shortcut.
    auto* hint = plainLabel(QKeySequence("Ctrl+K").toString(QKeySequence::NativeText).toStdString(), quick_);
    hint->setForegroundRole(QPalette::PlaceholderText);
    QFont hf = hint->font();
    hf.setPointSizeF(hf.pointSizeF() * 0.85);
    hf.setWeight(QFont::Medium);
    hint->setFont(hf);
    quickRow->addWidget(hint);
    transparentChildren(quick_);
    QObject::connect(quick_, &QPushButton::clicked, this, [this] { model_.setPalette(true); });
    auto* quickHolder = new QHBoxLayout;
    quickHolder->setContentsMargins(10, 0, 10, 10);
    quickHolder->addWidget(quick_);
    column->addLayout(quickHolder);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("sidebarLists");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* lists = new QWidget(scroll);
    lists->setAutoFillBackground(false);
    auto* listColumn = new QVBoxLayout(lists);
    listColumn->setContentsMargins(10, 4, 10, 4);
    listColumn->setSpacing(5);
    workspace_ = sectionTitle(lists);
    listColumn->addWidget(workspace_);
    // The index doubles as the ConsolePage value and as the place in pages_. sidebarPages() must
    // list the pages in that same order, with no more than these five, or refresh() would put
    // titles on the wrong rows or run past the end.
    for (int i = 0; i < 5; ++i) {
        auto page = ConsolePage(i);
        auto* row = new SidebarRow(lists);
        row->setObjectName(QString("page%1").arg(i));
        row->setFixedHeight(34);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(11, 0, 11, 0);
        layout->setSpacing(10);
        auto* glyph = new Glyph(std::string(symbol(page)), 15, row);
        glyph->setObjectName("glyph");
        layout->addWidget(glyph);
        auto* title = plainLabel({}, row);
        title->setObjectName("title");
        title->setWordWrap(true);  // up to two lines in the row's height
        title->setMinimumWidth(1); // a word longer than the room is cut, not the row
        QFont tf = title->font();
        tf.setPixelSize(13);
        title->setFont(tf);
        layout->addWidget(title, 1);
        auto* key = plainLabel({}, row);
        // refresh() finds the row's parts by these object names, so they have to match on both
        // sides.
        key->setObjectName("hint");
        QFont kf = key->font();
        kf.setPixelSize(11);
        kf.setWeight(QFont::Medium);
        key->setFont(kf);
        key->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(key);
        transparentChildren(row);
        QObject::connect(row, &QAbstractButton::clicked, this, [this, page] { model_.setPage(page); });
        listColumn->addWidget(row);
        pages_.push_back(row);
    }
    auto* gap = new QVBoxLayout;
    gap->setContentsMargins(10, 10, 10, 10);
    gap->addWidget(divider(lists));
    listColumn->addLayout(gap);
    displays_ = sectionTitle(lists);
    listColumn->addWidget(displays_);
    // Empty for now; refresh() puts the display rows in here, which keeps them between their
    // heading and the stretch.
    displayRows_ = new QVBoxLayout;
    displayRows_->setSpacing(5);
    listColumn->addLayout(displayRows_);
    listColumn->addStretch(1);
    scroll->setWidget(lists);
    column->addWidget(scroll, 1);

    facts_ = new QWidget(this);
    facts_->setObjectName("renderingFacts");
    auto* factsColumn = new QVBoxLayout(facts_);
    factsColumn->setContentsMargins(20, 8, 20, 8);
    factsColumn->setSpacing(5);
    factsTitle_ = sectionTitle(facts_);
    // The facts column has its own inset of 20, so the heading's usual 10 would push it out of
    // line with the values.
    factsTitle_->setContentsMargins(0, 0, 0, 0);
    factsColumn->addWidget(factsTitle_);
    auto* factsRow = new QHBoxLayout;
    factsRow->setSpacing(6);
    pixels_ = plainLabel({}, facts_);
    pixels_->setObjectName("pixels");
    // The pixel figures read from left to right, also when the interface runs from right to left.
    pixels_->setLayoutDirection(Qt::LeftToRight);
    pixels_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont pf = pixels_->font();
    pf.setPixelSize(13);
    pf.setWeight(QFont::Medium);
    pixels_->setFont(pf);
    factsRow->addWidget(pixels_);
    scale_ = plainLabel({}, facts_);
    scale_->setObjectName("renderScale");
    scale_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scale_->setForegroundRole(QPalette::PlaceholderText);
    scale_->setContentsMargins(5, 2, 5, 2);
    scale_->setStyleSheet("QLabel { background: rgba(128,128,128,0.13); border-radius: 5px; }");
    factsRow->addWidget(scale_);
    factsRow->addStretch(1);
    factsColumn->addLayout(factsRow);
    profile_ = plainLabel({}, facts_);
    profile_->setObjectName("profile");
    profile_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    profile_->setForegroundRole(QPalette::PlaceholderText);
    // At the leading edge whatever the direction of the profile's own name (see DisplayHeader).
    factsColumn->addWidget(profile_, 0, Qt::AlignLeading);
    column->addWidget(facts_);

    updates_ = new CheckUpdatesButton(model_.updates(), this);
    PressFeedback::install(updates_, 0.975);
    auto* updatesRow = new QHBoxLayout;
    updatesRow->setContentsMargins(0, 2, 0, 4);
    updatesRow->addWidget(updates_);
    column->addLayout(updatesRow);

    auto* footerLine = new QVBoxLayout;
    footerLine->setContentsMargins(12, 0, 12, 0);
    footerLine->addWidget(divider(this));
    column->addLayout(footerLine);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 9, 16, 9);
    footer->setSpacing(7);
    tools_ = new WorkspaceMenu(model_, false, this);
    footer->addWidget(tools_);
    footer->addStretch(1);
    menuStyle_ = iconButton("menuBarStyle", this);
    QObject::connect(menuStyle_, &QPushButton::clicked, this, [this] { model_.openMenuEditor(); });
    footer->addWidget(menuStyle_);
    refresh_ = iconButton("refreshDisplays", this);
    QObject::connect(refresh_, &QPushButton::clicked, this,
                     [this] { model_.send(WorkspaceAction{WorkspaceAction::Refresh{}}); });
    footer->addWidget(refresh_);
    column->addLayout(footer);

    // Fills the blank labels and makes the first display rows.
    refresh();
}

// Sets all texts again each time, so a change of language needs no new widgets. Safe to repeat:
// the rows stay in place while the displays are the same.
void ConsoleSidebar::refresh() {
    language_->refresh();
    quickTitle_->setText(QString::fromStdString(L("快速操作")));
    quick_->setAccessibleName(quickTitle_->text());
    // The palette cannot be opened from here while a mode change waits for its answer; the menu
    // bar style button below follows the same rule.
    quick_->setEnabled(!model_.confirmation());
    workspace_->setText(QString::fromStdString(L("工作区")));
    displays_->setText(QString::fromStdString(L("显示器")));

    auto pages = sidebarPages(model_);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto* row = pages_[i];
        row->setCurrent(pages[i].current);
        row->setAccessibleName(QString::fromStdString(pages[i].title));
        auto* title = row->findChild<QLabel*>("title");
        title->setText(QString::fromStdString(pages[i].title));
        QFont f = title->font();
        f.setWeight(pages[i].current ? QFont::DemiBold : QFont::Normal);
        title->setFont(f);
        row->findChild<QLabel*>("hint")->setText(QString::fromStdString(pages[i].hint));
        // Glyph has no Q_OBJECT, so it cannot be searched for by type. The cast relies on the name
        // "glyph" belonging to a Glyph in each page row. No colour means the grey placeholder
        // colour.
        static_cast<Glyph*>(row->findChild<QWidget*>("glyph"))
            ->setColor(pages[i].current ? std::optional<QColor>(kAccent) : std::nullopt);
    }

    // Rows are rebuilt only when the set of displays changed, so that hover and scrolling hold.
    const auto panels = model_.panels();
    // Both lists describe the same displays: row i is built from panels[i] and named by ids[i].
    auto rows = sidebarDisplays(model_);
    std::vector<std::string> ids;
    for (const auto& row : rows)
        ids.push_back(row.uuid);
    // Order counts as well: the same two displays in swapped places also get new rows.
    if (ids != rowIDs_) {
        for (auto* row : rows_)
            delete row;
        rows_.clear();
        // The labels were children of the deleted rows and went with them.
        labels_.clear();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            auto* row = new SidebarRow(this);
            row->setObjectName(QString::fromStdString("display-" + ids[i]));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(8, 0, 8, 0);
            auto* label = new DisplayListLabel(panels[i], row);
            layout->addWidget(label, 1);
            auto* check = new Glyph("checkmark", 12, row);
            check->setObjectName("checkmark");
            check->setColor(kAccent);
            layout->addWidget(check);
            transparentChildren(row);
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            // Holds the uuid and not the index, so the click names its display whatever its place
            // in the list.
            QObject::connect(row, &QAbstractButton::clicked, this,
                             [this, uuid = ids[i]] { chooseDisplay(model_, uuid); });
            QObject::connect(row, &QWidget::customContextMenuRequested, this,
                             [this, row, uuid = ids[i]](QPoint at) {
                                 // Looked up again when the menu is asked for; a display that has
                                 // gone gets no menu.
                                 if (const auto* panel = model_.panel(uuid)) {
                                     // popup() returns at once, so the menu lives on the heap and
                                     // deletes itself on closing. Its parent is the sidebar, so
                                     // removing the row does not take an open menu with it.
                                     auto* menu = new QMenu(this);
                                     menu->setAttribute(Qt::WA_DeleteOnClose);
                                     LanguageEnvironment::current().apply(menu);
                                     identityActions(menu, model_, *panel);
                                     menu->popup(row->mapToGlobal(at));
                                 }
                             });
            displayRows_->addWidget(row);
            rows_.push_back(row);
            labels_.push_back(label);
        }
        rowIDs_ = ids;
    }
    // Runs for kept and new rows alike, so a changed name or state shows without a rebuild.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        labels_[i]->setPanel(panels[i]);
        // On the scenes page no display row is marked, since that page is not about one display;
        // the checkmark has a flag of its own.
        rows_[i]->setCurrent(rows[i].selected && model_.page() != ConsolePage::scenes);
        rows_[i]->setToolTip(plainToolTip(rows[i].title));
        rows_[i]->setAccessibleName(QString::fromStdString(rows[i].title));
        rows_[i]->findChild<QWidget*>("checkmark")->setVisible(rows[i].checkmark);
    }

    auto facts = renderingFacts(model_);
    facts_->setVisible(facts.has_value());
    if (facts) {
        factsTitle_->setText(QString::fromStdString(L("渲染像素")));
        pixels_->setText(isolatedLTR(facts->pixels));
        scale_->setText(isolatedLTR(facts->scale));
        // A display may have facts but no profile; then this line goes and the pixels and scale
        // stay.
        profile_->setVisible(facts->profile.has_value());
        if (facts->profile) {
            profile_->setText(QString::fromStdString(*facts->profile));
            profile_->setToolTip(plainToolTip(*facts->profile));
        }
    }

    updates_->setUpdates(model_.updates());
    tools_->refresh();
    menuStyle_->setIcon(symbolIcon("menubar.rectangle", QPalette::WindowText, 16));
    menuStyle_->setToolTip(plainToolTip(L("菜单栏外观")));
    menuStyle_->setAccessibleName(QString::fromStdString(L("菜单栏外观")));
    menuStyle_->setEnabled(!model_.confirmation());
    refresh_->setIcon(symbolIcon("arrow.clockwise", QPalette::WindowText, 16));
    refresh_->setToolTip(plainToolTip(L("刷新显示器")));
    refresh_->setAccessibleName(QString::fromStdString(L("刷新显示器")));
}

void ConsoleSidebar::paintEvent(QPaintEvent*) {
    // The sidebar's material: a shade between the window and its controls.
    QPainter p(this);
    QColor fill = palette().color(QPalette::Window);
    // Shifts the window colour slightly, up in a dark theme and down in a light one. A grey of 30
    // becomes about 33, a grey of 240 about 233.
    fill = palette().color(QPalette::Window).lightness() < 128 ? fill.lighter(112) : fill.darker(103);
    p.fillRect(rect(), fill);
}

} // namespace veluna
