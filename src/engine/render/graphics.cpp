#include "engine/render/graphics.h"

namespace engine {

namespace {
std::unique_ptr<IGraphicsBackend>& Current() {
  static std::unique_ptr<IGraphicsBackend> backend = std::make_unique<HeadlessGraphicsBackend>();
  return backend;
}
}  // namespace

IGraphicsBackend& Graphics::Backend() { return *Current(); }

void Graphics::SetBackend(std::unique_ptr<IGraphicsBackend> backend) {
  Current() = backend ? std::move(backend) : std::make_unique<HeadlessGraphicsBackend>();
}

}  // namespace engine
