/*
 * Looks up the default output device afresh on every call, then reads or writes its main volume as
 * a raw 32-bit float through system.audio. Reading and writing share that lookup and keep nothing
 * between calls, so a change of default device takes effect with the next call. The clamped level
 * is built on the plain reading. A missing device or a refused request comes back as an empty
 * optional or false.
 */
#include "app/hardware/SystemVolume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace veluna::SystemVolume {

using namespace platform;

namespace {

constexpr AudioPropertyAddress kDefaultOutput{kAudioHardwarePropertyDefaultOutputDevice,
                                              kAudioObjectPropertyScopeGlobal,
                                              kAudioObjectPropertyElementMain};
constexpr AudioPropertyAddress kMainVolume{kAudioHardwareServiceDeviceProperty_VirtualMainVolume,
                                           kAudioObjectPropertyScopeOutput, kAudioObjectPropertyElementMain};

template <class T>
std::optional<T> read(const AudioObjects& audio, AudioObjectID object, const AudioPropertyAddress& a) {
    auto data = audio.propertyData(object, a);
    // The size must match exactly, since the memcpy below copies sizeof(T) bytes however many the
    // property returned.
    if (!data || data->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data->data(), sizeof value);
    return value;
}

std::optional<AudioObjectID> defaultOutput(const Platform& system) {
    if (!system.audio) return std::nullopt;
    auto device = read<AudioObjectID>(*system.audio, kAudioObjectSystemObject, kDefaultOutput);
    // Object id 0 is the platform's unknown object, which means that there is no default output.
    if (!device || *device == 0) return std::nullopt;
    return device;
}

// Narrowing as the platform does: a value beyond the float range becomes an infinity.
float narrowed(double x) {
    // Casting a double beyond the float range is undefined, so the bounds are tested first: 1e39
    // becomes infinity. NaN fails both tests and stays NaN through the cast.
    constexpr double most = std::numeric_limits<float>::max();
    if (x > most) return std::numeric_limits<float>::infinity();
    if (x < -most) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

} // namespace

std::optional<double> get(const Platform& system) {
    auto device = defaultOutput(system);
    if (!device) return std::nullopt;
    // A failed query and a fixed volume end alike: a volume that cannot be set is not offered for
    // reading either.
    auto settable = system.audio->isPropertySettable(*device, kMainVolume);
    if (!settable || !*settable) return std::nullopt;
    auto volume = read<float>(*system.audio, *device, kMainVolume);
    if (!volume) return std::nullopt;
    return static_cast<double>(*volume);
}

bool set(const Platform& system, double x) {
    auto device = defaultOutput(system);
    if (!device) return false;
    float value = narrowed(x);
    Bytes data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    // Unlike get, set does not ask first whether the volume is settable; the status of the write
    // alone decides the result.
    return system.audio->setPropertyData(*device, kMainVolume, data) == kAudioHardwareNoError;
}

std::optional<double> level(const Platform& system) {
    auto volume = get(system);
    // NaN has to go before the clamp: it compares false with both bounds, so std::clamp would pass
    // it on.
    if (!volume || std::isnan(*volume)) return std::nullopt;
    return std::clamp(*volume, 0.0, 1.0);
}

} // namespace veluna::SystemVolume
