/*
 * Builds a row with a title, an undo button and two step buttons, and keeps it in line with the
 * shared DisplaySelection. A click changes nothing in the row itself: it hands a scene to the
 * model, and the model's changed signal leads back to refresh(), which sets the texts, visibility
 * and enabled states. The same groupAdjustment call decides whether a step button is enabled and,
 * on a click, which scene is applied.
 */
#include "app/ui/scenes/GroupBrightness.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/console/DisplaySelection.h"
#include "app/levels/SceneRules.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kSpacing = 9;
} // namespace

GroupBrightness::GroupBrightness(DisplaySelection& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("groupBrightness");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon("sun.max", QColor(0xFF, 0x95, 0x00), 14).pixmap(14, 14));
    row->addWidget(icon);
    title_ = plainLabel({}, this);
    title_->setObjectName("title");
    QFont f = title_->font();
    f.setWeight(QFont::Medium);
    title_->setFont(f);
    row->addWidget(title_);
    row->addStretch(1);

    undo_ = new QToolButton(this);
    PressFeedback::install(undo_, 0.975);
    RowHighlight::install(undo_);
    undo_->setObjectName("undo");
    undo_->setIcon(symbolIcon("arrow.uturn.backward", QPalette::ButtonText, 14));
    connect(undo_, &QToolButton::clicked, this, [this] {
        // The plain auto copies the optional, so the scene handed over stays intact even if the
        // model replaces its previous scene while applying it.
        if (auto previous = model_.previousScene(); previous && model_.canApply(*previous))
            model_.applyScene(*previous, true);
    });
    row->addWidget(undo_);
    for (int i = 0; i < 2; ++i) {
        int step = kGroupSteps[i];
        // Fixed titles, the same in every language; the first character is the minus sign.
        auto* button = new QPushButton(step < 0 ? QStringLiteral("\u22125%") : QStringLiteral("+5%"), this);
        PressFeedback::install(button, 0.975);
        button->setObjectName(step < 0 ? "dim" : "brighten");
        connect(button, &QPushButton::clicked, this, [this, step] {
            // Taken afresh: the levels may have changed since the last publish.
            if (auto scene = groupAdjustment(model_, step)) model_.applyScene(*scene, false);
        });
        row->addWidget(button);
        steps_[i] = button;
    }
    connect(&model_, &DisplaySelection::changed, this, [this](DisplaySelection::Fields fields) {
        using F = DisplaySelection::Field;
        if (fields.intersects({F::panels, F::previousScene, F::confirmation})) refresh();
    });
    // The title and tooltips are still empty here, so this first call fills them without waiting
    // for a publish.
    refresh();
}

void GroupBrightness::refresh() {
    title_->setText(QString::fromStdString(L("整体亮度")));
    const auto& previous = model_.previousScene();
    undo_->setVisible(previous.has_value());
    // The left operand guards the dereference: without a previous scene canApply is not reached.
    undo_->setEnabled(previous && model_.canApply(*previous));
    auto undoText = QString::fromStdString(L("撤销亮度更改"));
    undo_->setToolTip(plainToolTip(undoText));
    undo_->setAccessibleName(undoText);
    auto help = plainToolTip(L("每块可调屏幕的亮度增减 5 个百分点"));
    for (int i = 0; i < 2; ++i) {
        // A step that yields no scene leaves its button disabled, matching the click handler,
        // which then does nothing.
        steps_[i]->setEnabled(groupAdjustment(model_, kGroupSteps[i]).has_value());
        steps_[i]->setToolTip(help);
    }
}

} // namespace veluna
