#pragma once
// The connection to a display system that runs apart from this process and can stop answering
// (the simulated Mac's server: stopped, or ended and started again). A Mac's own display system
// never goes away, so there this service is absent.
//
// While it does not answer, every query fails as it does without a connection (the online list
// with kErrorInvalidConnection): a failure, never an empty answer.

#include <functional>

namespace veluna::platform {

class DisplayConnection {
public:
    enum class Resumed {
        none,       // nothing to put in place: no connection was readied, or it was lost again
        sameSystem, // the display system that was lost answers again, with its state as it is now
        newSystem,  // another one answers (started again): nothing made in the lost one exists
    };

    virtual ~DisplayConnection() = default;
    // False from the loss of the connection until a new one is resumed.
    virtual bool connected() const = 0;
    // Runs `handler` (on any thread; it only queues work) each time the connection is lost; an
    // empty handler stops it, and once this returns the old handler no longer runs.
    virtual void observeLoss(std::function<void()> handler) = 0;
    // Blocks (for up to the reply deadline): opens a new connection when the display system
    // answers and is of this build, subscribes it to the reconfiguration events and keeps it
    // ready. Call it off the main thread. False when nothing answered, or the connection is fine.
    virtual bool reconnect() = 0;
    // Puts the readied connection in place of the lost one and says whose it is. It does not
    // block, so the main thread calls it: queries it makes before see the lost connection, and
    // the ones after the new one.
    virtual Resumed resume() = 0;
};

} // namespace veluna::platform
