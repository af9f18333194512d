#pragma once
// The console page of lighting scenes: start a scene from a preset or the current brightness, keep
// scenes, apply one to all its displays, undo the last change, edit and delete scenes, and set each
// adjustable display's brightness. It updates in place on every publish: the brightness rows keep
// their sliders (a drag survives the publishes it causes); scene cards are rebuilt when they change.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veluna {

class GroupBrightness;
class Notice;
class SceneEditor;
class SectionTitle;
class ValueSlider;

class LightingScenesPage : public QWidget {
    Q_OBJECT

public:
    explicit LightingScenesPage(DisplaySelection& model, QWidget* parent = nullptr);
    void refresh();
    // Opens the editor with a new scene of that name and every current display at `level`.
    void start(const std::string& name, double level);
    void edit(const LightScene& scene);
    // Asks before deleting; `confirmed` answers for tests.
    void remove(const LightScene& scene, std::optional<bool> confirmed = std::nullopt);
    SceneEditor* editor() const;

protected:
    // Its numbers are in its locale, which it may take only once it sits in its window.
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        ValueSlider* slider;
        Notice* message;
    };
    void rebuildCards();
    void rebuildRows();

    DisplaySelection& model_;
    QLabel* title_;
    QPushButton* undo_;
    QPushButton* create_;
    Notice* error_;
    Notice* empty_;
    QWidget* presets_;
    QLabel* heading_;
    QVBoxLayout* cards_;
    QWidget* cardsHost_;
    std::string cardsKey_;
    GroupBrightness* group_;
    SectionTitle* single_ = nullptr;
    QVBoxLayout* rows_;
    std::vector<std::string> rowIDs_;
    std::vector<Row> rowWidgets_;
    // Cleared by Qt when the editor closes (or goes with this page).
    QPointer<SceneEditor> editor_;
};

} // namespace veluna
