#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/vector_sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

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

}  // namespace
