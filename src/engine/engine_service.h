#pragma once

#include <memory>

namespace engine {

// The state of one engine subsystem that would otherwise live in a static of its own. The engine
// makes the services with itself in the order of ServiceId and destroys them in reverse, after its
// scene: a service may use those listed before it, never one after. Each subsystem's file keeps its
// service's type to itself and reaches it through Engine::service.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

enum class ServiceId : int {
  Storage,         // data and streaming-assets folders
  Preferences,     // the preferences store
  Random,          // the random source
  Time,            // clocks
  NativeMessages,  // messages from the native side
  Resources,       // templates and pending loads
  Graphics,        // the graphics backend
  Screen,          // size, dpi, safe area
  Input,           // queued pointer and key events, touches
  Layers,          // layer names
  Fonts,           // font files, loaded faces, the default font
  FontFamilies,    // fonts by family name
  Atlases,         // sprite atlases and their index
  ColorBindings,   // how a colour tween reads and writes a component
  RenderTextures,  // the pool of temporary render textures
  Cameras,         // enabled cameras
  UISystem,        // canvases and the draw list
  Layout,          // layout groups waiting for a rebuild
  EventSystem,     // pointers, selection
  Audio,           // the audio backend and clip cache
  Web,             // the HTTP client, made on first use
  Urls,            // the system browser launcher
  Count
};

// The makers, one per service, each defined beside the subsystem it serves.
std::unique_ptr<EngineService> MakeStorageService();
std::unique_ptr<EngineService> MakePreferencesService();
std::unique_ptr<EngineService> MakeRandomService();
std::unique_ptr<EngineService> MakeTimeService();
std::unique_ptr<EngineService> MakeNativeMessagesService();
std::unique_ptr<EngineService> MakeResourcesService();
std::unique_ptr<EngineService> MakeGraphicsService();
std::unique_ptr<EngineService> MakeScreenService();
std::unique_ptr<EngineService> MakeInputService();
std::unique_ptr<EngineService> MakeLayersService();
std::unique_ptr<EngineService> MakeFontsService();
std::unique_ptr<EngineService> MakeFontFamiliesService();
std::unique_ptr<EngineService> MakeAtlasesService();
std::unique_ptr<EngineService> MakeColorBindingsService();
std::unique_ptr<EngineService> MakeRenderTexturesService();
std::unique_ptr<EngineService> MakeCamerasService();
std::unique_ptr<EngineService> MakeUISystemService();
std::unique_ptr<EngineService> MakeLayoutService();
std::unique_ptr<EngineService> MakeEventSystemService();
std::unique_ptr<EngineService> MakeAudioService();
std::unique_ptr<EngineService> MakeUrlsService();

}  // namespace engine
