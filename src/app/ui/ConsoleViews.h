#pragma once
// The console window's content and the popover's content, until the dashboards arrive: the
// sidebar of displays and the page host in the window, the display tiles in the popover. Both read
// the model and update in place on every publish.

#include <functional>
#include <map>
#include <string>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

namespace veluna {

class DisplayListLabel;
class LanguageMenu;
class Notice;

class ConsoleContent : public QWidget {
public:
    explicit ConsoleContent(DisplaySelection& model, QWidget* parent = nullptr);
    void refresh();

private:
    DisplaySelection& model_;
    QListWidget* sidebar_;
    std::vector<std::string> rowIDs_;
    std::vector<DisplayListLabel*> rows_;
    LanguageMenu* language_;
    QLabel* pageTitle_;
    QLabel* displayTitle_;
    QLabel* details_;
    Notice* notice_;
    std::vector<QWidget*> pageButtons_;
};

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
