#pragma once
// The sheet in which the user names a lighting scene and sets one level per display. It works on
// its own copy; only Save stores the list (through the model), and saving changes no brightness.

#include <QDialog>

#include "app/console/DisplaySelection.h"
#include "core/NotificationCenter.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace veluna {

class SceneEditor : public QDialog {
    Q_OBJECT

public:
    SceneEditor(DisplaySelection& model, LightScene scene, QWidget* parent = nullptr);
    const LightScene& scene() const { return scene_; }

private:
    void rebuildTargets();
    void refresh();
    void readTexts();
    void save();

    DisplaySelection& model_;
    LightScene scene_;
    QLineEdit* name_;
    QLabel* duplicate_;
    QScrollArea* scroll_;
    QWidget* list_ = nullptr;
    QPushButton* read_;
    QPushButton* cancel_;
    QPushButton* save_;
    QLabel* title_;
    QLabel* note_;
    NotificationCenter::Token language_;
};

} // namespace veluna
