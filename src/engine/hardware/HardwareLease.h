#pragma once
// The validity of one hardware snapshot, shared between the main thread (which ends it when the
// snapshot is replaced or removed) and the hardware queue (which checks it between I2C exchanges).
// There is no way back to valid.

#include <memory>
#include <mutex>

namespace veluna {

class HardwareLease final {
public:
    void invalidate() {
        std::lock_guard lock(lock_);
        valid_ = false;
    }
    bool isValid() const {
        std::lock_guard lock(lock_);
        return valid_;
    }

private:
    mutable std::mutex lock_;
    bool valid_ = true;
};

} // namespace veluna
