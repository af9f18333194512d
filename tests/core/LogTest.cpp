/*
 * Checks the default levels of three Qt logging categories, then that a filter rule switches their
 * traces on.
 */
#include <gtest/gtest.h>

#include "core/Log.h"

namespace {

// A terminal shows Veluna's failures only: traces wait until the logging rules ask for them.
TEST(Log, OnlyWarningsAndWorseAreShownUnlessAskedFor) {
    // Rules from the environment would hide the defaults tested here.
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        GTEST_SKIP() << "logging rules of the environment";
    for (const QLoggingCategory* category : {&lcDisplay(), &lcVirtual(), &lcLevelHud()}) {
        EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
        EXPECT_FALSE(category->isInfoEnabled()) << category->categoryName();
        EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
    }
    // Filter rules apply to the whole process, so they are changed only after the defaults have
    // been read.
    QLoggingCategory::setFilterRules("local.veluna.*=true");
    EXPECT_TRUE(lcDisplay().isInfoEnabled());
    EXPECT_TRUE(lcVirtual().isDebugEnabled());
    QLoggingCategory::setFilterRules("");
}

} // namespace
