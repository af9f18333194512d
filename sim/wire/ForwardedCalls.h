#pragma once
// The calls a client forwards to the world's server, in one table.
//
// Each entry names a member of the platform interfaces; the World member of the same name does
// it, and everything else follows from that member's signature: const members are queries, the
// others take the caller's identity first (the server supplies it from the connection, never the
// client). The client sends [name, arguments...] and the server answers with the encoded result.
// Adding a call is the interface member, its World member, one line here and one in the client.
//
// The reconfiguration callback is not in the table: registering one subscribes the connection to
// events, which the server pushes as separate messages.

#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "sim/World.h"
#include "sim/wire/Codecs.h"

#define VELUNA_SIM_INTERFACE_CALLS(X)                                                                        \
    X(onlineDisplayList)                                                                                     \
    X(isOnline)                                                                                              \
    X(isActive)                                                                                              \
    X(isBuiltin)                                                                                             \
    X(isMain)                                                                                                \
    X(mirrorsDisplay)                                                                                        \
    X(isInMirrorSet)                                                                                         \
    X(bounds)                                                                                                \
    X(pixelsWide)                                                                                            \
    X(pixelsHigh)                                                                                            \
    X(currentMode)                                                                                           \
    X(allModes)                                                                                              \
    X(vendorNumber)                                                                                          \
    X(modelNumber)                                                                                           \
    X(serialNumber)                                                                                          \
    X(screenSize)                                                                                            \
    X(rotation)                                                                                              \
    X(uuid)                                                                                                  \
    X(colorSpaceICCData)                                                                                     \
    X(screens)                                                                                               \
    X(displayList)                                                                                           \
    X(outputModeCount)                                                                                       \
    X(outputModes)                                                                                           \
    X(deviceInfo)                                                                                            \
    X(beginConfiguration)                                                                                    \
    X(configureDisplayWithDisplayMode)                                                                       \
    X(configureDisplayOrigin)                                                                                \
    X(configureDisplayMirrorOfDisplay)                                                                       \
    X(configureDisplayEnabled)                                                                               \
    X(configureOutputMode)                                                                                   \
    X(completeConfiguration)                                                                                 \
    X(cancelConfiguration)                                                                                   \
    X(createVirtualDisplay)                                                                                  \
    X(applySettings)                                                                                         \
    X(removeVirtualDisplay)                                                                                  \
    X(setCustomProfiles)                                                                                     \
    X(isPropertySettable)                                                                                    \
    X(propertyData)                                                                                          \
    X(setPropertyData)                                                                                       \
    X(darkAppearance)                                                                                        \
    X(setDarkAppearance)                                                                                     \
    X(reduceMotion)                                                                                          \
    X(operatingSystemVersion)                                                                                \
    X(adaptation)                                                                                            \
    X(setAdaptation)                                                                                         \
    X(displayPanel)                                                                                          \
    X(setPreferHDRModes)                                                                                     \
    X(setPanelOrientation)                                                                                   \
    X(displayProfileData)                                                                                    \
    X(matchingServices)                                                                                      \
    X(property)                                                                                              \
    X(path)                                                                                                  \
    X(createAVService)                                                                                       \
    X(releaseAVService)                                                                                      \
    X(writeI2C)                                                                                              \
    X(readI2C)                                                                                               \
    X(getBrightness)                                                                                         \
    X(setBrightness)

// The calls of a process's screen capture (sim/SimulatedCapture.h), whose streams and frames are
// the process's own objects built on them.
#define VELUNA_SIM_CAPTURE_CALLS(X)                                                                          \
    X(capturePreflight)                                                                                      \
    X(captureRequest)                                                                                        \
    X(captureContent)                                                                                        \
    X(createStream)                                                                                          \
    X(attachStreamOutput)                                                                                    \
    X(startStream)                                                                                           \
    X(streamScene)                                                                                           \
    X(endStream)                                                                                             \
    X(displayScene)

// The table's calls, the capture's, and the world's description of a process's libraries, which
// its own object runtime is built from.
#define VELUNA_SIM_FORWARDED_CALLS(X) VELUNA_SIM_INTERFACE_CALLS(X) VELUNA_SIM_CAPTURE_CALLS(X) X(libraries)

