/*
 * Tests how primaries are read from ICC profiles and how one display's profile is copied onto
 * another. The first tests build profiles byte by byte: small helpers append numbers and
 * signatures, others wrap them as tag data, and the results are laid out behind a header and a tag
 * table, so a test can damage a chosen field of bytes that otherwise parse. The later tests run on
 * a simulated world: a copy is made from a source display's data, applied to a target display, and
 * checked through what the system then reports.
 */
#include <QCryptographicHash>
#include <QFileInfo>

#include <cmath>
#include <fstream>

#include "engine/virtual/DisplayColorProfile.h"
#include "engine/virtual/ICC.h"
#include "engine/virtual/MirrorColorProfile.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// ---- ICC bytes built by hand

void put32(Bytes& b, std::uint32_t v) {
    // Most significant byte first, as ICC files store numbers: 260 becomes 00 00 01 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}
void putFixed(Bytes& b, double v) {
    // Signed 16.16 fixed point: 1.0 becomes 0x00010000. The step through int32 keeps negatives in
    // two's complement, so -0.1 rounds to -6554 and is stored as 0xFFFFE666.
    put32(b, std::uint32_t(std::int32_t(std::lround(v * 65536))));
}
void putSig(Bytes& b, std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
}
// Tag data of 20 bytes: the type signature, four reserved zero bytes and three fixed-point
// numbers.
Bytes xyz(double X, double Y, double Z) {
    Bytes b;
    putSig(b, "XYZ ");
    put32(b, 0);
    putFixed(b, X);
    putFixed(b, Y);
    putFixed(b, Z);
    return b;
}
// Tag data of 44 bytes: an 8-byte type header, then the 3 × 3 matrix row by row.
Bytes sf32(const std::array<double, 9>& m) {
    Bytes b;
    putSig(b, "sf32");
    put32(b, 0);
    for (double v : m)
        putFixed(b, v);
    return b;
}
// The tag chromaticity (x, y) as XYZ with Y = 1.
Bytes chromaticity(double x, double y) {
    // For (0.64, 0.33) this gives X = 1.9394, Y = 1, Z = 0.0909; X over their sum of 3.0303 is
    // 0.64 again. y must not be zero.
    return xyz(x / y, 1, (1 - x - y) / y);
}

struct Tag {
    std::string sig;
    Bytes data;
};
// Lays out a 128-byte header, the tag count, 12 bytes of table per tag, then the data in tag
// order. Four 20-byte tags put the data at 132 + 48 = 180, with entries pointing to 180, 200, 220
// and 240, and make 260 bytes in all.
Bytes profile(const std::vector<Tag>& tags) {
    Bytes b(128, 0);
    // Bytes 16 to 19 of the header name the data colour space; the rest of the header stays zero.
    std::copy_n("RGB ", 4, b.begin() + 16);
    put32(b, std::uint32_t(tags.size()));
    std::uint32_t offset = 132 + 12 * std::uint32_t(tags.size());
    Bytes data;
    for (const auto& t : tags) {
        putSig(b, t.sig);
        put32(b, offset + std::uint32_t(data.size()));
        put32(b, std::uint32_t(t.data.size()));
        data.insert(data.end(), t.data.begin(), t.data.end());
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
std::vector<Tag> plainTags(double rx = 0.64, double ry = 0.33) {
    return {{"rXYZ", chromaticity(rx, ry)},
            {"gXYZ", chromaticity(0.30, 0.60)},
            {"bXYZ", chromaticity(0.15, 0.06)},
            {"wtpt", chromaticity(0.3127, 0.3290)}};
}
// Overwrites the offset and size of one table entry and leaves its signature alone. Entry 1 starts
// at byte 144, so its offset lies at 148 and its size at 152. The entry must exist, since nothing
// here checks the bounds.
void setEntry(Bytes& b, std::size_t entry, std::uint32_t offset, std::uint32_t size) {
    Bytes o, s;
    put32(o, offset);
    put32(s, size);
    std::copy(o.begin(), o.end(), b.begin() + 132 + 12 * std::ptrdiff_t(entry) + 4);
    std::copy(s.begin(), s.end(), b.begin() + 132 + 12 * std::ptrdiff_t(entry) + 8);
}

TEST(ICCPrimaries, ReadsTheColourantsOfAPlainProfile) {
    auto p = ICC::primaries(profile(plainTags()));
    ASSERT_TRUE(p);
    // Fixed point has steps of 1/65536, about 0.000015, so rounding stays well within this
    // tolerance.
    EXPECT_NEAR(p->red.x, 0.64, 1e-4);
    EXPECT_NEAR(p->green.y, 0.60, 1e-4);
    EXPECT_NEAR(p->blue.x, 0.15, 1e-4);
    EXPECT_NEAR(p->white.y, 0.3290, 1e-4);
}

TEST(ICCPrimaries, UndoesTheChromaticAdaptationOfAStandardSRGBProfile) {
    // sRGB as an ICC v4 profile stores D50-adapted colourants, the D50 white, and the Bradford
    // matrix that took D65 to D50.
    std::vector<Tag> tags{{"rXYZ", xyz(0.4360747, 0.2225045, 0.0139322)},
                          {"gXYZ", xyz(0.3850649, 0.7168786, 0.0971045)},
                          {"bXYZ", xyz(0.1430804, 0.0606169, 0.7141733)},
                          {"wtpt", xyz(0.9642, 1.0, 0.8249)},
                          {"chad", sf32({1.0478112, 0.0228866, -0.0501270, 0.0295424, 0.9904844, -0.0170491,
                                         -0.0092345, 0.0150436, 0.7521316})}};
    // The stored values differ enough for a skipped inverse to show: the D50 white has x = 0.9642
    // / 2.7891 = 0.3457, not 0.3127, and the adapted red has x = 0.6484, not 0.64.
    auto p = ICC::primaries(profile(tags));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->red.x, 0.64, 2e-3);
    EXPECT_NEAR(p->red.y, 0.33, 2e-3);
    EXPECT_NEAR(p->green.x, 0.30, 2e-3);
    EXPECT_NEAR(p->green.y, 0.60, 2e-3);
    EXPECT_NEAR(p->blue.x, 0.15, 2e-3);
    EXPECT_NEAR(p->blue.y, 0.06, 2e-3);
    EXPECT_NEAR(p->white.x, 0.3127, 1e-3);
    EXPECT_NEAR(p->white.y, 0.3290, 1e-3);
}

TEST(ICCPrimaries, RejectsMalformedProfiles) {
    // The cases below start from these 260 valid bytes or from the same four tags, so that the
    // named defect is what makes the parser refuse them.
    auto good = profile(plainTags());
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // One byte short of the 132 that hold the header and the tag count.
    cases.push_back({"131 bytes", Bytes(good.begin(), good.begin() + 131)});
    {
        Bytes b = good;
        b[131] = 0xFF; // 4 tags claimed as 255
        cases.push_back({"tag count beyond the table room", b});
        Bytes huge = good;
        // With this count, 132 + 12 × count comes to just 120 in 32-bit arithmetic, so a size
        // check that wraps would let it through.
        std::fill(huge.begin() + 128, huge.begin() + 132, 0xFF);
        cases.push_back({"tag count near 2^32", huge});
    }
    {
        Bytes b = good;
        // Offset 250 plus 20 bytes ends at 270, ten past the end.
        setEntry(b, 0, std::uint32_t(good.size()) - 10, 20);
        cases.push_back({"tag runs past the end", b});
        Bytes inside = good;
        // The table fills bytes 132 to 179, so 140 lies within the file but not in the data area.
        setEntry(inside, 1, 140, 20);
        cases.push_back({"tag starts inside the table", inside});
        Bytes wrap = good;
        // In 32 bits the sum wraps to 16, which looks like an end inside the file.
        setEntry(wrap, 2, 0xFFFFFFF0u, 0x20);
        cases.push_back({"offset plus size wraps 32 bits", wrap});
    }
    {
        auto tags = plainTags();
        auto identity = sf32({1, 0, 0, 0, 1, 0, 0, 0, 1});
        // A full matrix tag takes 8 + 36 = 44 bytes; this cuts off the last number.
        identity.resize(40);
        tags.push_back({"chad", identity});
        cases.push_back({"chad shorter than 44 bytes", profile(tags)});
        // The second row is twice the first, so the determinant is zero and the adaptation cannot
        // be undone.
        tags.back().data = sf32({1, 2, 3, 2, 4, 6, 0, 0, 1});
        cases.push_back({"singular chad", profile(tags)});
    }
    {
        auto tags = plainTags();
        // Index 3 is the white point in the order plainTags returns.
        tags.erase(tags.begin() + 3);
        cases.push_back({"no white point", profile(tags)});
        auto wrongType = plainTags();
        wrongType[0].data[0] = 'x';
        cases.push_back({"colourant of another type", profile(wrongType)});
    }
    // A sum of x and y above 1 makes Z negative, here -0.002 / 0.301.
    cases.push_back({"x + y = 1.002", profile(plainTags(0.701, 0.301))});
    cases.push_back({"negative x", profile({{"rXYZ", xyz(-0.1, 0.5, 0.7)},
                                            {"gXYZ", chromaticity(0.30, 0.60)},
                                            {"bXYZ", chromaticity(0.15, 0.06)},
                                            {"wtpt", chromaticity(0.3127, 0.3290)}})});
    for (const auto& c : cases)
        EXPECT_FALSE(ICC::primaries(c.bytes)) << c.what;

    // Just inside the tolerance of 1.001.
    EXPECT_TRUE(ICC::primaries(profile(plainTags(0.7005, 0.3))));
    // A later tag of the same signature replaces the earlier one.
    auto twice = plainTags();
    // The first red tag, with x = 0.64, stays in the table ahead of this one, so reading 0.68
    // proves which of them counts.
    twice.push_back({"rXYZ", chromaticity(0.68, 0.32)});
    EXPECT_NEAR(ICC::primaries(profile(twice))->red.x, 0.68, 1e-4);
}

// ---- Mirror profile copies

Bytes withHeaderNoise(Bytes b, std::uint8_t noise) {
    // Bytes 24 to 35 hold the creation date and 84 to 99 the profile ID, the two header fields the
    // fingerprint must not depend on.
    std::fill(b.begin() + 24, b.begin() + 36, noise);
    std::fill(b.begin() + 84, b.begin() + 100, noise);
    return b;
}

TEST(MirrorProfileFingerprint, IgnoresCreationDateAndProfileID) {
    auto base = profile(plainTags());
    EXPECT_EQ(MirrorColorProfile::fingerprintOf(withHeaderNoise(base, 1)),
              MirrorColorProfile::fingerprintOf(withHeaderNoise(base, 2)));
    auto other = base;
    // Byte 40 lies outside both ignored ranges, so even one flipped bit there has to change the
    // fingerprint.
    other[40] ^= 1;
    EXPECT_NE(MirrorColorProfile::fingerprintOf(other), MirrorColorProfile::fingerprintOf(base));
    // Shorter than a header: hashed as it is.
    Bytes short127(base.begin(), base.begin() + 127);
    // The expected digest covers these sevens in the date's place, so the comparison fails if the
    // fingerprint blanks that range in data too short for a header.
    std::fill(short127.begin() + 24, short127.begin() + 36, 7);
    auto digest = QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(short127.data()), 127),
                                           QCryptographicHash::Sha256);
    auto fp = MirrorColorProfile::fingerprintOf(short127);
    EXPECT_TRUE(std::equal(fp.begin(), fp.end(), reinterpret_cast<const std::uint8_t*>(digest.constData())));
}

