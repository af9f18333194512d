#include "app/ui/ConsoleViews.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
std::vector<std::string> uuids(const std::vector<DisplayWindow::Panel>& panels) {
    std::vector<std::string> ids;
    for (const auto& panel : panels)
        ids.push_back(panel.display.uuid);
    return ids;
}
} // namespace

CompactContent::CompactContent(DisplaySelection& model, std::function<void(double)> heightChanged,
                               QWidget* parent)
    : QWidget(parent), model_(model), heightChanged_(std::move(heightChanged)) {
    setObjectName("compact");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto* header = new QHBoxLayout;
    header->addWidget(new ProductMark(true, this), 1);
    language_ = new LanguageMenu(this);
    header->addWidget(language_);
    column->addLayout(header);
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(2);
    column->addLayout(tiles_);
    empty_ = plainLabel("Veluna", this);
    column->addWidget(empty_);
    model_.observeAssignments([this](DisplaySelection::Field field) {
        if (field == DisplaySelection::Field::panels || field == DisplaySelection::Field::selectedID)
            refresh();
    });
    refresh();
}

void CompactContent::refresh() {
    const auto panels = model_.panels();
    if (auto ids = uuids(panels); ids != tileIDs_) {
        for (auto* label : labels_)
            label->deleteLater();
        labels_.clear();
        for (const auto& panel : panels) {
            auto* label = new DisplayListLabel(panel, this);
            tiles_->addWidget(label);
            labels_.push_back(label);
        }
        tileIDs_ = ids;
    } else {
        for (std::size_t i = 0; i < panels.size(); ++i)
            labels_[i]->setPanel(panels[i]);
    }
    empty_->setVisible(panels.empty());
    language_->refresh();
    adjustSize();
}

bool CompactContent::event(QEvent* e) {
    bool handled = QWidget::event(e);
    if ((e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) && heightChanged_)
        heightChanged_(sizeHint().height());
    return handled;
}

} // namespace veluna