namespace veluna::sim::wire {

// The wire's version: a hash of the table's names in order (after the server's own "instance"),
// so that a client and a server built from different tables (a server left running from an
// earlier build) notice before any call.
constexpr std::uint64_t protocolOf(std::string_view names) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : names)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}
#define VELUNA_SIM_CALL_NAME(member) #member " "
inline constexpr std::uint64_t kProtocol =
    protocolOf("instance " VELUNA_SIM_FORWARDED_CALLS(VELUNA_SIM_CALL_NAME));
#undef VELUNA_SIM_CALL_NAME

// Each table entry is an interface member (a name that is not fails to build here), so that a
// call has one name in every layer.
#define VELUNA_SIM_INTERFACE_MEMBER(member)                                                                  \
    static_assert(std::is_member_function_pointer_v<decltype(&platform::AllServices::member)>);
VELUNA_SIM_INTERFACE_CALLS(VELUNA_SIM_INTERFACE_MEMBER)
#undef VELUNA_SIM_INTERFACE_MEMBER

template <class F> struct Call;
// A query: every parameter comes from the client.
template <class R, class... A> struct Call<R (World::*)(A...) const> {
    using Result = R;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
    static constexpr bool takesIdentity = false;
};
// A call made by one identity: the first parameter is the connection's.
template <class R, class... A> struct Call<R (World::*)(World::Identity, A...)> {
    using Result = R;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
    static constexpr bool takesIdentity = true;
};

// The error text of a call that fails because the server cannot be reached.
inline constexpr const char* kUnreachableText = "The display system does not answer.";

// What a call returns when the server cannot be reached: the platform's failure for its type.
template <class R> R unreachable() {
    if constexpr (std::is_same_v<R, platform::ErrorCode>)
        return platform::kErrorInvalidConnection;
    else if constexpr (requires { typename R::error_type; }) {
        if constexpr (std::is_same_v<typename R::error_type, std::string>)
            return R(std::unexpect, kUnreachableText);
        else
            return R(std::unexpect, platform::kErrorInvalidConnection);
    } else
        return R{};
}

template <class Tuple, std::size_t... I> Json encodeTuple(const Tuple& t, std::index_sequence<I...>) {
    Json out = Json::array();
    (out.push_back(encode(std::get<I>(t))), ...);
    return out;
}

// Arguments travel as a JSON array after the call's name.
template <class Tuple> Json encodeArguments(std::string_view name, const Tuple& arguments) {
    Json out = encodeTuple(arguments, std::make_index_sequence<std::tuple_size_v<Tuple>>());
    out.insert(out.begin(), std::string(name));
    return out;
}

template <class Tuple, std::size_t... I>
Decoded<Tuple> decodeArguments(const Json& message, std::index_sequence<I...>) {
    if (!message.is_array() || message.size() != sizeof...(I) + 1)
        return json::fail("", "wrong number of arguments");
    Tuple out;
    std::optional<DecodeError> error;
    [[maybe_unused]] auto take = [&](auto& slot, std::size_t index) {
        auto v = decode<std::remove_cvref_t<decltype(slot)>>(message[index + 1],
                                                             "[" + std::to_string(index) + "]");
        if (!v) return error = v.error(), false;
        slot = std::move(*v);
        return true;
    };
    static_cast<void>((take(std::get<I>(out), I) && ...));
    if (error) return std::unexpected(*error);
    return out;
}

// Runs one forwarded call on the world for `who`: the encoded result, or why the message was bad.
template <auto member> Decoded<Json> serveCall(World& world, World::Identity who, const Json& message) {
    using C = Call<decltype(member)>;
    using Arguments = typename C::Arguments;
    auto arguments =
        decodeArguments<Arguments>(message, std::make_index_sequence<std::tuple_size_v<Arguments>>());
    if (!arguments) return std::unexpected(arguments.error());
    return std::apply(
        [&](auto&... a) {
            if constexpr (C::takesIdentity)
                return encode((world.*member)(who, a...));
            else
                return encode((world.*member)(a...));
        },
        *arguments);
}

} // namespace veluna::sim::wire
