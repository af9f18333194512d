// The platform calls of a client: each is one round trip to the server, named after the interface
// member it forwards.
#include "sim/Client.h"

#include "core/Log.h"
#include "sim/wire/ForwardedCalls.h"

namespace veluna::sim {

using json::Json;

template <auto member, class... A> auto Client::call(std::string_view name, const A&... arguments) const {
    using C = wire::Call<decltype(member)>;
    using R = typename C::Result;
    typename C::Arguments values{arguments...};
    auto result = roundTrip(wire::encodeArguments(name, values));
    if (!result) return wire::unreachable<R>();
    auto decoded = wire::decode<R>(*result);
    if (!decoded) {
        qCWarning(lcDisplay) << "unreadable reply of the simulated display system:"
                             << decoded.error().describe().c_str();
        return wire::unreachable<R>();
    }
    return std::move(*decoded);
}

#define VELUNA_FORWARD(member, ...) call<&World::member>(#member __VA_OPT__(, ) __VA_ARGS__)

// DisplayServices
std::expected<std::vector<DisplayID>, ErrorCode> Client::onlineDisplayList() const {
    return VELUNA_FORWARD(onlineDisplayList);
}
bool Client::isOnline(DisplayID d) const {
    return VELUNA_FORWARD(isOnline, d);
}
bool Client::isActive(DisplayID d) const {
    return VELUNA_FORWARD(isActive, d);
}
bool Client::isBuiltin(DisplayID d) const {
    return VELUNA_FORWARD(isBuiltin, d);
}
bool Client::isMain(DisplayID d) const {
    return VELUNA_FORWARD(isMain, d);
}
DisplayID Client::mirrorsDisplay(DisplayID d) const {
    return VELUNA_FORWARD(mirrorsDisplay, d);
}
bool Client::isInMirrorSet(DisplayID d) const {
    return VELUNA_FORWARD(isInMirrorSet, d);
}
platform::Rect Client::bounds(DisplayID d) const {
    return VELUNA_FORWARD(bounds, d);
}
std::int64_t Client::pixelsWide(DisplayID d) const {
    return VELUNA_FORWARD(pixelsWide, d);
}
std::int64_t Client::pixelsHigh(DisplayID d) const {
    return VELUNA_FORWARD(pixelsHigh, d);
}
std::optional<platform::DisplayMode> Client::currentMode(DisplayID d) const {
    return VELUNA_FORWARD(currentMode, d);
}
std::optional<std::vector<platform::DisplayMode>> Client::allModes(DisplayID d) const {
    return VELUNA_FORWARD(allModes, d);
}
std::uint32_t Client::vendorNumber(DisplayID d) const {
    return VELUNA_FORWARD(vendorNumber, d);
}
std::uint32_t Client::modelNumber(DisplayID d) const {
    return VELUNA_FORWARD(modelNumber, d);
}
std::uint32_t Client::serialNumber(DisplayID d) const {
    return VELUNA_FORWARD(serialNumber, d);
}
platform::SizeMM Client::screenSize(DisplayID d) const {
    return VELUNA_FORWARD(screenSize, d);
}
double Client::rotation(DisplayID d) const {
    return VELUNA_FORWARD(rotation, d);
}
std::optional<std::string> Client::uuid(DisplayID d) const {
    return VELUNA_FORWARD(uuid, d);
}
std::optional<Bytes> Client::colorSpaceICCData(DisplayID d) const {
    return VELUNA_FORWARD(colorSpaceICCData, d);
}
std::expected<ConfigRef, ErrorCode> Client::beginConfiguration() {
    return VELUNA_FORWARD(beginConfiguration);
}
ErrorCode Client::configureDisplayWithDisplayMode(ConfigRef c, DisplayID d, const platform::DisplayMode& m) {
    return VELUNA_FORWARD(configureDisplayWithDisplayMode, c, d, m);
}
ErrorCode Client::configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) {
    return VELUNA_FORWARD(configureDisplayOrigin, c, d, x, y);
}
ErrorCode Client::configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) {
    return VELUNA_FORWARD(configureDisplayMirrorOfDisplay, c, d, master);
}
ErrorCode Client::completeConfiguration(ConfigRef c, platform::ConfigureOption option) {
    return VELUNA_FORWARD(completeConfiguration, c, option);
}
ErrorCode Client::cancelConfiguration(ConfigRef c) {
    return VELUNA_FORWARD(cancelConfiguration, c);
}

// Screens
std::vector<platform::Screen> Client::screens() const {
    return VELUNA_FORWARD(screens);
}

// VirtualDisplays
std::optional<DisplayID> Client::createVirtualDisplay(const platform::VirtualDisplayDescriptor& d) {
    return VELUNA_FORWARD(createVirtualDisplay, d);
}
bool Client::applySettings(DisplayID d, const platform::VirtualDisplaySettings& s) {
    return VELUNA_FORWARD(applySettings, d, s);
}
bool Client::removeVirtualDisplay(DisplayID d) {
    return VELUNA_FORWARD(removeVirtualDisplay, d);
}

