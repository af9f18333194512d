/*
 * Lays out the console window, a sidebar of displays beside a page host, and keeps it in step with
 * the model. The constructor builds the widgets once; refresh() then fills in their texts, icons
 * and selection from the model, first on construction and again on each assignment the model
 * reports. User input takes the other way: a chosen row or page button only changes the model,
 * whose report brings the refresh. rowIDs_ and rows_ run in parallel with the sidebar's rows and
 * must change together.
 */
#include "app/ui/ConsoleViews.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kSidebarWidth = 240;

std::vector<std::string> uuids(const std::vector<DisplayWindow::Panel>& panels) {
    std::vector<std::string> ids;
    for (const auto& panel : panels)
        ids.push_back(panel.display.uuid);
    return ids;
}

std::string pageTitle(ConsolePage page) {
    return L(rawValue(page));
}
} // namespace

ConsoleContent::ConsoleContent(DisplaySelection& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("console");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* side = new QWidget(this);
    side->setObjectName("sidebar");
    side->setFixedWidth(kSidebarWidth);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(16, 16, 12, 12);
    auto* header = new QHBoxLayout;
    header->addWidget(new ProductMark(false, side), 1);
    language_ = new LanguageMenu(side);
    header->addWidget(language_);
    sideColumn->addLayout(header);
    sidebar_ = new QListWidget(side);
    sidebar_->setObjectName("displays");
    sidebar_->setFrameShape(QFrame::NoFrame);
    sideColumn->addWidget(sidebar_, 1);
    row->addWidget(side);
    // A cleared selection reports -1 and is passed over, and a row that is already selected is not
    // assigned again, which would bring a needless refresh.
    QObject::connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < rowIDs_.size() &&
            model_.selectedID() != rowIDs_[std::size_t(index)])
            model_.setSelectedID(rowIDs_[std::size_t(index)]);
    });

    auto* host = new QWidget(this);
    host->setObjectName("pageHost");
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    displayTitle_ = plainLabel({}, host);
    displayTitle_->setObjectName("displayTitle");
    QFont tf = displayTitle_->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    displayTitle_->setFont(tf);
    column->addWidget(displayTitle_);
    auto* pages = new QHBoxLayout;
    // Page values 0 to 4 are also the button positions; refresh() turns the position back into the
    // page, so order and count must match the enumeration.
    for (int i = 0; i < 5; ++i) {
        auto page = ConsolePage(i);
        auto* button = new QPushButton(host);
        button->setObjectName(QString("page%1").arg(i));
        button->setCheckable(true);
        button->setFlat(true);
        QObject::connect(button, &QPushButton::clicked, this, [this, page] { model_.setPage(page); });
        pages->addWidget(button);
        pageButtons_.push_back(button);
    }
    pages->addStretch(1);
    column->addLayout(pages);
    notice_ = new Notice({}, host);
    column->addWidget(notice_);
    auto* card = new Card(host);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(18, 16, 18, 16);
    pageTitle_ = plainLabel({}, card);
    pageTitle_->setObjectName("pageTitle");
    QFont pf = pageTitle_->font();
    pf.setPixelSize(15);
    pf.setWeight(QFont::DemiBold);
    pageTitle_->setFont(pf);
    cardColumn->addWidget(pageTitle_);
    details_ = plainLabel({}, card);
    details_->setObjectName("details");
    details_->setWordWrap(true);
    cardColumn->addWidget(details_);
    cardColumn->addStretch(1);
    column->addWidget(card, 1);
    row->addWidget(host, 1);

    // Observed last, once every widget that refresh() touches exists; the field is ignored because
    // each refresh covers everything.
    model_.observeAssignments([this](DisplaySelection::Field) { refresh(); });
    refresh();
}

void ConsoleContent::refresh() {
    const auto panels = model_.panels();
    // Rows are rebuilt only when the set of displays changed, so that selection and scrolling hold.
    if (auto ids = uuids(panels); ids != rowIDs_) {
        // rowIDs_ still holds the old list here: with A, B giving way to B alone, a signal for row
        // 0 would select A.
        sidebar_->blockSignals(true);
        sidebar_->clear();
        // The list deletes the row labels with its items, so these pointers must go too.
        rows_.clear();
        for (const auto& panel : panels) {
            auto* item = new QListWidgetItem(sidebar_);
            auto* label = new DisplayListLabel(panel, sidebar_);
            // The list sizes a row by its item, not by the widget set on it.
            item->setSizeHint(label->sizeHint());
            sidebar_->setItemWidget(item, label);
            rows_.push_back(label);
        }
        rowIDs_ = ids;
        sidebar_->blockSignals(false);
    } else {
        // Equal ids mean the same displays in the same order, so rows_[i] belongs to panels[i];
        // with no displays the loop does not run.
        for (std::size_t i = 0; i < panels.size(); ++i)
            rows_[i]->setPanel(panels[i]);
    }
    // Stays -1, which clears the row, when the model's selection is not among the displays.
    int selectedRow = -1;
    for (std::size_t i = 0; i < rowIDs_.size(); ++i)
        if (rowIDs_[i] == model_.selectedID()) selectedRow = int(i);
    // Selecting from code must not return to the model as a user's choice.
    sidebar_->blockSignals(true);
    sidebar_->setCurrentRow(selectedRow);
    sidebar_->blockSignals(false);

    for (std::size_t i = 0; i < pageButtons_.size(); ++i) {
        auto* button = static_cast<QPushButton*>(pageButtons_[i]);
        auto page = ConsolePage(i);
        button->setText(menuText(pageTitle(page)));
        button->setIcon(symbolIcon(symbol(page), palette().color(QPalette::ButtonText), 16));
        button->setChecked(page == model_.page());
    }
    language_->refresh();
    pageTitle_->setText(QString::fromStdString(pageTitle(model_.page())));
    notice_->setVisible(model_.notice().has_value());
    if (model_.notice()) notice_->setText(*model_.notice());
    auto selected = model_.selected();
    // Only the page falls back on the first display; the model's selection and the sidebar stay as
    // they are.
    if (!selected && !panels.empty()) selected = panels.front();
    if (selected) {
        displayTitle_->setText(QString::fromStdString(displayTitle(*selected)));
        std::string details = selected->name + "\n" + displaySubtitle(*selected);
        if (selected->message) details += "\n" + *selected->message;
        details_->setText(QString::fromStdString(details));
    } else {
        displayTitle_->setText("Veluna");
        details_->clear();
    }
}

} // namespace veluna
