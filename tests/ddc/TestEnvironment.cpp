// The shared interface language reads the application's settings; in tests those live in Qt's test
// location, never in the user's own settings.
#include <QStandardPaths>

namespace {
const bool testLocations = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();
} // namespace
