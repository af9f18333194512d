#include <gtest/gtest.h>

#include "core/MemoryDefaults.h"
#include "core/SettingsDefaults.h"
#include "support/TemporaryFolder.h"

using namespace veluna;

namespace {
void exercise(Defaults& d) {
    EXPECT_FALSE(d.value("missing"));
    d.set("data", toBytes("{\"a\":1}"));
    d.set("text", std::string("ja"));
    d.set("dict", DataDictionary{{"k1", toBytes("x")}, {"k2", toBytes("")}});
    EXPECT_EQ(d.data("data"), toBytes("{\"a\":1}"));
    EXPECT_EQ(d.string("text"), "ja");
    EXPECT_EQ(d.dataDictionary("dict"), (DataDictionary{{"k1", toBytes("x")}, {"k2", toBytes("")}}));
    // A value of another kind reads as absent through the typed getters.
    EXPECT_FALSE(d.string("data"));
    EXPECT_FALSE(d.data("text"));
    d.remove("text");
    EXPECT_FALSE(d.value("text"));
}
} // namespace

TEST(Defaults, MemoryStoreKeepsThreeKindsOfValue) {
    MemoryDefaults d;
    exercise(d);
}

TEST(Defaults, SettingsStoreKeepsThreeKindsOfValueAcrossInstances) {
    test::TemporaryFolder folder;
    const QString path = QString::fromStdString(folder.file("defaults.ini"));
    {
        SettingsDefaults d(path);
        exercise(d);
    }
    SettingsDefaults again(path);
    EXPECT_EQ(again.data("data"), toBytes("{\"a\":1}"));
    EXPECT_EQ(again.dataDictionary("dict")->size(), 2u);
}
