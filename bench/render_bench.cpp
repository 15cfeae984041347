#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/glyph_cache.h"
#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_window.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/vector_sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "support/virtual_display.h"

namespace {

using namespace engine;

// 500 widgets over the whole 1080 x 1920 canvas: 25 rows of 20, each row 12 sliced rounded panels,
// 4 half-filled bars and 4 two-digit labels, as a busy screen of the game would be.
void Build500Widgets() {
  Engine::Get().Reset();
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  VectorSpriteSpec spec;
  spec.width = spec.height = 64;
  spec.cornerRadius = 16;
  spec.border = Color(0, 0, 0, 0.4f);
  spec.borderWidth = 3;
  auto panel = VectorSprite::Draw("panel", spec);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 20; ++c) {
      std::string name = "W";
      name += std::to_string(r * 20 + c);
      auto* go = GameObject::CreateWith<RectTransform>(name, root->transform());
      auto* rt = go->transformAs<RectTransform>();
      rt->SetSizeDelta({50, 70});
      rt->SetAnchoredPosition({-513.0f + c * 54.0f, 912.0f - r * 76.0f});
      if (c % 5 == 3) {
        auto* bar = go->AddComponent<Image>();
        bar->SetType(Image::Type::Filled);
        bar->SetFillMethod(Image::FillMethod::Horizontal);
        bar->SetFillAmount(0.5f);
        bar->SetColor(Color(0.3f, 0.8f, 0.3f, 1));
      } else if (c % 5 == 4) {
        auto* label = go->AddComponent<Text>();
        label->SetFontSize(36);
        label->SetAlignment(TextAnchor::MiddleCenter);
        label->SetText(std::to_string(r * 20 + c % 100));
      } else {
        auto* image = go->AddComponent<Image>();
        image->SetSprite(panel);
        image->SetType(Image::Type::Sliced);
        image->SetColor(Color(0.9f, 0.5f, 0.2f, 0.9f));
      }
    }
  }
}

// One frame of the 500-widget canvas on SDL's software renderer at the window's default size: the
// draw list, every mesh, and the rasterising. The 60 fps budget is 16.7 ms.
void BM_SoftwareRenderer500Widgets(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Screen::SetSize(width, height);
  Build500Widgets();
  Engine::Get().Step(1.0 / 60.0);
  SdlOffscreen out;
  if (!out.Resize(width, height)) {
    state.SkipWithError("no software renderer");
    return;
  }
  out.DrawFrame(Color::Black());  // glyphs and sprite textures made once, as in a running game
  for (auto _ : state) {
    out.DrawFrame(Color::Black());
    benchmark::DoNotOptimize(out.painter().drawCalls());
  }
  state.counters["drawCalls"] = out.painter().drawCalls();
  Engine::Get().Reset();
  Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_SoftwareRenderer500Widgets)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// One frame of the game's window under Xvfb with the 500 widgets on screen, as the app runs it:
// the engine's frame, then drawing and presenting only when something shown changed. Arg 0: nothing
// changes (goal: 1 % of a 16.7 ms frame, 0.17 ms); arg 1: one label changes every frame, for scale.
void BM_WindowFrame500Widgets(benchmark::State& state) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) {
    state.SkipWithError(("no virtual display: " + display.why()).c_str());
    return;
  }
  qmtest::ScopedDisplayEnv env(display.name());
  SdlWindow::Options options;
  options.vsync = false;  // the frame's own cost, not the wait for the display
  std::string error;
  auto window = SdlWindow::Open(options, &error);
  if (!window) {
    SdlWindow::ShutDown();
    state.SkipWithError(error.c_str());
    return;
  }
  Build500Widgets();
  auto* label = GameObject::Find("W4")->GetComponent<Text>();
  window->PollEvents();
  Engine::Get().Step(1.0 / 60.0);
  window->DrawIfNeeded();
  const bool changing = state.range(0) != 0;
  long drawn = 0, frame = 0;
  for (auto _ : state) {
    if (changing) label->SetText(std::to_string(++frame % 100));
    window->PollEvents();
    Engine::Get().Step(1.0 / 60.0);
    drawn += window->DrawIfNeeded() ? 1 : 0;
  }
  state.counters["drawnShare"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
  state.SetLabel(window->rendererName());
  window.reset();
  SdlWindow::ShutDown();  // before the display goes: the next run opens another
  Engine::Get().Reset();
  Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_WindowFrame500Widgets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A label scale-tweened from 1 % to 300 % while the output is resized every 50 frames, drawn each
// frame: the glyph cache's pages, faces and the process's open files must stay flat.
void BM_GlyphCacheScaleTweenAndResize(benchmark::State& state) {
  Screen::SetSize(540, 960);
  Engine::Get().Reset();
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* go = GameObject::CreateWith<RectTransform>("Label", root->transform());
  go->transformAs<RectTransform>()->SetSizeDelta({1000, 400});
  auto* label = go->AddComponent<Text>();
  label->SetFontSize(120);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->SetText("Quillmoor 0123456789");
  Engine::Get().Step(1.0 / 60.0);
  SdlOffscreen out;
  if (!out.Resize(540, 960)) {
    state.SkipWithError("no software renderer");
    return;
  }
  out.DrawFrame(Color::Black());
  const int filesBefore = OpenFiles();
  int maxPages = 0, maxFaces = 0, maxFiles = 0, step = 0;
  for (auto _ : state) {
    step = step % 300 + 1;
    go->transform()->SetLocalScale(Vector3(step / 100.0f, step / 100.0f, 1));
    if (step % 50 == 0) out.Resize(540 + step, 960 + step);
    Engine::Get().Step(1.0 / 60.0);
    out.DrawFrame(Color::Black());
    maxPages = std::max(maxPages, out.painter().glyphs().pageCount());
    maxFaces = std::max(maxFaces, out.painter().glyphs().faceCount());
    maxFiles = std::max(maxFiles, OpenFiles() - filesBefore);
  }
  state.counters["maxPages"] = maxPages;
  state.counters["maxFaces"] = maxFaces;
  state.counters["extraOpenFiles"] = maxFiles;
  Engine::Get().Reset();
  Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_GlyphCacheScaleTweenAndResize)->Iterations(900)->Unit(benchmark::kMillisecond);

}  // namespace
