/*
 * Times the UI parts one by one: forced layout, hit tests, idle and dragging frames, text
 * generation and the making of list rows. The grid benchmarks share one builder, which resets the
 * process-wide engine before it makes the canvas, and they reset it again at the end. Pointer
 * input is only queued here, so an engine step must follow for it to count in a frame.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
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
  // Column and rows both drive their children's sizes, so a rebuild goes through two nested
  // levels: the column sizes 50 rows, and each row its 10 cells.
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
  // Counts the buttons alone, 50 * 10; the rows and the column are laid out too but are not in the
  // rate.
  state.SetItemsProcessed(state.iterations() * 500);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiLayout500Widgets);

void BM_UiHitTest500Widgets(benchmark::State& state) {
  RectTransform* column = BuildGrid();
  // No frame has run yet, so without this the cells would not have their places in the grid when
  // the points are tested.
  LayoutRebuilder::ForceRebuildLayoutImmediate(column);
  std::vector<Vector2> points = {{100, 100}, {540, 960}, {1000, 1800}, {300, 1500}};
  std::size_t i = 0;
  for (auto _ : state) {
    // The points take turns (0, 1, 2, 3, 0, ...), so the figure is a mean over four places on the
    // canvas.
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
  // Keeps the first frame after building, with its one-off work, out of the idle figure.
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
  // The press gets a frame of its own before the loop, so the timed moves belong to a pointer
  // already held down.
  Input::QueuePointerDown(0, {100, 100});
  Engine::Get().Step(1.0 / 60);
  float x = 100;
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      // x climbs by 3 from 100 to 1000 and then jumps back to 100. One sweep is 300 moves, or
      // about 19 frames of 16, along the diagonal (x, 100 + x).
      x = x >= 1000 ? 100 : x + 3;
      Input::QueuePointerMove(0, {x, 100 + x});
    }
    Engine::Get().Step(1.0 / 60);
  }
  // Ends the drag where it stopped and steps once more, so the reset does not come with the
  // pointer still down.
  Input::QueuePointerUp(0, {x, 100 + x});
  Engine::Get().Step(1.0 / 60);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiDragFrame16Moves500Widgets);

// Arg 0 lays the texts out at the fixed size 40; Arg 1 turns on best fit, which picks a size
// between 20 and 60 for the 700 x 300 box. One generator is reused for all the texts.
void BM_TextLayout1000(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    // The number makes each text differ from the one before it, so consecutive calls never ask for
    // the same layout.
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

// A list row: a face with a button, a label and three icons.
GameObject* BuildRow(Transform* parent) {
  auto* row = GameObject::CreateWith<RectTransform>("Row", parent);
  row->transformAs<RectTransform>()->SetSizeDelta({800, 120});
  row->AddComponent<Image>();
  row->AddComponent<Button>();
  auto* label = GameObject::CreateWith<RectTransform>("Label", row->transform());
  label->AddComponent<Text>()->SetText("Row");
  for (int i = 0; i < 3; ++i) GameObject::CreateWith<RectTransform>("Icon", row->transform())->AddComponent<Image>();
  return row;
}

// Fifty rows of a list, made the way the screens make them: copies of a hidden row (Arg 1) or built
// by code one by one (Arg 0).
void BM_UiFiftyRowsCopiedOrBuilt(benchmark::State& state) {
  Engine::Get().Reset();
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* list = GameObject::CreateWith<RectTransform>("List", root->transform());
  list->AddComponent<VerticalLayoutGroup>();
  // Made before any other row, so it is child 0 of the list, which the clean-up below relies on.
  // Arg 0 has it too, so both cases start from the same list.
  GameObject* hidden = BuildRow(list->transform());
  hidden->SetActive(false);
  const bool copy = state.range(0) != 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      GameObject* row = copy ? Resources::Instantiate(*hidden, list->transform()) : BuildRow(list->transform());
      // Needed for the copies, whose source is inactive. No engine step runs in this loop, so the
      // figure holds the making of the rows and not a frame that shows them.
      row->SetActive(true);
    }
    state.PauseTiming();
    // Goes from the last child down so that a removal does not shift the indices still to come, 50
    // to 1 here. It stops before 0 to keep the hidden row for the next iteration.
    for (int i = list->childCount() - 1; i > 0; --i) DestroyImmediate(list->GetChild(i));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 50);
  Engine::Get().Reset();
}
BENCHMARK(BM_UiFiftyRowsCopiedOrBuilt)->Arg(0)->Arg(1);

}  // namespace
