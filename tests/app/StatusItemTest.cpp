/*
 * Tests what the menu bar item shows and where its clicks and menu commands go. Text, tooltip,
 * click target and menu tree come from plain functions of the panels, the click or the language,
 * so they are checked with tables and no window. The widget tests build a StatusItem with only the
 * callbacks they need and read the results from its button, its menu bar or the recorded calls.
 * The rest compares the drawn marks pixel by pixel and measures menus with section titles.
 */
#include "app/ui/StatusItem.h"

#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/console/NumberFormat.h"
#include "app/ui/MenuMarkImage.h"
#include "app/ui/SharedViews.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

using test::panel;
using D = MenuBarDesign::Detail;

// Rate and size come from the main display, the count from all connected ones.
TEST(MenuBarDesignText, DetailsFromTheMainDisplay) {
    auto main = panel("A", "Main", true);
    main.mode->refreshRate = 59.94;
    auto other = panel("B", "Other");
    auto off = panel("C", "Off");
    off.connected = false;
    auto rung = main;
    // A current rung takes the place of the mode's own size, so the text is 1920 × 1080 although
    // the mode is still 2560 × 1440.
    rung.currentRung = Rung{1920, 1080};
    auto automatic = main;
    // A refresh rate of 0 is shown as a word, never as "0 Hz".
    automatic.mode->refreshRate = 0;
    // Neither panel is the main one, so rate and size become a dash, while the count still says 2.
    std::vector<DisplayWindow::Panel> noMain{other, other};
    struct Case {
        std::vector<DisplayWindow::Panel> panels;
        D detail;
        std::string text;
    } cases[] = {
        {{main}, D::none, ""},
        {{main}, D::rate, "59.94 Hz"},
        {{panel("A", "Main", true)}, D::rate, "60 Hz"},
        {{automatic}, D::rate, "Automatic"},
        {{main}, D::size, "2560 \u00D7 1440"},
        {{rung}, D::size, "1920 \u00D7 1080"},
        {noMain, D::rate, "\u2014"},
        {noMain, D::size, "\u2014"},
        {noMain, D::count, "2"},
        {{off}, D::count, "0"},
        {{off}, D::size, "\u2014"},
    };
    // The additional parentheses below keep the commas inside the braces from splitting the
    // macro's arguments.
    for (const auto& c : cases)
        EXPECT_EQ((MenuBarDesign{MenuMark::wave, c.detail}.text(c.panels)), c.text) << int(c.detail);
}

TEST(NumberFormat, HalfToEvenOnTheShortestFormWithTheLocaleSymbols) {
    QLocale en("en_US"), de("de_DE"), ar("ar");
    // 0.125 is an exact tie between 0.12 and 0.13, and the even last digit wins; 2.5 becomes 2 by
    // the same rule.
    EXPECT_EQ(formatDecimal(0.125, 2, en), "0.12");
    // The double nearest to 1.015 lies slightly below it, so rounding the binary value would give
    // 1.01. Rounding starts from the shortest decimal form, "1.015", which is a tie and goes to
    // the even 1.02.
    EXPECT_EQ(formatDecimal(1.015, 2, en), "1.02");
    EXPECT_EQ(formatDecimal(2.5, 0, en), "2");
    EXPECT_EQ(formatDecimal(143.856, 2, en), "143.86");
    // The number of places is a maximum: trailing zeros are dropped, so 60 stays "60", and 9.999
    // carries over to 10.00 and shows as "10".
    EXPECT_EQ(formatDecimal(60, 2, en), "60");
    EXPECT_EQ(formatDecimal(9.999, 2, en), "10");
    EXPECT_EQ(formatDecimal(59.94, 2, de), "59,94");
    // The locale supplies the digits as well as the decimal separator.
    EXPECT_EQ(formatDecimal(59.94, 2, ar), "\u0665\u0669\u066B\u0669\u0664");
}

TEST(StatusItemLook, DescriptionTooltipAndLabel) {
    auto named = panel("A", "Corvid QH27", true);
    // A nickname takes precedence over the display's name.
    named.identity.nickname = "Desk";
    auto builtIn = panel("B", "Color LCD", true);
    // For a built-in display a fixed wording replaces the panel's own name, "Color LCD".
    builtIn.builtIn = true;
    auto plain = panel("C", "Corvid QH27", true);
    auto off = plain;
    // A main display that is not connected counts like no display at all: both give just the
    // application's name.
    off.connected = false;
    const std::string dot = "  \u00B7  ";
    const std::string hint = "\nClick for quick controls. Right-click for tools.";
    struct Case {
        std::vector<DisplayWindow::Panel> panels;
        std::string description;
    } cases[] = {
        {{named}, "Desk" + dot + "2560 \u00D7 1440" + dot + "60 Hz"},
        {{builtIn}, "Built-in Display" + dot + "2560 \u00D7 1440" + dot + "60 Hz"},
        {{plain}, "Corvid QH27" + dot + "2560 \u00D7 1440" + dot + "60 Hz"},
        {{off}, "Veluna"},
        {{}, "Veluna"},
    };
    for (const auto& c : cases) {
        auto look = statusItemLook({}, c.panels);
        EXPECT_EQ(look.description, c.description);
        EXPECT_EQ(look.toolTip, c.description + hint);
        // The label joins the name and the description with a full-width comma, in English too.
        // Without a display it therefore repeats the name.
        EXPECT_EQ(look.accessibilityLabel, "Veluna\uFF0C" + c.description);
        EXPECT_TRUE(look.square());
    }
    // The default design has no text and stays square; a count beside the mark needs more room.
    EXPECT_FALSE(statusItemLook({MenuMark::wave, D::count}, {plain}).square());
}

