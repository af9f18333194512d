#pragma once
// "Check for Updates" as the console sidebar shows it: a plain button over the whole row that
// starts a check, and while one runs shows a small spinner instead of its symbol and is disabled.

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

#include "app/updates/WebsiteUpdates.h"

namespace veluna {

class CheckUpdatesButton final : public QAbstractButton {
public:
    static constexpr int kHeight = 30;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 7;

    // Without `updates` there is no check to run and the button stays disabled.
    explicit CheckUpdatesButton(WebsiteUpdates* updates, QWidget* parent = nullptr);
    // The checker it runs; the same one again changes nothing.
    void setUpdates(WebsiteUpdates* updates);
    // Follows the language and the checker's state.
    void refresh();
    bool spinning() const { return spin_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();

    QPointer<WebsiteUpdates> updates_;
    QTimer spin_;
    int angle_ = 0;
    bool followed_ = false;
};

} // namespace veluna
