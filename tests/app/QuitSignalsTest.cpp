#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "app/ui/QuitSignals.h"

namespace veluna::test {
namespace {

// Each ending signal reaches the quit callback on the main thread, and the process lives on; until
// the event loop reads it, it is pending.
TEST(QuitSignals, EndingSignalsQuitThroughTheEventLoop) {
    int quits = 0;
    QuitSignals quitSignals([&] { ++quits; });
    ASSERT_TRUE(quitSignals.installed());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        int before = quits;
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(quits, before) << "the handler itself runs nothing";
        EXPECT_TRUE(quitSignals.requested()) << "it waits for the event loop, however long the start takes";
        QElapsedTimer waited;
        waited.start();
        while (quits == before && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(quits, before + 1) << signal;
        EXPECT_FALSE(quitSignals.requested());
    }
}

} // namespace
} // namespace veluna::test
