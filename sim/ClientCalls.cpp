// The platform calls of a client: each is one round trip to the server, named after the interface
// member it forwards.
#include "sim/Client.h"

#include "core/Log.h"
#include "sim/wire/ForwardedCalls.h"

namespace veluna::sim {

using json::Json;

// Encodes the name and arguments, makes the round trip and decodes the reply. A lost server, a
// refused call and an unreadable reply all come back as none, so a caller cannot tell them apart.
// Where the result is itself an optional there are two levels: the outer none is a failed call,
// the inner none is the server's own answer. The template is defined in this source file, so calls
// that use it belong here too.
template <auto member, class... A>
auto Client::ask(std::string_view name, const A&... arguments) const
    -> std::optional<typename wire::Call<decltype(member)>::Result> {
    using C = wire::Call<decltype(member)>;
    typename C::Arguments values{arguments...};
    auto result = roundTrip(wire::encodeArguments(name, values));
    if (!result) return std::nullopt;
    auto decoded = wire::decode<typename C::Result>(*result);
    if (!decoded) {
        // Nothing here gives up the connection over a reply that does not decode: this one call
        // fails, with the reason in the log.
        qCWarning(lcDisplay) << "unreadable reply of the simulated display system:"
                             << decoded.error().describe().c_str();
        return std::nullopt;
    }
    return std::move(*decoded);
}

// Flattens a failed call into the result type's failure value. That suits results whose failure
// value reads as a failure; where it would read as success, use ask and look at the outer
// optional, as attachStreamOutput does.
template <auto member, class... A> auto Client::call(std::string_view name, const A&... arguments) const {
    using R = typename wire::Call<decltype(member)>::Result;
    auto result = ask<member>(name, arguments...);
    return result ? std::move(*result) : wire::unreachable<R>();
}

// Works in three steps: look up the fact and note the display's generation, ask the server without
// the lock, then keep the answer only if nothing has changed meanwhile. The lock must not be held
// across the round trip: the reader thread takes it in forgetFacts, and that same thread delivers
// the reply being waited for.
template <auto member, class T>
T Client::remembered(std::string_view name, DisplayID d, std::optional<T> DisplayFacts::*fact) const {
    std::uint64_t generation = 0, removals = 0;
    bool keeping = false;
    {
        std::lock_guard lock(factsMutex_);
        keeping = keeping_;
        if (auto it = facts_.find(d); keeping && it != facts_.end()) {
            // The outer optional says whether the question was answered before. A kept false, or a
            // kept none for a display without a UUID, is therefore an answer and spares the call.
            if (const auto& kept = it->second.*fact) return *kept;
            generation = it->second.generation;
        }
        // Removals are noted apart from the generation because a display without an entry counts
        // as generation 0 both before and after its removal.
        removals = removals_;
    }
    // Uses ask and not call, so that a failure value is returned once but never stored as a fact.
    auto answer = ask<member>(name, d);
    if (!answer) return wire::unreachable<T>();
    if (keeping) {
        std::lock_guard lock(factsMutex_);
        // Looks the entry up again, since the map may have changed while the lock was free. Say
        // display 7 was asked about in generation 3 and event 4 arrives for it: its generation is
        // now 4, so the answer is returned but not kept. The removal of another display also
        // prevents keeping, which costs no more than a repeated question later.
        auto it = facts_.find(d);
        // An event for the display since the question was asked: the answer may be older than it.
        if (keeping_ && removals_ == removals &&
            (it == facts_.end() ? 0 : it->second.generation) == generation)
            facts_[d].*fact = *answer;
    }
    return std::move(*answer);
}

// Starts a new generation for the display, which both drops its facts and marks answers still on
// the way as too old to keep.
void Client::forgetFacts(DisplayID d, std::uint32_t flags) {
    std::lock_guard lock(factsMutex_);
    // One counter serves all displays and is raised before use, so a generation given here is at
    // least 1 and differs from the 0 that stands for a display without an entry.
    ++eventCount_;
    if (flags & platform::kDisplayRemoveFlag) {
        facts_.erase(d);
        ++removals_;
    } else {
        // The entry is made even when nothing was kept of the display. Otherwise a first question,
        // asked at generation 0, would find 0 again after the event and keep an answer from before
        // it.
        facts_[d] = DisplayFacts{};
        facts_[d].generation = eventCount_;
    }
}

// The member is written once and gives both the signature, through the pointer, and the name sent
// to the server, so the two cannot drift apart. Renaming a World member therefore changes the
// protocol. An overloaded member cannot be forwarded this way, as its address alone would be
// ambiguous.
#define VELUNA_FORWARD(member, ...) call<&World::member>(#member __VA_OPT__(, ) __VA_ARGS__)
// Takes the display from a parameter that must be called d in the method using it.
#define VELUNA_REMEMBER(member, fact) remembered<&World::member>(#member, d, &DisplayFacts::fact)

// DisplayServices
std::expected<std::vector<DisplayID>, ErrorCode> Client::onlineDisplayList() const {
    return VELUNA_FORWARD(onlineDisplayList);
}
// False can mean that the display is offline or that the call failed; connected() helps to tell
// which.
bool Client::isOnline(DisplayID d) const {
    return VELUNA_FORWARD(isOnline, d);
}
bool Client::isActive(DisplayID d) const {
    return VELUNA_FORWARD(isActive, d);
}
bool Client::isBuiltin(DisplayID d) const {
    return VELUNA_REMEMBER(isBuiltin, builtin);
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
// The kept list is copied out on each call, so a caller may change what it gets.
std::optional<std::vector<platform::DisplayMode>> Client::allModes(DisplayID d) const {
    return VELUNA_REMEMBER(allModes, modes);
}
std::uint32_t Client::vendorNumber(DisplayID d) const {
    return VELUNA_REMEMBER(vendorNumber, vendor);
}
std::uint32_t Client::modelNumber(DisplayID d) const {
    return VELUNA_REMEMBER(modelNumber, model);
}
std::uint32_t Client::serialNumber(DisplayID d) const {
    return VELUNA_REMEMBER(serialNumber, serial);
}
platform::SizeMM Client::screenSize(DisplayID d) const {
    return VELUNA_FORWARD(screenSize, d);
}
double Client::rotation(DisplayID d) const {
    return VELUNA_FORWARD(rotation, d);
}
std::optional<std::string> Client::uuid(DisplayID d) const {
    return VELUNA_REMEMBER(uuid, uuid);
}
std::optional<Bytes> Client::colorSpaceICCData(DisplayID d) const {
    return VELUNA_FORWARD(colorSpaceICCData, d);
}
// The reference comes from the server and goes back with each configure call until the
// configuration is completed or cancelled. Each step is a separate round trip, so calls of other
// threads can come in between.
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
// An error for want of a reply does not show that nothing was applied: the request may have
// reached the server before the connection was lost.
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
    // Here d is the descriptor, not a display ID. The ID returned is what applySettings and
    // removeVirtualDisplay take.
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
// Belongs to the configuration that c names, like the configure calls above, and takes part in its
// completion or cancellation.
ErrorCode Client::configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) {
    return VELUNA_FORWARD(configureOutputMode, c, d, f);
}

// ColorProfiles
std::optional<platform::DisplayProfiles> Client::deviceInfo(const std::string& uuid) const {
    // The parameter hides the uuid method here: it is the string passed in, not a call.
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
std::string Client::operatingSystemVersion() const {
    return VELUNA_FORWARD(operatingSystemVersion);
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
// CaptureWorld
bool Client::capturePreflight() const {
    return VELUNA_FORWARD(capturePreflight);
}
bool Client::captureRequest() {
    return VELUNA_FORWARD(captureRequest);
}
std::expected<platform::ShareableContent, std::string> Client::captureContent() {
    return VELUNA_FORWARD(captureContent);
}
// The ID returned names the stream in the four stream calls below.
Client::StreamID Client::createStream(const platform::ContentFilter& filter) {
    return VELUNA_FORWARD(createStream, filter);
}
// A step that fails with a text fails with one when the server does not answer, too.
std::optional<std::string> Client::attachStreamOutput(StreamID stream) {
    // None means success here, so call would report a dead server as a step that worked. With ask,
    // value_or replaces only the outer none: a server's none stays none, its error text stays as
    // it is, and a failed call becomes the unreachable text.
    return ask<&World::attachStreamOutput>("attachStreamOutput", stream).value_or(wire::kUnreachableText);
}
std::optional<std::string> Client::startStream(StreamID stream) {
    return ask<&World::startStream>("startStream", stream).value_or(wire::kUnreachableText);
}
std::expected<world::DisplayScene, std::string> Client::streamScene(StreamID stream) {
    // The plain forward is enough here, because the expected type has room for an error of its
    // own.
    return VELUNA_FORWARD(streamScene, stream);
}
bool Client::endStream(StreamID stream) {
    return VELUNA_FORWARD(endStream, stream);
}
std::optional<world::DisplayScene> Client::displayScene(DisplayID d) const {
    return VELUNA_FORWARD(displayScene, d);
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
// The caller owns the reference and gives it back with releaseAVService.
platform::AVServiceRef Client::createAVService(platform::RegistryEntry e) {
    return VELUNA_FORWARD(createAVService, e);
}
void Client::releaseAVService(platform::AVServiceRef s) {
    // The result is dropped, so a release that fails goes unnoticed by the caller, though it still
    // waits for the round trip.
    VELUNA_FORWARD(releaseAVService, s);
}
platform::IOReturn Client::writeI2C(platform::AVServiceRef s, std::uint32_t chip, std::uint32_t address,
                                    const Bytes& bytes) {
    // After a failed round trip the bytes may have been written all the same, so a retry can write
    // them twice.
    return VELUNA_FORWARD(writeI2C, s, chip, address, bytes);
}
std::expected<Bytes, platform::IOReturn> Client::readI2C(platform::AVServiceRef s, std::uint32_t chip,
                                                         std::uint32_t offset, std::uint32_t length) {
    return VELUNA_FORWARD(readI2C, s, chip, offset, length);
}

// PanelBrightness
std::expected<float, std::int32_t> Client::getBrightness(DisplayID d) const {
    // Asked anew on each call: brightness is not among the facts kept per display.
    return VELUNA_FORWARD(getBrightness, d);
}
std::int32_t Client::setBrightness(DisplayID d, float level) {
    return VELUNA_FORWARD(setBrightness, d, level);
}

#undef VELUNA_REMEMBER
#undef VELUNA_FORWARD

} // namespace veluna::sim
