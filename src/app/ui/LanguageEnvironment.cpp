/*
 * Maps a language code to a locale, a layout direction and a font family, then hands them to Qt.
 * of() does the mapping, current() runs it on the code now in use, and the two apply methods push
 * the result out. Only applyToApplication() sets the font, and only apply() sets the locale.
 */
#include "app/ui/LanguageEnvironment.h"

#include <QApplication>
#include <QWidget>

#include "engine/model/AppLanguage.h"

namespace veluna {

LanguageEnvironment LanguageEnvironment::of(std::string_view language) {
    LanguageEnvironment e;
    QString code = QString::fromUtf8(language.data(), qsizetype(language.size()));
    // QString(code) is a copy, so "zh-Hans" becomes "zh_Hans" for QLocale while `code` keeps its
    // hyphen for the comparisons below.
    e.locale = QLocale(QString(code).replace('-', '_'));
    e.direction = code == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
    if (code == "zh-Hans")
        e.fontFamily = "Noto Sans CJK SC";
    else if (code == "zh-Hant")
        e.fontFamily = "Noto Sans CJK TC";
    else if (code == "ja")
        e.fontFamily = "Noto Sans CJK JP";
    else if (code == "ko")
        e.fontFamily = "Noto Sans CJK KR";
    else if (code == "hi")
        e.fontFamily = "Noto Sans Devanagari";
    else if (code == "th")
        e.fontFamily = "Noto Sans Thai";
    return e;
}

LanguageEnvironment LanguageEnvironment::current() {
    return of(AppLanguage::shared().current());
}

QFont LanguageEnvironment::font(QFont base) const {
    // Qt tries the families in order; size and weight stay those of `base`.
    base.setFamilies(fontFamily.isEmpty() ? QStringList{"Noto Sans"} : QStringList{fontFamily, "Noto Sans"});
    return base;
}

void LanguageEnvironment::applyToApplication() const {
    QApplication::setLayoutDirection(direction);
    QApplication::setFont(font(QApplication::font()));
}

void LanguageEnvironment::apply(QWidget* window) const {
    window->setLocale(locale);
    window->setLayoutDirection(direction);
}

} // namespace veluna
