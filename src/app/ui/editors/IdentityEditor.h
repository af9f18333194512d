#pragma once
// The sheet in which the user gives one display a nickname and picks its artwork. It edits a draft
// of its own and hands it back only on Done; Identify shows the marker with the draft as it stands,
// so an unsaved nickname or artwork is what the screen shows. It stores nothing itself.

#include <array>
#include <functional>
#include <set>
#include <string>

#include <QDialog>
#include <QLineEdit>

#include "app/console/IdentityDraft.h"
#include "core/NotificationCenter.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace veluna {

class ArtworkTile;
class StudioDisplay;

// The nickname's field: it reports the text as committed, never while an input method is still
// composing, and holds the text to 24 characters as a person counts them.
class NicknameField : public QLineEdit {
public:
    explicit NicknameField(QWidget* parent = nullptr);
    bool composing() const { return composing_; }
    // The committed text after each change (already cut).
    std::function<void(const QString&)> committed;

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();

    bool composing_ = false;
    bool inInputMethod_ = false;
};

class IdentityEditor : public QDialog {
public:
    using Identify = std::function<void(const DisplayIdentity&)>;
    using Save = std::function<void(const DisplayIdentity&)>;

    static constexpr int kWidth = 484;
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 18;

    // `original` is the display's own name; `used` the artworks the other displays show; without
    // `identify` there is no Identify button. `save` receives the draft on Done.
    IdentityEditor(std::string original, std::set<DisplayArt::Value> used, Identify identify, Save save,
                   DisplayIdentity draft, QWidget* parent = nullptr);

    const IdentityDraft& draft() const { return draft_; }
    // What the console knows of the display changed while the sheet is open; the draft stays.
    void setContext(std::string original, std::set<DisplayArt::Value> used, Identify identify);

private:
    void readTexts();
    void refresh();
    void finish();

    IdentityDraft draft_;
    std::string original_;
    Identify identify_;
    Save save_;
    bool saved_ = false;

    StudioDisplay* preview_;
    QLabel* title_;
    QLabel* originalLabel_;
    QToolButton* identifyButton_;
    NicknameField* nickname_;
    QLabel* artworkTitle_;
    QPushButton* automatic_;
    std::array<ArtworkTile*, 8> tiles_{};
    QLabel* hint_;
    QPushButton* reset_;
    QPushButton* cancel_;
    QPushButton* done_;
    NotificationCenter::Token language_;
};

} // namespace veluna
