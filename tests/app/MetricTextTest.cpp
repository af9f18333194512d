#include "app/pages/MetricText.h"

#include <QFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace veluna {
namespace {

// Where the character that opens `part` is drawn on a line laid out in `direction`.
double drawnAt(const QString& text, const QString& part, Qt::LayoutDirection direction) {
    QTextLayout layout(text, QFont("Noto Sans"));
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    const qsizetype at = text.indexOf(part);
    EXPECT_GE(at, 0) << part.toStdString();
    // The middle of the character, so that a run's edge never decides.
    return (line.cursorToX(int(at)) + line.cursorToX(int(at + 1))) / 2;
}

TEST(MetricText, APartsLineReadsInTheInterfacesOrderWithEveryMetricLeftToRight) {
    // A Latin word beside a size used to join the size's run and swap places with it in Arabic.
    const std::string line =
        "2560 \u00D7 1440 \u00B7 Veluna \u0627\u0644\u0627\u0641\u062A\u0631\u0627\u0636\u064A "
        "\u00B7 60 Hz";
    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft);
        const auto direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QString shown = QString::fromStdString(inReadingOrder(line, rightToLeft));
        const double size = drawnAt(shown, "2560", direction), word = drawnAt(shown, "Veluna", direction),
                     rate = drawnAt(shown, "60 Hz", direction);
        // The parts in reading order: size, scaling, rate.
        EXPECT_EQ(size < word, !rightToLeft);
        EXPECT_EQ(word < rate, !rightToLeft);
        // Within each metric, left to right.
        EXPECT_LT(drawnAt(shown, "2560", direction), drawnAt(shown, "1440", direction));
        EXPECT_LT(drawnAt(shown, "60 Hz", direction), drawnAt(shown, "Hz", direction));
    }
}

} // namespace
} // namespace veluna