class Profiles : public VirtualFixture {
public:
    // The custom profile registered for the display, or nothing when it has none. A failed lookup
    // throws at value(), so it cannot pass for "no custom profile".
    std::optional<std::string> custom(platform::DisplayID d) {
        return DisplayColorProfile::registeredProfiles(system, d).value().custom;
    }
};

TEST_F(Profiles, TheCopyIsNamedFromTheUUIDAndFingerprintOnly) {
    auto copy = MirrorColorProfile::make(system, physical(kCorvid), profiles());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data, system.displays->colorSpaceICCData(kCorvid));
    auto name = std::filesystem::path(copy->url).filename().string();
    EXPECT_TRUE(name.starts_with("8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02-")) << name;
    // The UUID, a hyphen, 24 characters of fingerprint and a four-character extension.
    EXPECT_EQ(name.size(), 36 + 1 + 24 + 4u);
    EXPECT_EQ(std::filesystem::path(copy->url).parent_path(), profiles());

    // A UUID that is not one never becomes part of a path.
    auto odd = physical(kCorvid);
    // The second string has the 36 characters of a real UUID with a slash as the last one, so
    // checking the length alone would not stop it.
    for (const char* uuid : {"../../etc/passwd", "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B0/", ""}) {
        odd.uuid = uuid;
        EXPECT_FALSE(MirrorColorProfile::make(system, odd, profiles())) << uuid;
    }
    EXPECT_TRUE(MirrorColorProfile::defaultFolder().string().ends_with("Veluna/Mirror Profiles"));
}

