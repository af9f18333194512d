/*
 * Reads and changes audio settings through one generic channel: a caller picks an object ID,
 * builds an address from selector, scope and element, and exchanges raw bytes. It starts at the
 * system object, reads the default output device's ID there, then uses that ID as the object for
 * volume calls. Reads give a value or a status, while writes give a status alone.
 */
#pragma once
// Audio objects and their properties: the system object names the default output device, and a
// device has a main volume when it has a volume control. Property data is in native byte order.

#include <cstdint>
#include <expected>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

using AudioObjectID = std::uint32_t;
using OSStatus = std::int32_t;

// The array of five takes four characters plus the terminator, so a longer literal does not
// compile. The first character lands in the top byte: "dOut" gives 0x644F7574. Casting to an
// unsigned byte first stops a negative char from setting all the higher bits.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

inline constexpr AudioObjectID kAudioObjectSystemObject = 1;
inline constexpr std::uint32_t kAudioHardwarePropertyDefaultOutputDevice = fourCharCode("dOut");
inline constexpr std::uint32_t kAudioHardwareServiceDeviceProperty_VirtualMainVolume = fourCharCode("vmvc");
inline constexpr std::uint32_t kAudioObjectPropertyScopeGlobal = fourCharCode("glob");
inline constexpr std::uint32_t kAudioObjectPropertyScopeOutput = fourCharCode("outp");
inline constexpr std::uint32_t kAudioObjectPropertyElementMain = 0;

inline constexpr OSStatus kAudioHardwareNoError = 0;
inline constexpr OSStatus kAudioHardwareUnknownPropertyError = OSStatus(fourCharCode("who?"));
inline constexpr OSStatus kAudioHardwareBadPropertySizeError = OSStatus(fourCharCode("!siz"));
inline constexpr OSStatus kAudioHardwareIllegalOperationError = OSStatus(fourCharCode("nope"));
inline constexpr OSStatus kAudioHardwareBadObjectError = OSStatus(fourCharCode("!obj"));

struct AudioPropertyAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = 0;
    std::uint32_t element = 0;
    bool operator==(const AudioPropertyAddress&) const = default;
};

class AudioObjects {
public:
    virtual ~AudioObjects() = default;
    // Check for an error before reading the value: a result that holds false still tests as true.
    virtual std::expected<bool, OSStatus> isPropertySettable(AudioObjectID object,
                                                             const AudioPropertyAddress& address) const = 0;
    virtual std::expected<Bytes, OSStatus> propertyData(AudioObjectID object,
                                                        const AudioPropertyAddress& address) const = 0;
    // The object decides what it accepts (0 = accepted).
    virtual OSStatus setPropertyData(AudioObjectID object, const AudioPropertyAddress& address,
                                     const Bytes& data) = 0;
};

} // namespace veluna::platform
