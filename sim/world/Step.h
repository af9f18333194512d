#pragma once

namespace veluna::sim::world {

// The steps of the display system a test can make fail.
enum class Step { onlineList, begin, configure, complete };

} // namespace veluna::sim::world