TEST_F(Profiles, ApplyWritesOnceRegistersOnceAndSkipsADisplayAlreadyShowingIt) {
    auto copy = MirrorColorProfile::make(system, physical(kCorvid), profiles()).value();
    EXPECT_TRUE(copy.apply(system, kHalvard));
    EXPECT_TRUE(std::filesystem::exists(copy.url));
    EXPECT_EQ(custom(kHalvard), copy.url);
    EXPECT_EQ(system.displays->colorSpaceICCData(kHalvard), copy.data);

    // Already shown: nothing is written or registered (the file may even be gone).
    std::filesystem::remove(copy.url);
    // With registration refused and the file gone, success can only come from seeing that the
    // display already shows these bytes.
    world->refuseCustomProfiles(true);
    EXPECT_TRUE(copy.apply(system, kHalvard));
    EXPECT_FALSE(std::filesystem::exists(copy.url));
    world->refuseCustomProfiles(false);

    // Reset: the factory profile shows again.
    EXPECT_TRUE(DisplayColorProfile::set(system, std::nullopt, kHalvard));
    EXPECT_FALSE(custom(kHalvard));
    EXPECT_NE(system.displays->colorSpaceICCData(kHalvard), copy.data);
}

TEST_F(Profiles, AStaleCopyIsRewrittenAndAFailedWriteKeepsTheOldFile) {
    auto copy = MirrorColorProfile::make(system, physical(kCorvid), profiles()).value();
    // The stream below does not create folders, so the folder has to exist before the stale file
    // can be planted.
    std::filesystem::create_directories(profiles());
    { std::ofstream(copy.url, std::ios::binary) << "stale"; }
    EXPECT_TRUE(copy.apply(system, kHalvard));
    EXPECT_EQ(system.displays->colorSpaceICCData(kHalvard), copy.data);

    // A folder that cannot be created: false.
    auto blocked = copy;
    { std::ofstream(profiles() / "file") << "x"; }
    // A regular file stands where the parent folder should be. The target is the built-in display
    // because kHalvard already shows this data, and apply would return true there without writing.
    blocked.url = (profiles() / "file" / "copy.icc").string();
    EXPECT_FALSE(blocked.apply(system, kBuiltin));
}

} // namespace

