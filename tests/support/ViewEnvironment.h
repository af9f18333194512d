#pragma once
// What a test process that makes a QApplication needs first: Qt's test locations for the settings,
// a private runtime folder (mode 0700; Qt replaces one that is not) and the offscreen platform
// (test discovery runs the program without ctest's environment). Keep the result alive.

#include <cstdlib>
#include <memory>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace veluna::test {

inline std::unique_ptr<QTemporaryDir> prepareViewEnvironment() {
    QStandardPaths::setTestModeEnabled(true);
    auto runtime = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return runtime;
}

} // namespace veluna::test
