#include <gtest/gtest.h>

#include "engine/model/AppLanguage.h"
#include "engine/model/InterfaceStrings.h"

using namespace veluna;

TEST(InterfaceStrings, LookupFillsPlaceholdersOnlyWhenTheCountMatches) {
    EXPECT_EQ(AppLanguage::text("显示器 %@", "en-US", {"2"}), "Display 2");
    EXPECT_EQ(AppLanguage::text("显示器 %@", "en-US", {}), "Display %@");
    EXPECT_EQ(AppLanguage::text("显示器 %@", "en-US", {"1", "2"}), "Display %@");
    EXPECT_EQ(AppLanguage::text("不存在 %@ 和 %@", "en-US", {"a", "b"}), "不存在 a 和 b");
    // One pass: an argument holding "%@" is inserted as it stands.
    EXPECT_EQ(AppLanguage::text("不存在 %@ 和 %@", "en-US", {"%@", "b"}), "不存在 %@ 和 b");
    EXPECT_EQ(AppLanguage::text("显示器 %@", "xx", {"2"}), "显示器 2");
}

TEST(InterfaceStrings, FirstRowKeyBeginsWithARealLineBreak) {
    EXPECT_EQ(AppLanguage::text("\n左键打开快捷面板，右键打开工具", "en-US", {}),
              "\nClick for quick controls. Right-click for tools.");
    EXPECT_EQ(InterfaceStrings::values().size(), 351u);
}

TEST(InterfaceStrings, DescribeGivesPlainForms) {
    EXPECT_EQ(describe(2), "2");
    EXPECT_EQ(describe(60.0), "60.0");
    EXPECT_EQ(describe(59.94), "59.94");
    EXPECT_EQ(L("显示器 %@", 3), "Display 3");
}
