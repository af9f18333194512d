#include <gtest/gtest.h>

#include <vector>

#include "engine/model/ModeSearch.h"

using namespace veluna;

namespace {

struct Case {
    const char* text;
    const char* query;
    bool matches;
};

} // namespace

TEST(ModeSearch, MatchesEveryWordAnywhereInTheText) {
    for (auto c : std::vector<Case>{
             {"Display Settings", "disp set", true},
             {"Display Settings", "settings display", true},
             {"Display Settings", "  ", true},
             {"Display Settings", "", true},
             {"Display Settings", "xyz", false},
             {"Display Settings", "disp xyz", false},
             {"Display Settings", "ysett", true}, // the text loses its spaces
             {"2560 \u00D7 1440", "2560x1440", true},
             {"2560x1440", "2560\u00D71440", true},
             {"Display\tSettings\n", "DISPLAYSETTINGS", true},
             {"\u00C9CRAN PRINCIPAL", "\u00E9cran", true},             // Unicode lower-casing
             {"Ecran\u3000Principal", "ecranprincipal", true},         // ideographic space is white space
             {"\u5207\u6362\u5206\u8FA8\u7387", "\u5206\u8FA8", true}, // 切换分辨率 / 分辨
             {"", "a", false},
         })
        EXPECT_EQ(ModeSearch::matches(c.text, c.query), c.matches) << c.text << " / " << c.query;
}

TEST(ModeSearch, ModeQueriesCompareNumbersRatesAndSizesAsValues) {
    const char* mode = "1920 \u00D7 1080 Veluna 60 Hz";
    for (auto c : std::vector<Case>{
             {mode, "", true},
             {mode, " \t", true},
             // Numbers: any number word of the same value.
             {mode, "60", true},
             {mode, "1080", true},
             {mode, "60.0", true},
             {mode, "+60", true},
             {mode, "6", false}, // not a substring search
             {mode, "108", false},
             // Rates: the last number before a "hz".
             {mode, "60hz", true},
             {mode, "60.0hz", true},
             {mode, "60HZ", true},
             {mode, "1080hz", false},
             {mode, "120hz", false},
             {"1920 \u00D7 1080 160 Hz", "60hz", false},
             {"59.94 Hz", "59.94hz", true},
             {"59,94 Hz", "59.94hz", true},
             {"1920 \u00D7 1080 60 Hz \u00B7 120 Hz", "120hz", true},
             // Sizes: a whole size word, never a part of one.
             {mode, "1920\u00D71080", true},
             {mode, "1920x1080", true},
             {mode, "1920*1080", true},
             {mode, "1920\uFF0A1080", true},
             {mode, "1920X1080", true},
             {mode, "1920x108", false},
             {mode, "01920x1080", false},
             {mode, "1080x1920", false},
             // Everything else: a substring of the text without white space.
             {mode, "veluna", true},
             {mode, "luna60", true},
             {mode, "hidpi", false}, // the description does not hold the word
             {mode, "x", true},
             {mode, "hz", true},
             {mode, "1920x", true},                      // one integer part: substring
             {mode, "99999999999999999999x1080", false}, // not 64-bit integers: substring, absent
             {mode, "inf", false},                       // words, not numbers
             {"Info 60 Hz", "inf", true},
             {"Info 60 Hz", "nan", false},
             // Beyond a double's range a token is still a number: infinite, or zero below it.
             {"0 Hz", "1e-400", true},
             {"0 Hz", "-1e-400hz", true},
             {"1e400 Hz", "1e400", false}, // no number word is infinite
             // Every token must match.
             {mode, "1920x1080 60hz veluna", true},
             {mode, "1920x1080 50hz", false},
         })
        EXPECT_EQ(ModeSearch::matchesMode(c.text, c.query), c.matches) << c.text << " / " << c.query;
}

TEST(ModeSearch, ModeQueriesAcceptCommasAndUnicodeDigits) {
    for (auto c : std::vector<Case>{
             {"59.94 Hz", "59,94", true},
             {"59,94 Hz", "59.94", true},
             {"143.856 Hz", "143.856", true},
             {"143.856 Hz", "143.86", false},
             // A numeric character that is not an ASCII digit splits no word but reads as no number.
             {"1920 \u00D7 1080 \u0663", "\u0663", true},
             {"1920x1080\u4E8C", "1920x1080", false}, // 二 has a numeric value: the size word is longer
             {"1920x1080\u500D", "1920x1080", true},  // 倍 has none
         })
        EXPECT_EQ(ModeSearch::matchesMode(c.text, c.query), c.matches) << c.text << " / " << c.query;
}
