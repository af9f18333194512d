/*
 * Holds the steps of the stored JSON keys that do not depend on the decoded type: reporting
 * faults, backing up and encoding. The header's templates collect losses in a Reading, encode the
 * new value, and only then back up the old one and overwrite it.
 */
#include "core/StoredJson.h"

#include <cmath>
#include <mutex>
#include <set>

#include "core/Log.h"

namespace veluna::stored {

std::string backupKey(const std::string& key) {
    return key + ".unreadable";
}

void reportFault(const std::string& key, const json::DecodeError& error) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::string line = key + ": " + error.describe();
    {
        std::lock_guard lock(mutex);
        // The line combines key and fault, so rereading the same bad value logs nothing more,
        // while a different fault under that key is still reported.
        if (!reported.insert(line).second) return;
    }
    qCWarning(lcDisplay, "stored value %s: skipping what cannot be read (%s)", key.c_str(),
              error.describe().c_str());
}

void keepIfLossy(Defaults& defaults, const std::string& key, const Reading& reading) {
    if (!reading.lossy()) return;
    // Copies what is stored at this moment, so the call has to come before the key is set or
    // removed.
    auto value = defaults.value(key);
    if (!value) return;
    defaults.set(backupKey(key), std::move(*value));
    qCWarning(lcDisplay, "stored value %s: kept what could not be read under %s before rewriting it",
              key.c_str(), backupKey(key).c_str());
}

namespace {
bool finite(const json::Json& j) {
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured())
        for (const auto& e : j)
            if (!finite(e)) return false;
    return true;
}
} // namespace

std::optional<Bytes> encodeData(const json::Json& value) {
    // JSON has no form for NaN or infinity; one at any depth, as in [1, [NaN]], rejects the whole
    // value.
    if (!finite(value)) return std::nullopt;
    try {
        return toBytes(json::write(value));
    } catch (const json::Json::exception&) { // text that is not UTF-8
        return std::nullopt;
    }
}

} // namespace veluna::stored
