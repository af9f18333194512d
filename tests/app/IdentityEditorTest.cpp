// The identity editor: its draft's rules without widgets, the nickname's cut, the keys that close
// it, and the sheet on the console window saving through the console's identities.
#include "app/ui/editors/IdentityEditor.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/console/IdentityDraft.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/console/ConsoleSidebar.h"
#include "app/ui/editors/ConsoleSheets.h"
#include "support/ApplicationRig.h"

namespace veluna {
namespace {

using A = DisplayArt;

TEST(IdentityDraft, TilesAutomaticAssignmentResetAndTheHint) {
    // With silk, sunrise and alpine taken, automatic assignment gives tide, the same for an
    // assignment and for a reset. When all are taken the two differ: an assignment keeps the
    // current orbit, while a reset falls back to silk.
    const std::set<DisplayArt::Value> three{A::silk, A::sunrise, A::alpine};
    std::set<DisplayArt::Value> all;
    for (DisplayArt art : DisplayArt::allCases())
        all.insert(art);
    using H = IdentityDraft::Hint;
    // Each case starts from a named, manual identity, so the expected values show which parts a
    // step touches: assigning and picking keep "Desk", and reset clears it.
    const DisplayIdentity manual{"Desk", A::orbit, false};
    struct Case {
        const char* what;
        std::set<DisplayArt::Value> used;
        void (*act)(IdentityDraft&);
        DisplayIdentity expected;
        // An automatic identity reports the automatic hint even if its artwork is in use, as the
        // cases with all used show; used and onlyHere tell manual choices apart.
        H hint;
    } cases[] = {
        {"automatic, three used",
         three,
         [](IdentityDraft& d) { d.assignAutomatically(); },
         {"Desk", A::tide, true},
         H::automatic},
        {"reset, three used", three, [](IdentityDraft& d) { d.reset(); }, {"", A::tide, true}, H::automatic},
        {"automatic, all used",
         all,
         [](IdentityDraft& d) { d.assignAutomatically(); },
         {"Desk", A::orbit, true},
         H::automatic},
        {"reset, all used", all, [](IdentityDraft& d) { d.reset(); }, {"", A::silk, true}, H::automatic},
        {"a used tile",
         three,
         [](IdentityDraft& d) { d.pick(A::sunrise); },
         {"Desk", A::sunrise, false},
         H::used},
        {"a free tile",
         three,
         [](IdentityDraft& d) { d.pick(A::forest); },
         {"Desk", A::forest, false},
         H::onlyHere},
    };
    for (const auto& c : cases) {
        // A fresh draft for each case, since the steps change it in place.
        IdentityDraft draft{manual, c.used};
        c.act(draft);
        EXPECT_EQ(draft.identity, c.expected) << c.what;
        EXPECT_EQ(draft.hint(), c.hint) << c.what;
        // Only a manual choice can be handed back to automatic assignment.
        EXPECT_EQ(draft.canAssignAutomatically(), !c.expected.automatic) << c.what;
    }
    EXPECT_EQ(IdentityDraft::text(H::used), "Another display uses this artwork.");
}

// 30 characters as a person counts them: emoji with skin-tone modifiers, a family joined by
// zero-width joiners, letters with combining marks.
const std::string kThumb = "\U0001F44D\U0001F3FD";                        // 👍🏽
const std::string kFamily = "\U0001F469\u200D\U0001F469\u200D\U0001F467"; // 👩‍👩‍👧
const std::string kAccented = "e\u0301";                                  // é, decomposed
// Ten rounds of three characters. One round takes 14 UTF-16 units (4 for the thumb, 8 for the
// family, 2 for the accented letter), so a cut that counted units or code points would land
// elsewhere, perhaps inside an emoji.
std::string thirty() {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += kThumb + kFamily + kAccented;
    return text;
}
// Eight rounds of three, the longest nickname allowed. The limit falls between two whole rounds,
// so the expected text needs no partial one.
std::string first24() {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += kThumb + kFamily + kAccented;
    return text;
}

TEST(IdentityDraft, TheNicknameKeeps24Characters) {
    // The cut returns a text only when it had to shorten something. Exactly 24 characters and the
    // empty string both give nullopt, which means the text can stay as it is.
    EXPECT_EQ(IdentityDraft::cutNickname(thirty()), first24());
    EXPECT_EQ(IdentityDraft::cutNickname(first24()), std::nullopt);
    EXPECT_EQ(IdentityDraft::cutNickname(""), std::nullopt);
}

// An editor on a sheet of its own, with callbacks that record what it saves and identifies. The
// display starts unnamed with sunrise assigned automatically, and silk counts as used elsewhere.
// The callbacks hold a pointer to this object, so it must stay where it was built.
struct Editor {
    int saves = 0;
    DisplayIdentity saved;
    std::optional<DisplayIdentity> identified;
    std::unique_ptr<IdentityEditor> sheet;

