#pragma once
// One connected (or remembered) display as the system sees it.

#include <cstdint>
#include <string>

#include "engine/model/Geometry.h"

namespace veluna {

using DisplayID = std::uint32_t;

struct PhysicalDisplay {
    DisplayID id = 0; // valid only while online; may change across reconnection
    std::string uuid; // the stable key of every per-display record
    std::string name;
    std::int64_t pixelWidth = 0; // the panel's pixels, not the current mode's
    std::int64_t pixelHeight = 0;
    double refreshRate = 60; // the current mode's rate; 60 when unknown
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    Size sizeInMillimeters; // 0 x 0 when unknown

    bool operator==(const PhysicalDisplay&) const = default;

    static constexpr auto jsonFields() {
        using T = PhysicalDisplay;
        return std::tuple{json::field("id", &T::id),
                          json::field("uuid", &T::uuid),
                          json::field("name", &T::name),
                          json::field("pixelWidth", &T::pixelWidth),
                          json::field("pixelHeight", &T::pixelHeight),
                          json::field("refreshRate", &T::refreshRate),
                          json::field("vendorID", &T::vendorID),
                          json::field("productID", &T::productID),
                          json::field("sizeInMillimeters", &T::sizeInMillimeters)};
    }
};

} // namespace veluna
