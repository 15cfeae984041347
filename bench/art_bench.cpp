#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"

namespace {

using namespace engine;

// What start-up pays for the art: decoding an atlas page and cutting it into its sprites, and
// decoding one skin's full-screen background. Both read the art the build rendered.
void BM_LoadCommonAtlas(benchmark::State& state) {
  Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  std::size_t pixels = 0;
  for (auto _ : state) {
    SpriteAtlas::ClearAll();
    auto atlas = SpriteAtlas::Get("Common");
    if (atlas->spriteCount() == 0) {
      state.SkipWithError("the art is not built");
      return;
    }
    pixels = 0;
    for (const auto& name : atlas->spriteNames()) pixels += atlas->GetSprite(name)->pixels().size();
    benchmark::DoNotOptimize(atlas);
  }
  SpriteAtlas::ClearAll();
  state.counters["sprite_bytes"] = static_cast<double>(pixels * 4);
}
BENCHMARK(BM_LoadCommonAtlas)->Unit(benchmark::kMillisecond);

void BM_LoadBackground(benchmark::State& state) {
  const std::string path = std::string(QM_ASSETS_DIR) + "/Backgrounds/Map_BG_YELLOWFLOWER_1.png";
  for (auto _ : state) {
    auto sprite = ImageCodec::LoadSprite(path);
    if (!sprite) {
      state.SkipWithError("the art is not built");
      return;
    }
    benchmark::DoNotOptimize(sprite);
  }
}
BENCHMARK(BM_LoadBackground)->Unit(benchmark::kMillisecond);

}  // namespace
