/*
 * Shows one pending mode choice and passes the user's answer on: Apply sends the stored choice's
 * action for the stored panel's display to the model, and Cancel runs the callback given at
 * construction. The constructor only builds the widgets, leaving labels and buttons without text,
 * so the owner has to call refresh before the bar is of use. Each refresh replaces the choice and
 * panel together, which keeps the action and its target matched.
 */
#include "app/ui/console/SelectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/console/DashboardFacts.h"
#include "app/pages/MetricText.h"
#include "app/ui/Interaction.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "app/ui/console/ConsoleStyle.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

// The model is held by reference and must outlive the bar. `cancel` is called without a check, so
// it must hold a callable.
SelectionBar::SelectionBar(DisplaySelection& model, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("selectionBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 12, 22, 12);
    row->setSpacing(12);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(symbolIcon("arrow.right.circle.fill", kAccent, 22).pixmap(22, 22));
    row->addWidget(arrow);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = plainLabel({}, this);
    title_->setObjectName("choice");
    QFont tf = title_->font();
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    column->addWidget(title_);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    area_ = plainLabel({}, this);
    area_->setObjectName("area");
    hint_ = plainLabel({}, this);
    hint_->setObjectName("hint");
    for (auto* label : {area_, hint_}) {
        label->setForegroundRole(QPalette::PlaceholderText);
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
        line->addWidget(label);
    }
    line->addStretch(1);
    column->addLayout(line);
    row->addLayout(column, 1);
    cancel_ = new QPushButton(this);
    PressFeedback::install(cancel_, 0.975);
    cancel_->setObjectName("cancel");
    QObject::connect(cancel_, &QPushButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    // Escape cancels while the bar is shown; kept apart from the button, whose every new text would
    // replace a shortcut of its own with the text's mnemonic.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName("cancelShortcut");
    // Goes through the button's click(), so Escape and a mouse click share one path, and a
    // disabled button would ignore both.
    QObject::connect(escape, &QShortcut::activated, cancel_, [this] { cancel_->click(); });
    row->addWidget(cancel_);
    apply_ = new QPushButton(this);
    PressFeedback::install(apply_, 0.975);
    apply_->setObjectName("apply");
    apply_->setDefault(true);
    makeProminent(apply_);
    QObject::connect(apply_, &QPushButton::clicked, this, [this] {
        // Copies: the outlet may publish new panels, and with them a new bar, before it returns.
        auto display = panel_.display;
        auto action = choice_.action;
        model_.send(display, action);
    });
    row->addWidget(apply_);
}

void SelectionBar::refresh(const ModeChoice& choice, const DisplayWindow::Panel& panel) {
    choice_ = choice;
    panel_ = panel;
    auto texts = selectionBarTexts(choice, panel);
    // Joins size and detail with a middle dot, then passes the title's direction along so the
    // parts can be ordered for right-to-left reading.
    title_->setText(QString::fromStdString(inReadingOrder(texts.size + " \u00B7 " + texts.detail,
                                                          title_->layoutDirection() == Qt::RightToLeft)));
    // With no area text the label is hidden, so its old text stays unseen and the hint moves up to
    // the line's start.
    area_->setVisible(texts.area.has_value());
    if (texts.area) area_->setText(QString::fromStdString(*texts.area));
    hint_->setText(QString::fromStdString(texts.hint));
    cancel_->setText(menuText(L("取消")));
    apply_->setText(menuText(L("应用模式")));
    // A disconnected display, or one with a change still pending, cannot be sent another mode from
    // here; Cancel stays available.
    apply_->setEnabled(panel.connected && !panel.pending);
}

void SelectionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = palette().color(QPalette::Window);
    // Shifts the bar slightly away from the window colour in either appearance: a dark value of 50
    // becomes about 56, a light one of 240 about 233.
    fill = fill.lightness() < 128 ? fill.lighter(112) : fill.darker(103);
    p.fillRect(rect(), fill);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace veluna
