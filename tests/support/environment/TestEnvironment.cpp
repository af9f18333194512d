// Every test process gets folders of its own for settings, data and caches, so that no test reads
// or writes the user's own settings, and tests running at the same time never share a settings
// file (the interface language, for one, is read from the application's settings). Processes a
// test starts inherit them.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct PrivateHomes {
    std::string root; // empty in a process that inherited its parent's folders
    PrivateHomes() {
        if (std::getenv("VELUNA_TEST_HOMES")) return;
        char pattern[] = "/tmp/veluna-home-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        root = pattern;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
            auto folder = root + "/" + name;
            std::filesystem::create_directory(folder);
            ::setenv(name, folder.c_str(), 1);
        }
        // Qt's test mode keeps settings under $HOME/.qttest, whatever the XDG folders say.
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("VELUNA_TEST_HOMES", root.c_str(), 1);
    }
    ~PrivateHomes() {
        if (root.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const PrivateHomes homes;

} // namespace
