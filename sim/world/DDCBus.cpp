/*
 * Simulates I2C exchanges with monitors through service handles that belong to one identity. A
 * write passes its bytes to answer, which updates the VCP table or prepares a reply with the time
 * it is ready; a later read collects that reply once. Both calls first check that the handle still
 * leads to the same enabled display, then apply injected faults, and log the exchange whatever its
 * outcome. The brightness levels are a separate map that the I2C path never touches.
 */
#include "sim/world/DDCBus.h"

#include <algorithm>

namespace veluna::sim::world {

using platform::IOReturn;

namespace {

constexpr std::uint32_t kChip = 0x37;        // the monitor's DDC/CI address 0x6E, 7-bit
constexpr std::uint32_t kHostAddress = 0x51; // the host's source address
constexpr std::uint8_t kGetVCP = 0x01, kSetVCP = 0x03, kReply = 0x02;
constexpr std::uint8_t kInput = 0x60;
constexpr std::size_t kLogLimit = 4096; // the oldest half goes once it is reached

// The range is half open. The seed brings in address bytes that count for the checksum but are not
// in the buffer.
std::uint8_t xorOf(const Bytes& bytes, std::size_t from, std::size_t to, std::uint8_t seed) {
    for (std::size_t i = from; i < to; ++i)
        seed ^= bytes[i];
    return seed;
}

// What a monitor sends when it has nothing to say.
Bytes nullMessage(std::uint32_t length) {
    Bytes out(length, 0);
    // The last byte is the checksum with seed 0x50: 0x50 ^ 0x6E ^ 0x80 = 0xBE. A read of fewer
    // than 3 bytes gets a cut message, a longer one is padded with zeros.
    const std::uint8_t message[] = {0x6E, 0x80, 0xBE};
    std::copy_n(message, std::min<std::size_t>(length, 3), out.begin());
    return out;
}

Bytes vcpReply(std::uint8_t result, std::uint8_t code, VcpFeature f) {
    // 0x88 is 0x80 plus the 8 data bytes that follow it. Values go high byte first: a current
    // value of 300 is sent as 0x01, 0x2C. With the checksum the reply has 11 bytes, and read
    // relies on that when it indexes up to r[10].
    Bytes r{0x6E,
            0x88,
            kReply,
            result,
            code,
            0x00,
            std::uint8_t(f.maximum >> 8),
            std::uint8_t(f.maximum & 0xFF),
            std::uint8_t(f.current >> 8),
            std::uint8_t(f.current & 0xFF)};
    r.push_back(xorOf(r, 0, r.size(), 0x50));
    return r;
}

} // namespace

// Uses up one occurrence: after fault(monitor, f, 2) two calls return true and the third returns
// false. A count of zero or less never fires.
bool DDCBus::Monitor::take(DDCFault f) {
    auto it = faults.find(f);
    if (it == faults.end() || it->second <= 0) return false;
    if (--it->second == 0) faults.erase(it);
    return true;
}

DDCBus::DDCBus(const WorldDescription& spec) {
    for (const auto& d : spec.displays) {
        if (d.ddc) setDDC(d.uuid, d.ddc);
        // A given level wins, and a built-in panel without one starts at 0.8. Other displays get
        // no entry, which makes setBrightness refuse them.
        if (d.brightness)
            brightness_[d.uuid] = float(*d.brightness);
        else if (d.builtin.value_or(false))
            brightness_[d.uuid] = 0.8f;
    }
}

void DDCBus::setDDC(const std::string& monitor, const std::optional<DDCDescription>& spec) {
    if (!spec) {
        monitors_.erase(monitor);
        return;
    }
    Monitor m;
    for (const auto& v : spec->vcp)
        m.vcp[v.code] = {v.current, v.maximum};
    for (const auto& v : spec->mapped.value_or(std::vector<VcpMapDescription>{}))
        m.mapped[{v.code, v.from}] = v.to;
    m.silentAfterInput = spec->silentAfterInput.value_or(false);
    // The monitor is replaced as a whole, so a pending reply, remaining faults and the silent
    // state are gone. Open services refer to it by UUID and reach the new one.
    monitors_[monitor] = std::move(m);
}

// Nothing is checked here: a handle can be created for a monitor that has no DDC/CI, and the
// failure shows up on write or read.
platform::AVServiceRef DDCBus::create(Identity who, const std::string& monitor, platform::DisplayID id) {
    auto ref = nextService_++;
    services_[ref] = {who, monitor, id};
    return ref;
}

bool DDCBus::release(Identity who, platform::AVServiceRef service) {
    auto it = services_.find(service);
    if (it == services_.end() || it->second.owner != who) return false;
    services_.erase(it);
    return true;
}

void DDCBus::releaseAll(Identity who) {
    std::erase_if(services_, [who](const auto& e) { return e.second.owner == who; });
}

// Another identity's handle looks the same as one that does not exist.
const DDCBus::Service* DDCBus::usable(Identity who, platform::AVServiceRef service) const {
    auto it = services_.find(service);
    if (it == services_.end() || it->second.owner != who) return nullptr;
    return &it->second;
}

void DDCBus::answer(Monitor& m, const Bytes& bytes, TimePoint now) {
    // [0x80 | length, data..., checksum over the addresses, the length byte and the data]
    if (bytes.size() < 2 || (bytes[0] & 0x80) == 0) return;
    std::size_t length = bytes[0] & 0x7F;
    if (bytes.size() != length + 2 || length == 0) return;
    // Example: a Get for code 0x10 is 82 01 10 AC. The seed 0x6E ^ 0x51 is 0x3F, and 0x3F ^ 0x82 ^
    // 0x01 ^ 0x10 = 0xAC. Its length is 2 and its size 4.
    if (xorOf(bytes, 0, bytes.size() - 1, 0x6E ^ kHostAddress) != bytes.back()) return; // ignored
    if (m.silent) return;
    std::uint8_t opcode = bytes[1];
    if (opcode == kGetVCP && length == 2) {
        std::uint8_t code = bytes[2];
        auto f = m.vcp.find(code);
        // A new Get discards the earlier reply even when its own code is unsupported, so the next
        // read cannot return an answer to an older question.
        m.reply.reset();
        if (f == m.vcp.end()) return; // an unsupported code answers nothing
        m.reply = vcpReply(0x00, code, f->second);
        m.readyAt = now + replyTime;
    } else if (opcode == kSetVCP && length == 4) {
        std::uint8_t code = bytes[2];
        std::uint16_t value = std::uint16_t(bytes[3] << 8 | bytes[4]);
        auto f = m.vcp.find(code);
        if (f == m.vcp.end()) return;
        // The monitor may store another value than the one written: with 15 mapped to 17, a Set of
        // 15 reads back as 17. The value is not compared with the maximum.
        if (auto to = m.mapped.find({code, value}); to != m.mapped.end()) value = to->second;
        f->second.current = value;
        // From here on requests are ignored and reads give the null message, until setDDC replaces
        // the monitor.
        if (code == kInput && m.silentAfterInput) m.silent = true;
    }
}

IOReturn DDCBus::write(const DisplayTable& desk, Identity who, platform::AVServiceRef service,
                       std::uint32_t chip, std::uint32_t address, const Bytes& bytes, TimePoint now) {
    const Service* s = usable(who, service);
    IOReturn status = platform::kIOReturnSuccess;
    auto m = s ? monitors_.find(s->monitor) : monitors_.end();
    const Display* d = s ? desk.find(s->id) : nullptr;
    // The ID must still belong to the same UUID, so a handle made before a reconnect under a new
    // ID finds no device. The order matters too: the fault is tested last, so a call that fails
    // for another reason does not use one up.
    if (!s || !d || d->uuid != s->monitor || !d->enabled)
        status = platform::kIOReturnNoDevice;
    else if (chip != kChip || address != kHostAddress || m == monitors_.end() ||
             m->second.take(DDCFault::writeStatus))
        status = platform::kIOReturnError; // nobody acknowledges
    else
        answer(m->second, bytes, now);
    // Trimming comes before the append: at 4096 entries the oldest 2048 go, so the log never holds
    // more than 4096.
    if (traffic_.size() >= kLogLimit) traffic_.erase(traffic_.begin(), traffic_.begin() + kLogLimit / 2);
    traffic_.push_back({now, s ? s->monitor : std::string{}, true, chip, address, bytes, status});
    return status;
}

std::expected<Bytes, IOReturn> DDCBus::read(const DisplayTable& desk, Identity who,
                                            platform::AVServiceRef service, std::uint32_t chip,
                                            std::uint32_t offset, std::uint32_t length, TimePoint now) {
    const Service* s = usable(who, service);
    IOReturn status = platform::kIOReturnSuccess;
    Bytes out;
    auto m = s ? monitors_.find(s->monitor) : monitors_.end();
    const Display* d = s ? desk.find(s->id) : nullptr;
    // Caps the buffer at 256 bytes, whatever length the caller asks for.
    length = std::min<std::uint32_t>(length, 256);
    if (!s || !d || d->uuid != s->monitor || !d->enabled)
        status = platform::kIOReturnNoDevice;
    else if (chip != kChip || m == monitors_.end() || m->second.take(DDCFault::readStatus))
        status = platform::kIOReturnError;
    else {
        auto& monitor = m->second;
        // A reply that is not ready stays in place for a later read. After a Get written at 0 ms,
        // a read at 49 ms gets the null message and one at 50 ms gets the reply.
        if (!monitor.reply || monitor.silent || now < monitor.readyAt) {
            out = nullMessage(length);
        } else {
            Bytes r = std::move(*monitor.reply);
            // A reply is delivered once; a second read without a new Get gets the null message.
            monitor.reply.reset();
            if (monitor.take(DDCFault::unsupported)) r[3] = 0x01;
            if (monitor.take(DDCFault::otherCode)) r[4] ^= 0x01;
            // The checksum is computed again after the result or code was altered, so those two
            // faults arrive with a valid checksum. The checksum fault has to come after this, or
            // it would be overwritten.
            r[10] = xorOf(r, 0, 10, 0x50);
            if (monitor.take(DDCFault::badChecksum)) r[10] ^= 0xFF;
            // A short read cuts the reply and may lose its checksum; a long one is padded with
            // zeros.
            r.resize(length, 0);
            out = std::move(r);
        }
        (void)offset;
    }
    if (traffic_.size() >= kLogLimit) traffic_.erase(traffic_.begin(), traffic_.begin() + kLogLimit / 2);
    traffic_.push_back({now, s ? s->monitor : std::string{}, false, chip, offset, out, status});
    if (status != platform::kIOReturnSuccess) return std::unexpected(status);
    return out;
}

void DDCBus::fault(const std::string& monitor, DDCFault fault, int times) {
    // The count replaces what was left of an earlier one rather than adding to it. Monitors
    // without DDC/CI are ignored.
    if (auto m = monitors_.find(monitor); m != monitors_.end()) m->second.faults[fault] = times;
}

void DDCBus::map(const std::string& monitor, std::uint8_t code, std::uint16_t from, std::uint16_t to) {
    if (auto m = monitors_.find(monitor); m != monitors_.end()) m->second.mapped[{code, from}] = to;
}

std::optional<VcpFeature> DDCBus::feature(const std::string& monitor, std::uint8_t code) const {
    auto m = monitors_.find(monitor);
    if (m == monitors_.end()) return std::nullopt;
    auto f = m->second.vcp.find(code);
    if (f == m->second.vcp.end()) return std::nullopt;
    return f->second;
}

std::optional<float> DDCBus::brightness(const std::string& display) const {
    auto it = brightness_.find(display);
    if (it == brightness_.end()) return std::nullopt;
    return it->second;
}

bool DDCBus::setBrightness(const std::string& display, float level) {
    auto it = brightness_.find(display);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too.
    if (it == brightness_.end() || !(level >= 0 && level <= 1)) return false;
    it->second = level;
    return true;
}

// Adds or removes the entry itself, and with it whether setBrightness accepts the display at all.
void DDCBus::setBrightnessControl(const std::string& display, std::optional<float> level) {
    if (level)
        brightness_[display] = *level;
    else
        brightness_.erase(display);
}

} // namespace veluna::sim::world
