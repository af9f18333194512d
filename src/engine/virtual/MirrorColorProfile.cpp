/*
 * Copies a monitor's RGB profile into a file of its own and makes that file the custom profile of
 * another display. make reads the bytes and derives both the fingerprint and the file name from
 * them; apply then does only the work still needed. The fingerprint ties the two together, since
 * it treats profiles that differ only in date or profile ID as the same.
 */
#include "engine/virtual/MirrorColorProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/FileRead.h"
#include "core/UUIDText.h"
#include "engine/virtual/DisplayColorProfile.h"
#include "engine/virtual/ICC.h"

namespace veluna {

namespace {
// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves an earlier copy whole.
bool writeAtomically(const std::string& path, const Bytes& data) {
    QString target = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return false;
    auto size = qint64(data.size());
    if (file.write(reinterpret_cast<const char*>(data.data()), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace

std::filesystem::path MirrorColorProfile::defaultFolder() {
    auto base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    return std::filesystem::path(base) / "Veluna" / "Mirror Profiles";
}

MirrorColorProfile::Fingerprint MirrorColorProfile::fingerprintOf(const Bytes& data) {
    QByteArray copy(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    // Shorter data has no complete ICC header and is hashed as it stands, which also keeps the
    // fills below inside the buffer.
    if (copy.size() >= 128) {
        std::fill(copy.begin() + 24, copy.begin() + 36, '\0');  // creation date and time
        std::fill(copy.begin() + 84, copy.begin() + 100, '\0'); // profile ID
    }
    QByteArray digest = QCryptographicHash::hash(copy, QCryptographicHash::Sha256);
    Fingerprint out{};
    std::copy(digest.begin(), digest.begin() + 32, out.begin());
    return out;
}

std::optional<Bytes> MirrorColorProfile::rgbProfile(const platform::Platform& system,
                                                    platform::DisplayID on) {
    // The header's data colour space (bytes 16..19) tells the model.
    auto rgb = [](const std::optional<Bytes>& data) {
        // The size is tested first, because the comparison reads up to byte 19.
        return data && data->size() >= 20 && std::equal(data->begin() + 16, data->begin() + 20, "RGB ");
    };
    if (auto data = system.displays->colorSpaceICCData(on); rgb(data)) return data;
    // A colour space without (RGB) ICC data: the display's device profile, when it has one.
    if (!system.colorProfiles) return std::nullopt;
    if (auto data = system.colorProfiles->displayProfileData(on); rgb(data)) return data;
    return std::nullopt;
}

std::optional<MirrorColorProfile> MirrorColorProfile::make(const platform::Platform& system,
                                                           const PhysicalDisplay& physical,
                                                           const std::filesystem::path& folder) {
    if (!isUUIDText(physical.uuid)) return std::nullopt;
    auto data = rgbProfile(system, physical.id);
    if (!data) return std::nullopt;
    MirrorColorProfile out;
    out.data = std::move(*data);
    out.fingerprint = fingerprintOf(out.data);
    std::string hex;
    static constexpr char digits[] = "0123456789abcdef";
    // Twelve bytes of the hash give the 24 digits, high half first: 0xA7 becomes "a7". Changed
    // profile content thus gets a new file name, while a new date alone keeps the old one.
    for (std::size_t i = 0; i < 12; ++i) {
        hex += digits[out.fingerprint[i] >> 4];
        hex += digits[out.fingerprint[i] & 0xF];
    }
    out.url = (folder / (physical.uuid + "-" + hex + ".icc")).string();
    return out;
}

// Works from the cheapest answer down: the display already shows the profile, or the file is
// current and registered, or it has to be set.
bool MirrorColorProfile::apply(const platform::Platform& system, platform::DisplayID to) const {
    if (auto shown = system.displays->colorSpaceICCData(to))
        if (*shown == data || fingerprintOf(*shown) == fingerprint) return true;
    auto stored = readFile(url, ICC::maxProfileBytes, FileKinds::any);
    bool current = stored && (*stored == data || fingerprintOf(*stored) == fingerprint);
    // A freshly written file skips the registration test and is always set again, even if its path
    // was registered before, because the content behind that path has changed.
    if (!current) {
        if (!writeAtomically(url, data)) return false;
    } else if (auto registered = DisplayColorProfile::registeredProfiles(system, to);
               registered && registered->custom == url) {
        return true;
    }
    return DisplayColorProfile::set(system, url, to);
}

} // namespace veluna
