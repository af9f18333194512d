#pragma once
// The Color & Hardware page for the shown display: the settings it offers (HDR, rotation, the
// monitor's contrast and mute over DDC/CI, the colour profile), the screen tools (live previews,
// removing a free-standing virtual display behind a confirmation) and the diagnostics card with
// its copy button. Which rows show and what each sends is `AdvancedCards`'s; a publish updates
// the page in place. Its one state of its own is "Copied" (`DiagnosticsCopy`).

#include <array>
#include <optional>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "app/console/DisplaySelection.h"
#include "app/pages/AdvancedCards.h"
#include "app/pages/DiagnosticsCopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

class QPushButton;

namespace veluna {

class SectionTitle;
class ValueSlider;

class AdvancedControls : public QWidget {
public:
    AdvancedControls(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    // The display's new snapshot; the model's preview flag and the language are read afresh.
    void setPanel(const DisplayWindow::Panel& panel);

    const AdvancedCards& cards() const { return cards_; }
    DiagnosticsCopy& copy() { return copy_; }
    // Fills the preview menu from the snapshot, as each opening does.
    void rebuildPreviewMenu();
    QMenu* previewMenu() const { return previewMenu_; }
    QMenu* profileMenu() const { return profileMenu_; }
    // Asks before removing the virtual display; `confirmed` answers for tests.
    void askRemoval(std::optional<bool> confirmed = std::nullopt);
    QMessageBox* removalDialog() const { return removal_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Its numbers are in its locale, which it may take only once it sits in its window.
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QWidget* row;
        QLabel* caption;
        QLabel* value;
    };
    Row labelledRow(const char* name, QWidget* parent);
    void refresh();
    void send(const DisplayAction& action);

    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    AdvancedCards cards_;
    DiagnosticsCopy copy_;

    QWidget* colour_;
    SectionTitle* colourTitle_;
    QCheckBox* hdr_;
    QWidget* rotationRow_;
    QLabel* rotationLabel_;
    QComboBox* rotation_;
    ValueSlider* contrast_;
    QCheckBox* mute_;
    Row profile_;
    QLabel* note_;
    QPushButton* profileButton_;
    QMenu* profileMenu_;
    QPushButton* systemSettings_;

    SectionTitle* toolsTitle_;
    QPushButton* stopPreview_;
    QPushButton* previewButton_;
    QMenu* previewMenu_;
    QPushButton* remove_;
    QPointer<QMessageBox> removal_;

    SectionTitle* diagnosticsTitle_;
    QPushButton* copyButton_;
    QWidget* metrics_;
    QWidget* metricsDivider_;
    std::array<QLabel*, 3> metricCaptions_{};
    std::array<QLabel*, 3> metricValues_{};
    Row brightness_;
    Row ddc_;
};

} // namespace veluna
