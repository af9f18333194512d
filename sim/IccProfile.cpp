#include "sim/IccProfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <QString>

namespace veluna::sim {

namespace {

struct Writer {
    Bytes bytes;
    void u16(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void sig(const char (&s)[5]) { bytes.insert(bytes.end(), s, s + 4); }
    // A value the format cannot hold is written as the nearest one it can (a chromaticity with y
    // near 0 gives an XYZ far beyond it).
    void s15f16(double v) {
        double scaled = std::isnan(v) ? 0 : std::clamp(v * 65536, double(INT32_MIN), double(INT32_MAX));
        u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(scaled))));
    }
    void pad() {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
};

// A chromaticity as XYZ with Y = 1; a parser reading x = X / (X + Y + Z) gets it back. It fits the
// format while X and Z stay below 32768 (chromaticityFits).
void xyz(Writer& w, const platform::Chromaticity& c) {
    double y = c.y > 0 ? c.y : 1e-6;
    w.sig("XYZ ");
    w.u32(0);
    w.s15f16(c.x / y);
    w.s15f16(1.0);
    w.s15f16((1 - c.x - c.y) / y);
}

} // namespace

bool chromaticityFits(const platform::Chromaticity& c) {
    constexpr double kLimit = 32768;
    return c.x >= 0 && c.y > 0 && c.x + c.y <= 1 && c.x / c.y < kLimit && (1 - c.x - c.y) / c.y < kLimit;
}

Bytes makeDisplayProfile(const std::string& description, const platform::Primaries& p) {
    Writer w;
    w.bytes.assign(128, 0);
    auto header = [&](std::size_t at, const char(&s)[5]) {
        for (int i = 0; i < 4; ++i)
            w.bytes[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    w.put32(8, 0x04300000); // version 4.3
    header(12, "mntr");
    header(16, "RGB ");
    header(20, "XYZ ");
    header(36, "acsp");
    w.put32(68, 0x0000F6D6); // the D50 illuminant of the connection space
    w.put32(72, 0x00010000);
    w.put32(76, 0x0000D32D);

    struct Tag {
        const char* name;
        std::size_t offset = 0, size = 0;
    };
    Tag tags[] = {{"desc"}, {"wtpt"}, {"rXYZ"}, {"gXYZ"}, {"bXYZ"}, {"rTRC"}, {"gTRC"}, {"bTRC"}};
    constexpr std::uint32_t count = 8;
    w.u32(count);
    std::size_t table = w.bytes.size();
    w.bytes.resize(table + 12 * count);

    auto begin = [&](Tag& t) { t.offset = w.bytes.size(); };
    auto end = [&](Tag& t) {
        t.size = w.bytes.size() - t.offset;
        w.pad();
    };
    // Description as a one-record multi-localized Unicode text.
    begin(tags[0]);
    w.sig("mluc");
    w.u32(0);
    w.u32(1);
    w.u32(12);
    w.u16('e' << 8 | 'n');
    w.u16('U' << 8 | 'S');
    QString text = QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()));
    w.u32(static_cast<std::uint32_t>(text.size() * 2));
    w.u32(28);
    for (QChar c : text)
        w.u16(c.unicode());
    end(tags[0]);
    const platform::Chromaticity* points[] = {&p.white, &p.red, &p.green, &p.blue};
    for (int i = 0; i < 4; ++i) {
        begin(tags[1 + i]);
        xyz(w, *points[i]);
        end(tags[1 + i]);
    }
    begin(tags[5]); // one gamma curve, shared by the three channels
    w.sig("curv");
    w.u32(0);
    w.u32(1);
    w.u16(0x0233); // 2.2 as u8Fixed8
    end(tags[5]);
    tags[6].offset = tags[7].offset = tags[5].offset;
    tags[6].size = tags[7].size = tags[5].size;

    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = table + 12 * i;
        for (int k = 0; k < 4; ++k)
            w.bytes[at + k] = static_cast<std::uint8_t>(tags[i].name[k]);
        w.put32(at + 4, static_cast<std::uint32_t>(tags[i].offset));
        w.put32(at + 8, static_cast<std::uint32_t>(tags[i].size));
    }
    w.put32(0, static_cast<std::uint32_t>(w.bytes.size()));
    return w.bytes;
}

} // namespace veluna::sim
