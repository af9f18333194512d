#pragma once
// The popover's content, until its dashboard arrives: the display tiles. It reads the model and
// updates in place on every publish.

#include <functional>
#include <map>
#include <string>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QVBoxLayout;

namespace veluna {

class DisplayListLabel;
class LanguageMenu;
class Notice;

class CompactContent : public QWidget {
public:
    // `heightChanged` receives the content's height after each layout.
    CompactContent(DisplaySelection& model, std::function<void(double)> heightChanged,
                   QWidget* parent = nullptr);
    void refresh();
    static constexpr int kWidth = 370;

protected:
    bool event(QEvent* e) override;

private:
    DisplaySelection& model_;
    std::function<void(double)> heightChanged_;
    QVBoxLayout* tiles_;
    std::vector<std::string> tileIDs_;
    std::vector<DisplayListLabel*> labels_;
    LanguageMenu* language_;
    QLabel* empty_;
};

} // namespace veluna
