/*
 * Checks the table of interface texts from three sides: what a lookup returns, whether the raw
 * embedded text keeps its format, and whether the literal keys in the program's sources have a
 * row. check() walks the tab-separated rows and gathers faults instead of stopping at the first;
 * it runs on the real table and on small ones with a planted fault. requestedKeys() is a small
 * scanner for C++ source, tried on a sample and run over the source tree. Columns follow the order
 * of AppLanguage::supported, with English in cell 0 and the key in cell 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/AppLanguage.h"
#include "engine/model/InterfaceStrings.h"

using namespace veluna;

// With one placeholder, one argument fills it, while none or two leave "%@" standing. A key
// without a row serves as its own text and is still filled, and an unknown language code such as
// "xx" falls back to the key, not to English.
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
    // The key here holds a real line-break character, while the raw table writes a backslash and
    // an n. The lookup succeeds only because the table is converted when it is read.
    EXPECT_EQ(AppLanguage::text("\n左键打开快捷面板，右键打开工具", "en-US", {}),
              "\nClick for quick controls. Right-click for tools.");
    // The number of rows is fixed here and again in the test of the embedded table; adding or
    // removing a row means changing both.
    EXPECT_EQ(InterfaceStrings::values().size(), 352u);
}

TEST(InterfaceStrings, DescribeGivesPlainForms) {
    // An integer prints bare, but a double keeps a decimal part even when it is whole, so 2 gives
    // "2" and 60.0 gives "60.0".
    EXPECT_EQ(describe(2), "2");
    EXPECT_EQ(describe(60.0), "60.0");
    EXPECT_EQ(describe(59.94), "59.94");
    // Plain decimal digits even where an exponent form would be shorter.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{100000.0, "100000.0"}, {8294400.0, "8294400.0"}, {0.0001, "0.0001"}, {-0.0, "-0.0"},
                 {0.5, "0.5"},           {-250000.0, "-250000.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.value), c.text) << c.value;
    // L() uses the current language, which can differ between machines, so the expected text is
    // looked up in that same language and not written out.
    EXPECT_EQ(L("显示器 %@", 3), AppLanguage::text("显示器 %@", AppLanguage::shared().current(), {"3"}));
}

namespace {
// Counts occurrences that do not overlap, going on after each hit, so "%@%@%" holds "%@" twice.
// `what` must not be empty: the search would then find the same place forever.
std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each language's word for a thing the interface names in several rows.
struct Term {
    std::string_view code;
    std::string_view english; // lower case, as it stands in the English cell
    std::vector<std::string_view> forms;
};
// Forms are looked for as plain substrings with letter case, and one of them is enough. That is
// why some entries list a capital and a small spelling, and why the Russian word for gray shades
// stops at its stem, leaving room for case endings. The first form is the one a fault message
// names.
const std::vector<Term> glossary{
    {"fr", "built-in display", {"\u00C9cran int\u00E9gr\u00E9"}},
    {"pt-BR", "built-in display", {"Tela integrada", "Tela Integrada"}},
    {"it", "built-in display", {"Display integrato"}},
    {"es-ES", "allow veluna", {"a Veluna"}}, // the permission is given to Veluna
    {"ru",
     "right-click",
     {"\u043F\u0440\u0430\u0432\u043E\u0439 \u043A\u043D\u043E\u043F\u043A\u043E\u0439"}},
    {"ru", "grayscale", {"\u043E\u0442\u0442\u0435\u043D\u043A", "\u041E\u0442\u0442\u0435\u043D\u043A"}},
};

struct TableCheck {
    // Counts the rows that are not empty, including those with faults.
    std::size_t rows = 0;
    std::vector<std::string> faults; // "line N, code: what"
};

// The format rules of the embedded table, checked on the raw text as translators deliver it.
TableCheck check(std::string_view text) {
    TableCheck out;
    auto fault = [&](std::size_t line, std::string_view code, const std::string& what) {
        out.faults.push_back("line " + std::to_string(line) + (code.empty() ? "" : ", " + std::string(code)) +
                             ": " + what);
    };
    // The set, like the cells, holds views into `text` and copies nothing.
    std::set<std::string_view> keys;
    std::size_t line = 0;
    for (std::size_t start = 0; start < text.size();) {
        // A last row without a line break ends at the end of the text. One break after it adds no
        // row, since `start` then equals the size, but a second break gives an empty row.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (row.empty()) {
            fault(line, "", "empty row");
            continue;
        }
        ++out.rows;
        std::vector<std::string_view> cells;
        // Splits at each tab and keeps empty cells, so a missing translation stays in its column
        // and is reported there.
        for (std::size_t from = 0;;) {
            const std::size_t tab = row.find('\t', from);
            cells.push_back(
                row.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        // The columns are matched to languages by position alone. With a wrong number of cells the
        // later ones could be blamed on the wrong language, so the row is not checked further.
        if (cells.size() != AppLanguage::supported.size()) {
            fault(line, "", std::to_string(cells.size()) + " cells");
            continue;
        }
        const std::string_view key = cells[1];
        if (!keys.insert(key).second) fault(line, "", "repeated key " + std::string(key));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto code = AppLanguage::supported[i];
            const std::string_view cell = cells[i];
            if (cell.empty()) {
                fault(line, code, "empty cell");
                continue;
            }
            // Placeholders are compared with the key's by number, since a lookup fills them only
            // when the number of arguments fits.
            if (count(cell, "%@") != count(key, "%@"))
                fault(line, code, "placeholder count of " + std::string(cell));
            if (cell.find('\r') != std::string_view::npos) fault(line, code, "carriage return");
            // In the raw text a backslash is allowed only as the start of a written line break. A
            // backslash with a t counts as one backslash and no break, so the numbers differ.
            if (count(cell, "\\") != count(cell, "\\n"))
                fault(line, code, "a backslash that is no line break");
            // A cell may have fewer breaks than the key, but none at all when the key has none. A
            // break at the very start is stricter: the next check demands it wherever the key has
            // it.
            if (count(cell, "\\n") > 0 && count(key, "\\n") == 0)
                fault(line, code, "a line break the key lacks");
            if (key.starts_with("\\n") && !cell.starts_with("\\n"))
                fault(line, code, "lost the leading line break");
            // front() and back() need a character to read; empty cells have already been passed
            // over above.
            if (cell.front() == ' ' || cell.back() == ' ') fault(line, code, "blank at an end");
            // The caller appends what follows a text; a colon is the key's to give.
            auto endsWithColon = [](std::string_view t) { return t.ends_with(":") || t.ends_with("\uFF1A"); };
            if (endsWithColon(cell) && !endsWithColon(key)) fault(line, code, "a colon the key lacks");
            // One term per language for one thing, in every row that names it.
            std::string english(cells[0]);
            // The glossary holds its English in lower case, so the cell is lowered first and
            // "Right-click" is found too. The parameter is unsigned because tolower is undefined
            // for negative character values.
            std::ranges::transform(english, english.begin(), [](unsigned char c) { return std::tolower(c); });
            for (const auto& term : glossary)
                if (term.code == code && english.find(term.english) != std::string::npos &&
                    std::ranges::none_of(term.forms,
                                         [&](std::string_view f) { return cell.find(f) != cell.npos; }))
                    fault(line, code, "not the term " + std::string(term.forms.front()));
            // Names, units and symbols that no translation changes.
            for (std::string_view kept :
                 {"Veluna", "HDR", "RGB", "DDC/CI", "ICC", "Hz", "CGError", "macOS", "%@%@%", "\u00D7"})
                if (cells[0].find(kept) != std::string_view::npos &&
                    cell.find(kept) == std::string_view::npos)
                    fault(line, code, "lost " + std::string(kept));
        }
    }
    return out;
}

std::string row(std::vector<std::string> cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? "\t" : "") + cells[i];
    return out;
}
// Puts the English text in every column but the key's. No rule objects to an untranslated text as
// such, so the row passes unless a glossary term asks for the language's own word.
std::vector<std::string> fill(std::string en, std::string key) {
    std::vector<std::string> cells(AppLanguage::supported.size(), en);
    cells[1] = std::move(key);
    return cells;
}
} // namespace

TEST(InterfaceStrings, EmbeddedTableKeepsItsFormat) {
    const auto result = check(InterfaceStrings::embeddedText());
    EXPECT_EQ(result.rows, 352u);
    for (const auto& f : result.faults)
        ADD_FAILURE() << f;
    // Rows sharing a key would leave fewer entries than rows, so this also ties the parsed table
    // to the raw one.
    EXPECT_EQ(InterfaceStrings::values().size(), result.rows);
}

TEST(InterfaceStrings, FormatCheckFindsTranslationFaults) {
    auto good = fill("Display %@", "显示器 %@");
    struct Case {
        std::string table, fault;
    } cases[] = {
        {row(good) + "\n", ""},
        {row(good) + "\n\n", "line 2: empty row"},
        {row(std::vector<std::string>(good.begin(), good.end() - 1)), "line 1: 19 cells"},
        {row(good) + "\n" + row(good), "line 2: repeated key 显示器 %@"},
        {[&] {
             auto c = good;
             c[6] = "";
             return row(c);
         }(),
         "line 1, fr: empty cell"},
        {[&] {
             auto c = good;
             c[5] = "Anzeige";
             return row(c);
         }(),
         "line 1, de: placeholder count of Anzeige"},
        {[&] {
             auto c = good;
             c[19] += "\r";
             return row(c);
         }(),
         "line 1, vi: carriage return"},
        {[&] {
             auto c = good;
             c[3] = "ディスプレイ\\t%@";
             return row(c);
         }(),
         "line 1, ja: a backslash that is no line break"},
        {[&] {
             auto c = good;
             // The placeholder is kept, so the added break is the only fault.
             c[4] = "\\n%@";
             return row(c);
         }(),
         "line 1, ko: a line break the key lacks"},
        {[&] {
             auto c = fill("Veluna HDR %@", "Veluna HDR %@");
             c[7] = "Велуна HDR %@";
             return row(c);
         }(),
         "line 1, ru: lost Veluna"},
        {[&] {
             auto c = fill("Desktop area %@%@%", "桌面面积 %@%@%");
             c[8] = "Área %@ %@ %";
             return row(c);
         }(),
         "line 1, es-ES: lost %@%@%"},
        {[&] {
             auto c = fill("\\nClick.", "\\n左键");
             // The break has moved to the end. The key has a break too, so only the rule about the
             // leading one objects.
             c[2] = "點按。\\n";
             return row(c);
         }(),
         "line 1, zh-Hant: lost the leading line break"},
        {[&] {
             auto c = good;
             c[10] += " ";
             return row(c);
         }(),
         "line 1, it: blank at an end"},
        {[&] {
             auto c = fill("Current selection", "当前");
             c[5] = "Aktuelle Auswahl:";
             return row(c);
         }(),
         "line 1, de: a colon the key lacks"},
        {[&] {
             auto c = fill("Built-in Display", "内置显示屏");
             // The French cell and the second Portuguese spelling are accepted forms, which leaves
             // the Italian cell as the only fault.
             c[6] = "\u00C9cran int\u00E9gr\u00E9";
             c[9] = "Tela Integrada";
             c[10] = "Monitor integrato";
             return row(c);
         }(),
         "line 1, it: not the term Display integrato"},
    };
    // The whole list of faults is compared, so a planted fault must trip its own rule and no
    // other. An empty `fault` marks a table that has to pass.
    for (const auto& c : cases) {
        auto result = check(c.table);
        if (c.fault.empty())
            EXPECT_TRUE(result.faults.empty());
        else
            EXPECT_EQ(result.faults, std::vector<std::string>{c.fault});
    }
}

// The palette's search words: every language keeps the Chinese and English words of the key, so a
// search in either finds the command whatever the interface language (letter case aside).
TEST(InterfaceStrings, KeywordRowsKeepTheKeyWordsInEveryLanguage) {
    // Only A to Z are changed; the bytes of Chinese and other non-ASCII characters pass through
    // untouched.
    const auto lower = [](std::string s) {
        for (auto& ch : s)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        return s;
    };
    const auto words = [&](const std::string& text) {
        std::set<std::string> out;
        for (std::size_t from = 0; from <= text.size();) {
            auto blank = std::min(text.find(' ', from), text.size());
            out.insert(lower(text.substr(from, blank - from)));
            from = blank + 1;
        }
        return out;
    };
    for (const char* key : {"分辨率 缩放 refresh resolution", "对齐 布局 layout", "HDR ICC 旋转 色彩 预览",
                            "纯色 坏点 灰阶 test", "亮度 模板 scenes brightness", "brightness 调亮 调暗",
                            "图标 刷新率 状态栏", "收藏 favorite"}) {
        // The key has to match a row exactly, blanks included. A miss ends the test because the
        // row is read through the iterator below.
        const auto row = InterfaceStrings::values().find(key);
        ASSERT_NE(row, InterfaceStrings::values().end()) << key;
        // Starts at 2, past the English column and the key's own.
        for (std::size_t i = 2; i < AppLanguage::supported.size(); ++i) {
            const auto code = std::string(AppLanguage::supported[i]);
            const auto cell = words(row->second.at(code));
            // Whole words are compared, in whatever order, and a language may add words of its
            // own.
            for (const auto& w : words(key))
                EXPECT_TRUE(cell.count(w)) << code << " lost \"" << w << "\" in " << row->second.at(code);
        }
    }
}

namespace {
// The string literals of the key argument of every L(...) call in C++ source: all literals up to the
// argument's end, so that both keys of `L(dim ? "a" : "b")` count. Comments are skipped; adjacent
// literals join as the compiler joins them.
std::vector<std::string> requestedKeys(std::string_view code) {
    std::vector<std::string> keys;
    auto isIdentifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Reads the literal whose quote is at `i`; leaves `i` after it.
    auto literal = [&](std::size_t& i) {
        // Decodes \n and \t; another escape gives the character after the backslash, which suits
        // \" and \\. The two steps of `i` outside the loop body pass the opening and the closing
        // quote.
        std::string out;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
            if (code[i] != '\\' || i + 1 >= code.size()) {
                out += code[i];
                continue;
            }
            const char e = code[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        ++i;
        return out;
    };
    auto skipComment = [&](std::size_t& i) {
        if (code.compare(i, 2, "//") == 0)
            i = std::min(code.find('\n', i), code.size());
        else if (code.compare(i, 2, "/*") == 0)
            i = std::min(code.find("*/", i) + 2, code.size());
        else
            return false;
        return true;
    };
    for (std::size_t i = 0; i < code.size();) {
        // Comments, strings and character literals are passed over before the test for a call, so
        // an L( inside one of them does not count.
        if (skipComment(i)) continue;
        if (code[i] == '"') {
            literal(i);
            continue;
        }
        if (code[i] == '\'') {
            // The search for the closing quote starts behind the character itself. In '\'' the
            // escaped quote stands at i + 2 and the closing one at i + 3, hence 3 after a
            // backslash and 2 otherwise.
            i = std::min(code.find('\'', i + (code[i + 1] == '\\' ? 3 : 2)) + 1, code.size());
            continue;
        }
        // A letter, digit or underscore before the L means the end of a longer name, as in
        // ML("other").
        if (code[i] != 'L' || code.compare(i, 2, "L(") != 0 || (i > 0 && isIdentifier(code[i - 1]))) {
            ++i;
            continue;
        }
        // Counts the parentheses opened inside the argument. A comma or closing one at depth 0
        // ends the key, so in L("jo" "ined", f("arg")) the scan stops before f. The outer loop
        // goes on from there and can still find calls in the later arguments.
        int depth = 0;
        bool joining = false;
        for (i += 2; i < code.size(); ++i) {
            if (skipComment(i)) {
                // Steps back one because the loop's own increment follows; the same holds after a
                // literal below.
                --i;
                continue;
            }
            const char c = code[i];
            if (c == '"') {
                auto text = literal(i);
                if (joining)
                    keys.back() += text;
                else
                    keys.push_back(text);
                joining = true;
                --i;
                continue;
            }
            // Blanks and comments between two literals keep them joined, as in "jo" "ined".
            // Anything else, such as the colon in `"b" : "c"`, makes the next literal a key of its
            // own.
            if (!std::isspace(static_cast<unsigned char>(c))) joining = false;
            if (c == '(') ++depth;
            if ((c == ')' || c == ',') && depth == 0) break;
            if (c == ')') --depth;
        }
    }
    return keys;
}
} // namespace