// OutputFormats
std::expected<std::int32_t, ErrorCode> Client::outputModeCount(DisplayID d, std::int32_t mode) const {
    return VELUNA_FORWARD(outputModeCount, d, mode);
}
std::expected<platform::OutputModes, ErrorCode> Client::outputModes(DisplayID d, std::int32_t mode,
                                                                    std::int32_t capacity) const {
    return VELUNA_FORWARD(outputModes, d, mode, capacity);
}
ErrorCode Client::configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) {
    return VELUNA_FORWARD(configureOutputMode, c, d, f);
}

// ColorProfiles
std::optional<platform::DisplayProfiles> Client::deviceInfo(const std::string& uuid) const {
    return VELUNA_FORWARD(deviceInfo, uuid);
}
bool Client::setCustomProfiles(const std::string& uuid,
                               const std::map<std::string, std::optional<std::string>>& profiles) {
    return VELUNA_FORWARD(setCustomProfiles, uuid, profiles);
}
std::optional<Bytes> Client::displayProfileData(DisplayID d) const {
    return VELUNA_FORWARD(displayProfileData, d);
}

// DisplayList
std::expected<std::vector<DisplayID>, ErrorCode> Client::displayList(std::size_t maximum) const {
    return VELUNA_FORWARD(displayList, maximum);
}
ErrorCode Client::configureDisplayEnabled(ConfigRef c, DisplayID d, bool enabled) {
    return VELUNA_FORWARD(configureDisplayEnabled, c, d, enabled);
}

// AudioObjects
std::expected<bool, platform::OSStatus>
Client::isPropertySettable(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const {
    return VELUNA_FORWARD(isPropertySettable, o, a);
}
std::expected<Bytes, platform::OSStatus> Client::propertyData(platform::AudioObjectID o,
                                                              const platform::AudioPropertyAddress& a) const {
    return VELUNA_FORWARD(propertyData, o, a);
}
platform::OSStatus Client::setPropertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a,
                                           const Bytes& data) {
    return VELUNA_FORWARD(setPropertyData, o, a, data);
}

// Appearance, ColorAdaptation, DisplayPanels
bool Client::darkAppearance() const {
    return VELUNA_FORWARD(darkAppearance);
}
bool Client::setDarkAppearance(bool dark) {
    return VELUNA_FORWARD(setDarkAppearance, dark);
}
bool Client::reduceMotion() const {
    return VELUNA_FORWARD(reduceMotion);
}
platform::AdaptationState Client::adaptation(platform::Adaptation which) const {
    return VELUNA_FORWARD(adaptation, which);
}
bool Client::setAdaptation(platform::Adaptation which, bool on) {
    return VELUNA_FORWARD(setAdaptation, which, on);
}
std::optional<platform::PanelState> Client::displayPanel(DisplayID d) const {
    return VELUNA_FORWARD(displayPanel, d);
}
bool Client::setPreferHDRModes(DisplayID d, bool on) {
    return VELUNA_FORWARD(setPreferHDRModes, d, on);
}
bool Client::setPanelOrientation(DisplayID d, std::int32_t degrees) {
    return VELUNA_FORWARD(setPanelOrientation, d, degrees);
}
std::vector<LibraryDescription> Client::libraries() const {
    return VELUNA_FORWARD(libraries);
}

// MonitorBus
std::vector<platform::RegistryEntry> Client::matchingServices(const std::string& className) const {
    return VELUNA_FORWARD(matchingServices, className);
}
std::optional<std::string> Client::property(platform::RegistryEntry e, const std::string& key) const {
    return VELUNA_FORWARD(property, e, key);
}
std::optional<std::string> Client::path(platform::RegistryEntry e, const std::string& plane) const {
    return VELUNA_FORWARD(path, e, plane);
}
platform::AVServiceRef Client::createAVService(platform::RegistryEntry e) {
    return VELUNA_FORWARD(createAVService, e);
}
void Client::releaseAVService(platform::AVServiceRef s) {
    VELUNA_FORWARD(releaseAVService, s);
}
platform::IOReturn Client::writeI2C(platform::AVServiceRef s, std::uint32_t chip, std::uint32_t address,
                                    const Bytes& bytes) {
    return VELUNA_FORWARD(writeI2C, s, chip, address, bytes);
}
std::expected<Bytes, platform::IOReturn> Client::readI2C(platform::AVServiceRef s, std::uint32_t chip,
                                                         std::uint32_t offset, std::uint32_t length) {
    return VELUNA_FORWARD(readI2C, s, chip, offset, length);
}

// PanelBrightness
std::expected<float, std::int32_t> Client::getBrightness(DisplayID d) const {
    return VELUNA_FORWARD(getBrightness, d);
}
std::int32_t Client::setBrightness(DisplayID d, float level) {
    return VELUNA_FORWARD(setBrightness, d, level);
}

#undef VELUNA_FORWARD

} // namespace veluna::sim
