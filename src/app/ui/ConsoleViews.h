#pragma once
// The console window's content until the dashboard arrives: the sidebar of displays and the page
// host. It reads the model and updates in place on every publish.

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

} // namespace veluna