TEST(InterfaceStrings, TheKeyScannerFindsEveryLiteralKeyOfACall) {
    // In the raw string \n is two characters, as in a source file, while the expected key has a
    // real line break, so decoding is tested too. L(name) has no literal and adds nothing.
    EXPECT_EQ(requestedKeys(R"(x = L("a %@", n); y = L(dim ? "b" : "c\n"); // L("not code")
              z = ML("other"); w = L("jo" "ined", f("arg")); /* L("no") */ v = L(name);)"),
              (std::vector<std::string>{"a %@", "b", "c\n", "joined"}));
}

// A key mistyped in code would show the key itself in every language: every literal key the
// program asks for must be a row of the table.
TEST(InterfaceStrings, EveryKeyTheCodeAsksForIsInTheTable) {
    const auto& table = InterfaceStrings::values();
    std::vector<std::string> missing;
    std::size_t asked = 0;
    // VELUNA_SOURCE_DIR has to be defined as a string literal, since it is joined with "/src" at
    // compile time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELUNA_SOURCE_DIR "/src")) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream file(entry.path());
        std::stringstream code;
        code << file.rdbuf();
        for (const auto& key : requestedKeys(code.str())) {
            ++asked;
            if (!table.contains(key)) missing.push_back(entry.path().filename().string() + ": " + key);
        }
    }
    EXPECT_GT(asked, 0u) << "no L(...) call found: the scan looks in the wrong place";
    // Comparing with an empty list prints each missing key with its file name when the test fails.
    EXPECT_EQ(missing, std::vector<std::string>{});
}
