// The veluna executable: decides its role from the command line.
#include <cstdio>

#include "app/ProcessEntry.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    veluna::Roles roles;
    roles.mirrorCheck = [](std::uint32_t, veluna::Rung) {
        std::fputs("veluna: mirror-check is not built yet.\n", stderr);
        return 1;
    };
    roles.virtualHelper = [](const std::string&) { return 1; };
    roles.application = [] {
        std::fputs("veluna: the application is not built yet.\n", stderr);
        return 1;
    };
    return veluna::runProcessEntry(args, roles);
}
