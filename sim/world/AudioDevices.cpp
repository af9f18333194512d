/*
 * Answers property reads and writes on audio objects from a small table of devices. Each call
 * first tests for the system object's default-output address; whatever remains goes through
 * volumeOf, which finds the device or gives the error that the caller passes on. Values cross as
 * raw bytes of exactly the property's size, and a write is checked in full before it changes any
 * state.
 */
#include "sim/world/AudioDevices.h"

#include <cmath>
#include <cstring>

namespace veluna::sim::world {

using namespace platform;

namespace {

bool isDefaultOutput(AudioObjectID object, const AudioPropertyAddress& a) {
    return object == kAudioObjectSystemObject && a.selector == kAudioHardwarePropertyDefaultOutputDevice &&
           a.scope == kAudioObjectPropertyScopeGlobal && a.element == kAudioObjectPropertyElementMain;
}

template <class T> Bytes bytesOf(T value) {
    Bytes out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

} // namespace

AudioDevices::AudioDevices(const std::optional<AudioDescription>& spec) {
    if (!spec) return;
    for (const auto& d : spec->devices) {
        std::optional<float> volume;
        if (d.volume) volume = static_cast<float>(*d.volume);
        devices_.push_back({d.id, volume});
    }
    // Stays 0 when the description names no default, and a read then returns that 0.
    defaultOutput_ = spec->defaultOutput.value_or(0);
}

const AudioDevices::Device* AudioDevices::device(AudioObjectID id) const {
    for (const auto& d : devices_)
        if (d.id == id) return &d;
    return nullptr;
}

// An unknown object is reported before an unknown property, whatever the address. On success the
// volume is present, so data dereferences it without a test.
std::expected<const AudioDevices::Device*, OSStatus>
AudioDevices::volumeOf(AudioObjectID object, const AudioPropertyAddress& a) const {
    const Device* d = device(object);
    if (!d) return std::unexpected(kAudioHardwareBadObjectError);
    if (a.selector != kAudioHardwareServiceDeviceProperty_VirtualMainVolume ||
        a.scope != kAudioObjectPropertyScopeOutput || a.element != kAudioObjectPropertyElementMain ||
        !d->volume)
        return std::unexpected(kAudioHardwareUnknownPropertyError);
    return d;
}

// Both properties found here are writable, so the result is true or an error, never false.
std::expected<bool, OSStatus> AudioDevices::settable(AudioObjectID object,
                                                     const AudioPropertyAddress& a) const {
    if (isDefaultOutput(object, a)) return true;
    auto d = volumeOf(object, a);
    if (!d) return std::unexpected(d.error());
    return true;
}

std::expected<Bytes, OSStatus> AudioDevices::data(AudioObjectID object, const AudioPropertyAddress& a) const {
    if (isDefaultOutput(object, a)) return bytesOf(defaultOutput_);
    auto d = volumeOf(object, a);
    if (!d) return std::unexpected(d.error());
    return bytesOf(*(*d)->volume);
}

OSStatus AudioDevices::set(AudioObjectID object, const AudioPropertyAddress& a, const Bytes& data) {
    if (isDefaultOutput(object, a)) {
        AudioObjectID id = 0;
        // The copy below takes sizeof id bytes, so a shorter buffer would be read past its end.
        if (data.size() != sizeof id) return kAudioHardwareBadPropertySizeError;
        std::memcpy(&id, data.data(), sizeof id);
        if (!device(id)) return kAudioHardwareBadObjectError;
        defaultOutput_ = id;
        return kAudioHardwareNoError;
    }
    auto d = volumeOf(object, a);
    if (!d) return d.error();
    float volume = 0;
    if (data.size() != sizeof volume) return kAudioHardwareBadPropertySizeError;
    std::memcpy(&volume, data.data(), sizeof volume);
    // NaN and the infinities are refused, and the old volume stays.
    if (!std::isfinite(volume)) return kAudioHardwareIllegalOperationError;
    // volumeOf is const to serve the readers too; the device belongs to this non-const object, so
    // casting the const away is allowed.
    const_cast<Device*>(*d)->volume = volume;
    return kAudioHardwareNoError;
}

} // namespace veluna::sim::world