namespace {
// Two monitors whose colour spaces give no ICC data: one with a device profile, one without any.
constexpr std::string_view kNoColorSpaceData = R"({"displays": [
  {"id": 1, "uuid": "11111111-0000-4000-8000-000000000001", "name": "Left", "vendor": 1, "model": 2,
   "serial": 3, "sizeInMillimeters": [600, 340], "origin": {"x": 0, "y": 0}, "currentMode": 1,
   "colorSpaceICC": false,
   "primaries": {"red": {"x": 0.68, "y": 0.32}, "green": {"x": 0.265, "y": 0.69},
                 "blue": {"x": 0.15, "y": 0.06}, "white": {"x": 0.3127, "y": 0.329}},
   "modes": [{"ioModeID": 1, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
              "refreshRate": 60, "native": true}]},
  {"id": 2, "uuid": "22222222-0000-4000-8000-000000000002", "name": "Right", "vendor": 4, "model": 5,
   "serial": 6, "sizeInMillimeters": [600, 340], "origin": {"x": 2560, "y": 0}, "currentMode": 1,
   "colorSpaceICC": false, "factoryProfile": false,
   "modes": [{"ioModeID": 1, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
              "refreshRate": 60, "native": true}]}
]})";
} // namespace

class DeviceProfiles : public VirtualFixture {
public:
    // Replaces the fixture's usual world with the two monitors described above.
    DeviceProfiles() : VirtualFixture(worldFrom(kNoColorSpaceData)) {}
};

TEST_F(DeviceProfiles, AColourSpaceWithoutICCDataFallsBackToTheDeviceProfile) {
    // Makes sure the first source is really empty; otherwise the copy below would say nothing
    // about the fallback.
    ASSERT_FALSE(system.displays->colorSpaceICCData(1));
    auto copy = MirrorColorProfile::make(system, physical(1), profiles());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data, system.colorProfiles->displayProfileData(1));
    auto primaries = ICC::primaries(copy->data);
    ASSERT_TRUE(primaries);
    // 0.68 is the red the world description gives display 1, so the data describes that monitor
    // and not plain sRGB, whose red is at 0.64.
    EXPECT_NEAR(primaries->red.x, 0.68, 2e-3);
    // Neither source: no profile.
    EXPECT_FALSE(system.colorProfiles->displayProfileData(2));
    EXPECT_FALSE(MirrorColorProfile::make(system, physical(2), profiles()));
    // Without the colour-profile service there is no second source either.
    platform::Platform withoutProfiles = system;
    // Display 1 yielded a copy a moment ago, so the refusal below comes from the absent service
    // alone; the change is made to a copy of the platform, leaving the fixture's own as it was.
    withoutProfiles.colorProfiles = nullptr;
    EXPECT_FALSE(MirrorColorProfile::make(withoutProfiles, physical(1), profiles()));
}
