#pragma once
// Saves a picture of a widget to build/pictures/NAME.png. Its window is shown first, off the screen,
// because layouts settle only in a shown window (a window that was never shown cuts texts that were
// set while it was hidden); a window that was hidden is hidden again.

#include <string>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "engine/model/AppLanguage.h"

namespace veluna::test {

// Every Qt warning since the last picture began (main.cpp collects them).
QStringList& pictureWarnings();

// Begins a picture in `language`: the warnings so far are dropped and the language is applied to
// the whole application; its environment is returned for the windows made afterwards.
inline LanguageEnvironment startPicture(const std::string& language) {
    pictureWarnings().clear();
    AppLanguage::shared().select(language);
    auto environment = LanguageEnvironment::current();
    environment.applyToApplication();
    return environment;
}

inline void savePicture(QWidget* widget, const QString& name) {
    QWidget* window = widget->window();
    const bool hidden = !window->isVisible();
    if (hidden) {
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
    }
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QDir folder(VELUNA_BINARY_DIR "/pictures");
    folder.mkpath(".");
    QPixmap picture = widget->grab();
    if (hidden) window->hide();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    ASSERT_TRUE(picture.save(folder.filePath(name + ".png"))) << name.toStdString();
}

} // namespace veluna::test
