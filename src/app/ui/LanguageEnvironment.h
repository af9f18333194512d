#pragma once
// The interface language applied to a tree of views: its locale, its layout direction (right to
// left for Arabic) and, for Chinese, Japanese and Korean, the font family whose glyph shapes fit the
// language (the shapes would otherwise follow the process's LANG); for Hindi and Thai the family
// that shapes their script (the Latin family would be picked for it and cannot).

#include <string_view>

#include <QFont>
#include <QLocale>

class QWidget;

namespace veluna {

struct LanguageEnvironment {
    QLocale locale;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString fontFamily; // empty: the default family

    static LanguageEnvironment of(std::string_view language);
    // The interface language now in use.
    static LanguageEnvironment current();

    // `base` in the language's families.
    QFont font(QFont base) const;

    // Menus, popups and dialogs do not inherit these from the window that opens them, so they are
    // set application-wide as well as on each window.
    void applyToApplication() const;
    void apply(QWidget* window) const;
};

} // namespace veluna
