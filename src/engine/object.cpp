/*
 * Numbers objects from an atomic counter and clears their shared liveness flag on destruction.
 */
#include "engine/object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<detail::Liveness>()) {}

Object::~Object() { life_->alive = false; }

}  // namespace engine