TEST(StatusItemView, TooltipsShowTheirTextAsItStands) {
    // What a tooltip shows: rich text when it looks like markup, else the text itself.
    auto shown = [](const QString& tip, qreal width) {
        QTextDocument doc;
        // Follows Qt's own choice between rich and plain text, so the result is what a user would
        // read.
        if (Qt::mightBeRichText(tip))
            doc.setHtml(tip);
        else
            doc.setPlainText(tip);
        // At a width of 40 any text that may wrap does wrap, so a count of two lines proves that
        // only the line break in the text divides it.
        doc.setTextWidth(width);
        return std::pair{doc.toPlainText().toStdString(), doc.lineCount()};
    };
    const std::string dot = "  \u00B7  ";
    // The second text would be taken for markup if passed on as it is, and its "&amp;" would turn
    // into "&"; the third has a bare ampersand.
    for (const std::string& text :
         std::vector<std::string>{"Corvid QH27" + dot + "2560 \u00D7 1440" + dot + "60 Hz\nClick for tools.",
                                  "<b>Desk</b> &amp;" + dot + "60 Hz\nClick for tools.",
                                  "Tone & Shift" + dot + "60 Hz\nClick for tools."}) {
        SCOPED_TRACE(text);
        auto [plain, lines] = shown(plainToolTip(text), 40);
        EXPECT_EQ(plain, text); // two-space separators kept, markup shown as text
        EXPECT_EQ(lines, 2);    // the hint on a line of its own, nothing wrapped
    }
}

TEST(StatusClickRouting, RightAndControlClicksOpenTheToolsMenu) {
    using B = StatusClick::Button;
    // The flag in a click tells whether Control was held. A missing click, as when something other
    // than the mouse opens the item, goes to the popover.
    struct Case {
        std::optional<StatusClick> click;
        StatusClickTarget target;
    } cases[] = {
        {StatusClick{B::left, false}, StatusClickTarget::popover},
        {StatusClick{B::left, true}, StatusClickTarget::toolsMenu},
        {StatusClick{B::right, false}, StatusClickTarget::toolsMenu},
        {StatusClick{B::other, false}, StatusClickTarget::popover},
        {std::nullopt, StatusClickTarget::popover},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeStatusClick(c.click), c.target);
}

TEST(MainMenu, TitlesAndShortcuts) {
    auto tree = mainMenuTree("");
    std::vector<std::pair<std::string, std::string>> seen;
    // Lists a menu before its children, in the order of display. It is a std::function because the
    // lambda has to call itself by name.
    std::function<void(const MenuEntry&)> walk = [&](const MenuEntry& e) {
        // Language entries are left out, as their number follows the supported languages; they are
        // checked separately below.
        if (!e.separator && e.command != MenuEntry::Command::selectLanguage)
            seen.emplace_back(e.title, e.shortcut);
        for (const auto& child : e.children)
            walk(child);
    };
    for (const auto& menu : tree)
        walk(menu);
    std::vector<std::pair<std::string, std::string>> expected{
        {"Veluna", ""},
        {"App Language", ""},
        {"Open Menu Bar Panel", "Ctrl+Shift+D"},
        {"Open Display Console", "Ctrl+0"},
        {"Refresh Displays", "Ctrl+R"},
        {"Quit and Restore Displays", "Ctrl+Q"},
        {"Edit", ""},
        {"Undo", "Ctrl+Z"},
        {"Redo", "Ctrl+Shift+Z"},
        {"Cut", "Ctrl+X"},
        {"Copy", "Ctrl+C"},
        {"Paste", "Ctrl+V"},
        {"Select All", "Ctrl+A"},
        {"Workspace", ""},
    };
    EXPECT_EQ(seen, expected);
    const auto& languages = tree[0].children[0].children;
    // One entry for each supported language, after the one that follows the system.
    ASSERT_EQ(languages.size(), AppLanguage::supported.size() + 1);
    EXPECT_EQ(languages[0].title, "Follow System");
    EXPECT_TRUE(languages[0].checked);
    // Copies the entries out, since the tree returned here is gone at the end of the statement.
    auto chosen = mainMenuTree("ar")[0].children[0].children;
    for (const auto& entry : chosen)
        EXPECT_EQ(entry.checked, entry.language == "ar");
}

