#include "fuzz/FuzzCheck.h"

#include <unistd.h>

#include <QtGlobal>

namespace veluna::fuzz {

const std::string& privateDirectory() {
    static const std::string path = [] {
        char name[] = "/tmp/veluna-fuzz-XXXXXX";
        require(::mkdtemp(name) != nullptr, "a private directory");
        return std::string(name);
    }();
    // Whatever the targets left in it is theirs to remove; the directory goes at exit.
    static const bool removed = [] {
        std::atexit([] { ::rmdir(path.c_str()); });
        return true;
    }();
    static_cast<void>(removed);
    return path;
}

} // namespace veluna::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}
