// The process tests' executable is also a veluna entry: started with "--virtual-helper" by a test,
// it is a real helper child whose parent runs the same executable.
#include <gtest/gtest.h>

#include "app/ProcessEntry.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--virtual-helper")
        return veluna::runProcessEntry(args, veluna::processRoles());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
