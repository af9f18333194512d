#pragma once
// What the fuzz targets check with. A broken expectation aborts with its text, so that libFuzzer
// keeps the input that broke it. Every target links FuzzCheck.cpp, which drops log messages before
// the first input (they are still formatted, so that the code that builds them runs as for a user).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Json.h"

namespace veluna::fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// A decoded value re-encodes to JSON that decodes to the same value.
template <class T> void requireRoundTrip(const T& value, const char* what) {
    auto again = json::decode<T>(json::encode(value));
    require(again && *again == value, what);
}

// A new directory of this process's own under /tmp, made once (a socket, a settings file).
const std::string& privateDirectory();

} // namespace veluna::fuzz
