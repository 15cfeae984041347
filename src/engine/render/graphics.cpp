/*
 * Holds the graphics backend in an engine service, starting with the headless one, so what
 * Backend() hands out is there before any SetBackend.
 */
#include "engine/render/graphics.h"
#include "engine/engine.h"

namespace engine {

namespace {
struct GraphicsState final : EngineService {
  std::unique_ptr<IGraphicsBackend> backend = std::make_unique<HeadlessGraphicsBackend>();
};
std::unique_ptr<IGraphicsBackend>& Current() {
  return Engine::Get().service<GraphicsState>(ServiceId::Graphics).backend;
}
}  // namespace

std::unique_ptr<EngineService> MakeGraphicsService() { return std::make_unique<GraphicsState>(); }

IGraphicsBackend& Graphics::Backend() { return *Current(); }

// The previous backend is destroyed here, so a reference from Backend() must not be kept across
// this call.
void Graphics::SetBackend(std::unique_ptr<IGraphicsBackend> backend) {
  Current() = backend ? std::move(backend) : std::make_unique<HeadlessGraphicsBackend>();
}

}  // namespace engine
