/*
 * Builds a small popup around one text field and reports the accepted percentage through the
 * apply_ callback. Any change of the field's text, typed or stepped, runs refresh(), which asks
 * entry_ whether Apply may be pressed. The Apply button and Return both lead to accept(), which
 * reads the level, closes the popup and only then calls back. Closing destroys the object, so
 * accept() keeps what it still needs in locals.
 */
#include "app/ui/levels/LevelEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/SharedViews.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
constexpr int kWidth = 185;
constexpr int kPadding = 14;
constexpr int kSpacing = 10;
} // namespace

LevelEditor::LevelEditor(const std::string& label, double lower, double upper,
                         std::function<void(double)> apply, const std::string& input, QWidget* parent)
    : QFrame(parent, Qt::Popup), entry_(lower, upper), label_(label), apply_(std::move(apply)) {
    setObjectName("levelEditor");
    // Closing by any route, also a click outside the popup, destroys the editor.
    // ValueSlider::openEditor() relies on this: it clears its pointer when destroyed() arrives.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    title_ = plainLabel({}, this);
    title_->setObjectName("title");
    QFont tf = title_->font();
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    column->addWidget(title_);

    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(QString::fromStdString(input), this);
    field_->setObjectName("percentage");
    field_->setPlaceholderText(QString::fromStdString(L("百分比")));
    row->addWidget(field_, 1);
    row->addWidget(plainLabel("%", this));
    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    for (int step : {1, -1}) {
        auto* button = new QToolButton(this);
        button->setObjectName(step > 0 ? "stepUp" : "stepDown");
        button->setIcon(symbolIcon(step > 0 ? "chevron.up" : "chevron.down", QPalette::ButtonText, 12));
        button->setAutoRaise(true);
        button->setFixedSize(18, 13);
        button->setAccessibleName(QString::fromStdString(label));
        connect(button, &QToolButton::clicked, this, [this, step] {
            // Setting the text fires textChanged, so a stepped value passes through refresh() just
            // like a typed one.
            field_->setText(QString::fromStdString(entry_.stepped(field_->text().toStdString(), step)));
        });
        steps->addWidget(button);
    }
    row->addLayout(steps);
    column->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // A button takes a single ampersand as the mark of a shortcut letter; doubled, it is shown as
    // a character.
    auto* cancel = new QPushButton(QString::fromStdString(L("取消")).replace("&", "&&"), this);
    cancel->setObjectName("cancel");
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(cancel);
    applyButton_ = new QPushButton(QString::fromStdString(L("应用")).replace("&", "&&"), this);
    applyButton_->setObjectName("apply");
    applyButton_->setDefault(true);
    connect(applyButton_, &QPushButton::clicked, this, [this] { accept(); });
    buttons->addWidget(applyButton_);
    column->addLayout(buttons);

    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { accept(); });
    setFixedWidth(kWidth);
    // The field received its text before textChanged was connected, so the first title and Apply
    // state have to be set here.
    refresh();
}

void LevelEditor::refresh() {
    title_->setText(QString::fromStdString(entry_.title(label_, locale())));
    applyButton_->setEnabled(entry_.valid(field_->text().toStdString()));
}

// Text that entry_ turns down yields no level, and the editor then stays open with the text
// untouched.
void LevelEditor::accept() {
    auto level = entry_.level(field_->text().toStdString());
    // The field's Return and the editor's both arrive here; the first one closes the editor.
    if (!level || !isVisible()) return;
    auto apply = apply_; // closing deletes this editor
    close();
    // Called last, so the callback may rebuild the widgets around the editor without any member
    // being used afterwards.
    if (apply) apply(*level);
}

void LevelEditor::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void LevelEditor::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    refresh(); // the locale is the window's from here on
    field_->setFocus(Qt::PopupFocusReason);
    // With everything selected, the first digit typed replaces the old percentage.
    field_->selectAll();
}

} // namespace veluna
