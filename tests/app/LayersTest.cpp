// The application's folders form layers: a folder includes its own headers and those of the layers
// below it, never one above, so a change to a view cannot reach back into the controller's records
// and the console's types stay usable without the pages and tools built on them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The layer of each folder of src/app ("" is the folder's top: the composition of the processes).
// Folders of one layer do not include each other either.
const std::map<std::string, int> kLayers = {
    {"hardware", 0}, {"desk", 0},       {"updates", 0}, {"console", 1}, {"levels", 2},
    {"pages", 2},    {"controller", 3}, {"ui", 4},      {"", 5},
};

std::string folderOf(const std::filesystem::path& relative) {
    auto it = relative.begin();
    return std::next(it) == relative.end() ? std::string() : it->string();
}

TEST(Layers, NoFolderOfTheApplicationIncludesOneAboveIt) {
    const std::filesystem::path root = std::filesystem::path(VELUNA_SOURCE_DIR) / "src/app";
    const std::regex include(R"(^\s*#\s*include\s*"app/([a-z]+)/)");
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const auto relative = entry.path().lexically_relative(root);
        const auto from = folderOf(relative);
        ASSERT_TRUE(kLayers.contains(from)) << "src/app/" << from << " has no layer here";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const auto to = m[1].str();
            ASSERT_TRUE(kLayers.contains(to))
                << relative << ":" << number << " includes a folder with no layer";
            if (to != from && kLayers.at(to) >= kLayers.at(from))
                faults.push_back(relative.string() + ":" + std::to_string(number) + " includes app/" + to);
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
