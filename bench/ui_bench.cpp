#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

// A canvas of 50 rows of 10 buttons (500 widgets) in layout groups.
RectTransform* BuildGrid() {
  Engine::Get().Reset();
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* column = GameObject::CreateWith<RectTransform>("Column", root->transform())->transformAs<RectTransform>();
  column->SetAnchors({0, 0}, {1, 1});
  column->SetSizeDelta({0, 0});
  auto* v = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  v->SetChildControlHeight(true);
  v->SetChildControlWidth(true);
  v->SetSpacing(4);
  for (int r = 0; r < 50; ++r) {
    auto* row = GameObject::CreateWith<RectTransform>("Row" + std::to_string(r), column)->transformAs<RectTransform>();
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    h->SetChildControlWidth(true);
    h->SetChildControlHeight(true);
    h->SetSpacing(4);
    for (int c = 0; c < 10; ++c) {
      auto* cell = GameObject::CreateWith<RectTransform>("Cell" + std::to_string(c), row);
      cell->AddComponent<Image>();
      cell->AddComponent<Button>();
    }
  }
  return column;
}

void BM_UiLayout500Widgets(benchmark::State& state) {
  RectTransform* column = BuildGrid();
  for (auto _ : state) {
    LayoutRebuilder::ForceRebuildLayoutImmediate(column);
  }
  state.SetItemsProcessed(state.iterations() * 500);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiLayout500Widgets);

void BM_UiHitTest500Widgets(benchmark::State& state) {
  RectTransform* column = BuildGrid();
  LayoutRebuilder::ForceRebuildLayoutImmediate(column);
  std::vector<Vector2> points = {{100, 100}, {540, 960}, {1000, 1800}, {300, 1500}};
  std::size_t i = 0;
  for (auto _ : state) {
    auto hits = UISystem::RaycastAll(points[i++ % points.size()]);
    benchmark::DoNotOptimize(hits);
  }
  Engine::Get().Reset();
}
BENCHMARK(BM_UiHitTest500Widgets);

// One frame of the engine with the 500-widget canvas on screen and nothing changing.
void BM_UiIdleFrame500Widgets(benchmark::State& state) {
  RectTransform* column = BuildGrid();
  LayoutRebuilder::ForceRebuildLayoutImmediate(column);
  Engine::Get().Step(1.0 / 60);
  for (auto _ : state) Engine::Get().Step(1.0 / 60);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiIdleFrame500Widgets);

// The same frame while a fast mouse drags across the grid: 16 moves queued between two frames.
// Goal: within 2x of the idle frame.
void BM_UiDragFrame16Moves500Widgets(benchmark::State& state) {
  RectTransform* column = BuildGrid();
  LayoutRebuilder::ForceRebuildLayoutImmediate(column);
  Engine::Get().Step(1.0 / 60);
  Input::QueuePointerDown(0, {100, 100});
  Engine::Get().Step(1.0 / 60);
  float x = 100;
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      x = x >= 1000 ? 100 : x + 3;
      Input::QueuePointerMove(0, {x, 100 + x});
    }
    Engine::Get().Step(1.0 / 60);
  }
  Input::QueuePointerUp(0, {x, 100 + x});
  Engine::Get().Step(1.0 / 60);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiDragFrame16Moves500Widgets);

void BM_TextLayout1000(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    texts.push_back("Level " + std::to_string(i) + ": <color=#FFCC00>find</color> the hidden words of the sentence");
  }
  TextGenerationSettings s;
  s.font = Font::Default();
  s.fontSize = 40;
  s.generationExtents = {700, 300};
  s.resizeTextForBestFit = state.range(0) != 0;
  s.resizeTextMinSize = 20;
  s.resizeTextMaxSize = 60;
  TextGenerator gen;
  for (auto _ : state) {
    for (const auto& t : texts) {
      gen.Populate(t, s);
      benchmark::DoNotOptimize(gen.quads().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextLayout1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
