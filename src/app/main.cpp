// The veluna executable: decides its role from the command line.
#include "app/ProcessEntry.h"

int main(int argc, char** argv) {
    return veluna::runProcessEntry(std::vector<std::string>(argv + 1, argv + argc), veluna::processRoles());
}
