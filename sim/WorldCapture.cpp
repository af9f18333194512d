// The World façade: screen capture.
#include "sim/WorldImpl.h"

namespace veluna::sim {

using namespace platform;

bool World::capturePreflight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.preflight();
}
// The identity is ignored: permission belongs to the whole world, so setCapturePermission()
// affects every process at once.
bool World::captureRequest(Identity) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.request();
}
std::expected<ShareableContent, std::string> World::captureContent(Identity) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.content(impl_->state.desk);
}
// The desk is not passed, so the filter is not matched against the displays here; that waits until
// a scene is asked for.
World::StreamID World::createStream(Identity who, const ContentFilter& filter) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.create(who, filter);
}
std::optional<std::string> World::attachStreamOutput(Identity who, StreamID stream) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.addOutput(who, stream);
}
std::optional<std::string> World::startStream(Identity who, StreamID stream) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.start(who, stream);
}
// The scene is worked out from the desk at each call, under the same lock as changes to it, so a
// frame shows the current arrangement and not the one at the stream's start.
std::expected<world::DisplayScene, std::string> World::streamScene(Identity who, StreamID stream) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.scene(who, stream, impl_->state.desk);
}
bool World::endStream(Identity who, StreamID stream) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.end(who, stream);
}
// Needs neither a stream nor an identity, unlike streamScene().
std::optional<world::DisplayScene> World::displayScene(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.sceneOf(d, impl_->state.desk);
}

void World::setCapturePermission(world::CaptureTable::Permission permission) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.capture.setPermission(permission);
}
void World::failCapture(world::CaptureStep step, const std::string& error) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.capture.failNext(step, error);
}
// No event is raised; a process finds the error when it next calls streamScene().
void World::stopStreams(const std::string& error) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.capture.stopAll(error);
}
// Returned by value, so the caller can go through the list after the lock is released.
std::vector<ContentFilter> World::streamFilters() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.filters();
}
std::size_t World::runningStreams() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.capture.runningStreams();
}

} // namespace veluna::sim
