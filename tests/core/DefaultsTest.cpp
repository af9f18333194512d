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

// A value of a kind the stores do not use is shown, not hidden, and copies unchanged: at the top
// level and as a dictionary entry, in both backends.
TEST(Defaults, ValuesOfOtherKindsReadAsForeignAndCopyUnchanged) {
    test::TemporaryFolder dir;
    SettingsDefaults settings(QString::fromStdString(dir.file("defaults.ini")));
    MemoryDefaults memory;
    for (Defaults* d : std::initializer_list<Defaults*>{&memory, &settings}) {
        d->set("number", *SettingsDefaults::fromVariant(QVariant(5)));
        d->set("dict", *SettingsDefaults::fromVariant(QVariantMap{{"data", QByteArray("x")}, {"text", "y"}}));
        auto number = d->value("number");
        ASSERT_TRUE(number);
        ASSERT_TRUE(std::holds_alternative<ForeignValue>(*number));
        EXPECT_EQ(std::get<ForeignValue>(*number).description, "int 5");
        auto dict = d->dataDictionary("dict");
        ASSERT_TRUE(dict);
        EXPECT_EQ(dict->at("data"), (std::variant<Bytes, ForeignValue>(toBytes("x"))));
        EXPECT_TRUE(std::holds_alternative<ForeignValue>(dict->at("text")));
        d->set("copy", *d->value("dict"));
        EXPECT_EQ(d->value("copy"), d->value("dict"));
    }
    // Written back, the foreign entry is the text it was.
    SettingsDefaults again(QString::fromStdString(dir.file("defaults.ini")));
    auto copy = again.dataDictionary("copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->at("text"), (std::variant<Bytes, ForeignValue>(ForeignValue{"QString y", {}})));
}
