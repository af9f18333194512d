#pragma once
// The audio devices: the system object names the default output device (which a write switches),
// and a device with a volume control has a main output volume. A device keeps any finite volume
// it is given; a real one may clamp.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "sim/SystemDescription.h"
#include "veluna/platform/AudioObjects.h"

namespace veluna::sim::world {

class AudioDevices {
public:
    explicit AudioDevices(const std::optional<AudioDescription>& spec);

    std::expected<bool, platform::OSStatus> settable(platform::AudioObjectID object,
                                                     const platform::AudioPropertyAddress& address) const;
    std::expected<Bytes, platform::OSStatus> data(platform::AudioObjectID object,
                                                  const platform::AudioPropertyAddress& address) const;
    platform::OSStatus set(platform::AudioObjectID object, const platform::AudioPropertyAddress& address,
                           const Bytes& data);

private:
    struct Device {
        platform::AudioObjectID id;
        std::optional<float> volume; // none: no volume control
    };
    // The device's main output volume, or why there is none.
    std::expected<const Device*, platform::OSStatus>
    volumeOf(platform::AudioObjectID object, const platform::AudioPropertyAddress& address) const;
    const Device* device(platform::AudioObjectID id) const;

    std::vector<Device> devices_;
    platform::AudioObjectID defaultOutput_ = 0;
};

} // namespace veluna::sim::world
