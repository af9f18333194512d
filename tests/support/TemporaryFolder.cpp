/*
 * Makes the folder with mkdtemp, which writes the unique name into the pattern, and deletes it
 * recursively, ignoring errors on the way out.
 */
#include "support/TemporaryFolder.h"

#include <stdexcept>

#include <unistd.h>

namespace veluna::test {

TemporaryFolder::TemporaryFolder() {
    char pattern[] = "/tmp/veluna-test-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace veluna::test