    explicit Editor(bool identify = true) {
        // Left empty when identify is false, which is how the editor learns that there is no
        // marker to show.
        IdentityEditor::Identify marker;
        if (identify) marker = [this](const DisplayIdentity& identity) { identified = identity; };
        sheet = std::make_unique<IdentityEditor>(
            "Corvid QH27", std::set<DisplayArt::Value>{A::silk}, marker,
            [this](const DisplayIdentity& identity) {
                ++saves;
                saved = identity;
            },
            DisplayIdentity{"", A::sunrise, true});
        // Lets the sheet count as visible, with its layout and events working, without opening a
        // window on the screen.
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->show();
    }
    template <class T = QWidget> T* find(const char* name) { return sheet->findChild<T*>(name); }
};

TEST(IdentityEditorView, APasteIsCutButNeverWhileAnInputMethodComposes) {
    Editor editor;
    auto* field = editor.find<NicknameField>("nickname");
    ASSERT_TRUE(field);
    // Inserts the text in one step, as a paste does. The draft must receive the cut text as well,
    // not just the field.
    field->insert(QString::fromStdString(thirty()));
    EXPECT_EQ(field->text().toStdString(), first24());
    EXPECT_EQ(editor.sheet->draft().identity.nickname, first24());

    // 23 characters, then a composition whose committed part runs past 24: nothing is cut while
    // it composes; once it ends, the committed text is.
    QString base = QString::fromStdString(first24());
    // Two UTF-16 units, the e and its combining accent, make up one character here, so 23 remain.
    base.chop(2); // the last é, decomposed
    field->setText(base);
    // The event commits two characters and leaves "ni" as preedit text, so the field is still
    // composing. It now holds 25 characters and must keep them, since changing the text here would
    // disturb the composition.
    QInputMethodEvent composing("ni", {});
    composing.setCommitString(QString::fromUtf8("\u4F60\u597D"));
    QApplication::sendEvent(field, &composing);
    EXPECT_TRUE(field->composing());
    EXPECT_EQ(field->text(), base + QString::fromUtf8("\u4F60\u597D"));
    // An empty preedit ends the composition and a third character is committed, which makes 26.
    // Now the cut applies and keeps 24: the 23 of the base and the first committed character.
    QInputMethodEvent ended({}, {});
    ended.setCommitString(QString::fromUtf8("\u4EEC"));
    QApplication::sendEvent(field, &ended);
    EXPECT_FALSE(field->composing());
    EXPECT_EQ(field->text(), base + QString::fromUtf8("\u4F60"));
    EXPECT_EQ(editor.sheet->draft().identity.nickname, field->text().toStdString());
}

TEST(IdentityEditorView, EscapeNeverSavesAndReturnSavesOnce) {
    {
        Editor editor;
        QTest::keyClicks(editor.find("nickname"), "Left");
        // The key goes to the field and not to the sheet, so it also has to close the sheet from
        // where the user is typing.
        QTest::keyClick(editor.find("nickname"), Qt::Key_Escape);
        EXPECT_EQ(editor.saves, 0);
        EXPECT_EQ(editor.sheet->result(), QDialog::Rejected);
        EXPECT_FALSE(editor.sheet->isVisible());
    }
    Editor editor;
    QTest::keyClicks(editor.find("nickname"), "Left & <b>");
    QTest::mouseClick(editor.find("tile-orbit"), Qt::LeftButton);
    // The first Return accepts the sheet. The second Return and the click on Done reach a sheet
    // that is already closed and must not save again.
    QTest::keyClick(editor.find("nickname"), Qt::Key_Return);
    QTest::keyClick(editor.sheet.get(), Qt::Key_Return);
    editor.find<QPushButton>("done")->click();
    EXPECT_EQ(editor.saves, 1);
    // The markup characters are stored as typed, and clicking a tile turns the automatic flag off.
    EXPECT_EQ(editor.saved, (DisplayIdentity{"Left & <b>", A::orbit, false}));
    EXPECT_EQ(editor.sheet->result(), QDialog::Accepted);
}

TEST(IdentityEditorView, IdentifyShowsTheDraftAndIsAbsentWithoutAMarker) {
    Editor editor;
    auto* identify = editor.find<QAbstractButton>("identify");
    ASSERT_TRUE(identify);
    EXPECT_TRUE(identify->isVisible());
    QTest::keyClicks(editor.find("nickname"), "Studio");
    // Silk is the one artwork given as used, so picking it brings up the hint. It is still
    // allowed, and being a manual choice it enables the automatic button.
    QTest::mouseClick(editor.find("tile-silk"), Qt::LeftButton);
    EXPECT_EQ(editor.find<QLabel>("hint")->text(), "Another display uses this artwork.");
    EXPECT_TRUE(editor.find("automatic")->isEnabled());
    // Shows the unsaved draft on the display. Identifying is not saving, so the counter stays at
    // zero.
    identify->click();
    EXPECT_EQ(editor.identified, (DisplayIdentity{"Studio", A::silk, false}));
    EXPECT_EQ(editor.saves, 0);

    Editor without(false);
    // The button still exists without a marker; it is only hidden, so the lookup does not return
    // null.
    EXPECT_FALSE(without.find("identify")->isVisible());
}

// The sheet on the console window of the whole application: opened by the model, saved through
// the console's identities, its nickname shown as plain text in the sidebar.
TEST(IdentityEditorSheet, DoneStoresTheIdentityAndClosesTheSheet) {
    test::ApplicationRig rig;
    rig.launch();
    auto& console = rig.application->console();
    auto& model = console.model();
    // A copy, because the model's panels are replaced when the identity is saved and the test
    // needs the display again afterwards.
    std::optional<DisplayWindow::Panel> corvid;
    for (const auto& panel : model.panels())
        if (panel.display.name == "Corvid QH27") corvid = panel;
    ASSERT_TRUE(corvid);
    model.edit(*corvid);
    auto* sheets = console.window()->findChild<ConsoleSheets*>("consoleSheets");
    ASSERT_TRUE(sheets);
    IdentityEditor* sheet = sheets->identityEditor();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), console.window());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel*>("original")->text(), "Corvid QH27");

    const std::string nickname = "Edit & Grade " + kThumb;
    sheet->findChild<NicknameField*>("nickname")->setText(QString::fromStdString(nickname));
    QTest::mouseClick(sheet->findChild<QWidget*>("tile-dunes"), Qt::LeftButton);
    sheet->findChild<QPushButton*>("done")->click();
    // Lets the save and the closing of the sheet run through before the model and the sidebar are
    // checked.
    rig.settle();

    EXPECT_FALSE(model.editingDisplay());
    EXPECT_FALSE(sheets->identityEditor());
    // Looks the display up again by uuid, since the copy in corvid still has the identity from
    // before the save.
    for (const auto& panel : model.panels())
        if (panel.display.uuid == corvid->display.uuid) {
            EXPECT_EQ(panel.identity, (DisplayIdentity{nickname, A::dunes, false}));
        }
    bool shown = false;
    // The ampersand in the nickname and whatever else a user types must be shown literally, so
    // finding the text is not enough: its label must also be set to plain text.
    for (auto* label : console.content()->sidebar()->findChildren<QLabel*>())
        if (label->text() == QString::fromStdString(nickname)) shown = label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(shown);

    // Cancel drops the draft.
    model.edit(*corvid);
    ASSERT_TRUE(sheets->identityEditor());
    sheets->identityEditor()->findChild<NicknameField*>("nickname")->setText("Dropped");
    sheets->identityEditor()->reject();
    EXPECT_FALSE(model.editingDisplay());
    // Asks the stored identities directly, so a draft that had leaked into them would show up even
    // if no panel had been rebuilt.
    EXPECT_EQ(model.identities().resolve({corvid->display.uuid}).at(corvid->display.uuid).nickname, nickname);

    // A mode change waiting for an answer takes the sheet away, draft and all.
    model.edit(*corvid);
    ASSERT_TRUE(sheets->identityEditor());
    // Set through the console, as the question before a mode change is. The confirmation refuses
    // new editors and also closes one that is already open.
    console.setModeConfirmation(DisplayWindow::ModeConfirmation{corvid->name, 15});
    EXPECT_FALSE(sheets->identityEditor());
    EXPECT_FALSE(model.editingDisplay());
    // Clears the question again so that none is left open when the application is torn down.
    console.setModeConfirmation(std::nullopt);
}

} // namespace
} // namespace veluna
