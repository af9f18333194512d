// A change of the interface language or of the appearance reaches every open window in place: the
// console on each page and the popover, changed while they are open, look exactly as the same
// windows made afresh in the new language and appearance.
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStyle>

#include <gtest/gtest.h>

#include "app/console/ConsolePage.h"
#include "engine/model/AppLanguage.h"
#include "pictures/Picture.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

struct Change {
    const char* from;
    bool fromDark;
    const char* to;
    bool toDark;
};

struct Shots {
    QImage console, popover;
};

class LiveChanges : public ::testing::TestWithParam<Change> {
protected:
    // A steady text cursor, so that two pictures taken at different moments can be compared.
    void SetUp() override {
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override {
        QApplication::setCursorFlashTime(flashTime_);
        AppLanguage::shared().select("");
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    int flashTime_ = 0;

    // The console on `page` for the built-in display (whose levels the system controls, so that
    // its brightness and volume sliders show), with the popover open beside it.
    static void open(ApplicationRig& rig, ConsolePage page, bool palette) {
        auto& console = rig.application->console();
        auto panels = console.model().panels();
        auto builtIn = std::ranges::find_if(panels, [](const auto& p) { return p.builtIn; });
        ASSERT_NE(builtIn, panels.end());
        console.model().setSelectedID(builtIn->display.uuid);
        console.model().setPage(page);
        console.show();
        console.model().setPalette(palette);
        ASSERT_TRUE(console.togglePopover(rig.application->statusItem().button()));
        rig.application->controller().updateControls();
        rig.settle();
    }

    static Shots shoot(ApplicationRig& rig) {
        auto& console = rig.application->console();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return {console.window()->grab().toImage(), console.popover()->grab().toImage()};
    }

    static void setDark(ApplicationRig& rig, bool dark) {
        ASSERT_TRUE(rig.system.appearance->setDarkAppearance(dark));
    }

    // The changed window is kept for a person to look at, and the fresh one beside it where they
    // differ.
    static void expectSame(const QImage& changed, const QImage& fresh, const QString& name) {
        QDir folder(VELUNA_BINARY_DIR "/pictures");
        folder.mkpath(".");
        changed.save(folder.filePath(name + "-changed.png"));
        if (changed == fresh) return;
        fresh.save(folder.filePath(name + "-fresh.png"));
        ADD_FAILURE() << name.toStdString() << " differs from a fresh window (see build/pictures)";
    }
};

TEST_P(LiveChanges, OpenWindowsLookAsIfMadeAfresh) {
    const auto change = GetParam();
    // Every page, and the first once more with the quick-actions palette over it.
    std::vector<std::pair<ConsolePage, bool>> views;
    for (auto [page, name] : RawValues<ConsolePage>::table)
        views.emplace_back(page, false);
    views.emplace_back(ConsolePage::display, true);
    for (auto [page, palette] : views) {
        SCOPED_TRACE(std::string(rawValue(page)) + (palette ? " with the palette" : ""));
        startPicture(change.from);
        ApplicationRig changed;
        setDark(changed, change.fromDark);
        changed.launch();
        open(changed, page, palette);
        AppLanguage::shared().select(change.to);
        setDark(changed, change.toDark);
        // The system tells of the new appearance with its next publish.
        changed.application->controller().updateControls();
        changed.settle();
        auto after = shoot(changed);

        startPicture(change.to);
        ApplicationRig fresh;
        setDark(fresh, change.toDark);
        fresh.launch();
        open(fresh, page, palette);
        auto expected = shoot(fresh);

        QString prefix = QString("%1-to-%2-page%3%4")
                             .arg(change.from, change.to)
                             .arg(int(page))
                             .arg(palette ? "-palette" : "");
        expectSame(after.console, expected.console, prefix + "-console");
        expectSame(after.popover, expected.popover, prefix + "-popover");
        EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, LiveChanges,
                         ::testing::Values(Change{"en-US", false, "ar", true},
                                           Change{"ar", true, "en-US", false}),
                         [](const auto& info) {
                             return std::string(info.param.fromDark ? "ArabicDarkToEnglishLight"
                                                                    : "EnglishLightToArabicDark");
                         });

} // namespace
} // namespace veluna::test