TEST(StatusItemView, RedrawsTheMarkOnlyWhenItChangesAndWidensForText) {
    MenuBarDesign design;
    QWidget host;
    // The design is read through the callback by reference, so changing the local variable between
    // updates is enough to change what the item draws.
    StatusItem item({.design = [&] { return design; },
                     .click = {},
                     .command = {},
                     .addNavigation = {},
                     .placeItem = [&](QWidget* w) { w->setParent(&host); },
                     .placeMenuBar = {}});
    item.createStatusItem();
    item.updateStatusItem({});
    EXPECT_EQ(item.drawnMark(), MenuMark::wave);
    EXPECT_TRUE(item.button()->square());
    design.detail = D::count;
    item.updateStatusItem({panel("A", "One", true)});
    EXPECT_EQ(item.button()->title(), "1");
    // The text "1" beside the mark needs more than the square length.
    EXPECT_GT(item.button()->sizeHint().width(), StatusItemButton::kSquareLength);
    // The detail stays at the count, so this update differs from the last in its mark, and the new
    // one must be drawn.
    design.mark = MenuMark::pixels;
    item.updateStatusItem({});
    EXPECT_EQ(item.drawnMark(), MenuMark::pixels);
}

TEST(StatusItemView, ClicksAreRouted) {
    QWidget host;
    std::vector<StatusClickTarget> targets;
    StatusItem item({.design = {},
                     .click = [&](StatusClickTarget t, QWidget*) { targets.push_back(t); },
                     .command = {},
                     .addNavigation = {},
                     .placeItem = [&](QWidget* w) { w->setParent(&host); },
                     .placeMenuBar = {}});
    item.createStatusItem();
    // Gives the button an area for the clicks to land on.
    item.button()->resize(24, 24);
    QTest::mouseClick(item.button(), Qt::LeftButton);
    QTest::mouseClick(item.button(), Qt::RightButton);
    QTest::mouseClick(item.button(), Qt::LeftButton, Qt::ControlModifier);
    // The Super key is not Control: this left click still opens the popover, the last of the four
    // targets below.
    QTest::mouseClick(item.button(), Qt::LeftButton, Qt::MetaModifier); // the Super key
    EXPECT_EQ(targets, (std::vector{StatusClickTarget::popover, StatusClickTarget::toolsMenu,
                                    StatusClickTarget::toolsMenu, StatusClickTarget::popover}));
}

TEST(StatusItemView, LanguageCheckMovesAtOnce) {
    std::vector<std::string> chosen;
    QMenuBar* bar = nullptr;
    StatusItem item({.design = {},
                     .click = {},
                     .command = [&](MenuEntry::Command, const std::string& code) { chosen.push_back(code); },
                     .addNavigation = {},
                     .placeItem = {},
                     .placeMenuBar = [&](QMenuBar* b) { bar = b; }});
    item.installMainMenu();
    ASSERT_TRUE(bar);
    // The first entry of the first menu holds the languages, as in the tree tested above.
    auto* languages = bar->actions()[0]->menu()->actions()[0]->menu();
    auto actions = languages->actions();
    // Entry 0 follows the system, so entry 3 is supported[2]. The command callback only records
    // the code and changes no language, so the check mark must have moved on its own.
    actions[3]->trigger();
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_EQ(chosen, std::vector<std::string>{std::string(AppLanguage::supported[2])});
    // The callback gave the bar no parent, so the test deletes it.
    delete bar;
}

TEST(MenuMark, TheOutlineIsTheOtherMarksWithoutTheirMarks) {
    QImage outline = menuMarkImage(MenuMark::outline, 2);
    // 36 pixels at a scale of 2, which makes the mark 18 units wide and high.
    EXPECT_EQ(outline.size(), QSize(36, 36));
    for (auto mark : {MenuMark::wave, MenuMark::pixels}) {
        QImage image = menuMarkImage(mark, 2);
        int extra = 0, missing = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) {
                int a = qAlpha(image.pixel(x, y)), o = qAlpha(outline.pixel(x, y));
                // Counts the pixels where the mark is more opaque than the bare outline, and below
                // those where it is less. A mark may only add to the outline: some pixels more,
                // none fewer.
                extra += a > o;
                missing += a < o;
            }
        EXPECT_GT(extra, 20);
        EXPECT_EQ(missing, 0);
    }
}

} // namespace
} // namespace veluna

namespace veluna {
namespace {

TEST(Menus, ASectionTitleLongerThanTheEntriesIsShownWholeUntilTheMenuIsEmptied) {
    QMenu menu;
    menu.addAction("A");
    const std::string title = "Full Screen on Another Display";
    addMenuSection(&menu, title);
    menu.addAction("B");
    // "A" and "B" alone are far narrower than the title, so the menu must have been widened for
    // it.
    EXPECT_GT(menu.sizeHint().width(), menu.fontMetrics().horizontalAdvance(QString::fromStdString(title)));
    // Clearing has to take back the room made for the title along with the entries. If it stayed
    // reserved, the menu with only "A" would still be as wide as the title.
    clearMenu(&menu);
    menu.addAction("A");
    EXPECT_LT(menu.sizeHint().width(), menu.fontMetrics().horizontalAdvance(QString::fromStdString(title)));
}

} // namespace
} // namespace veluna
