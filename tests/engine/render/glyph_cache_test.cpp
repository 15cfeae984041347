#include "engine/render/glyph_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

int OpenFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class GlyphCacheTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST(GlyphCacheSizes, RasterSizesAreExactWhenSmallThenFewBucketsUpToTheCap) {
  struct Case {
    int shown, raster;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {13, 13}, {24, 24}, {25, 24}, {27, 27}, {28, 27}, {300, 256}, {5000, 256}};
  for (const auto& c : cases) EXPECT_EQ(GlyphCache::RasterSize(c.shown), c.raster) << c.shown;
  // Every size from 1 to 1,000 px lands in a few dozen rasters, each within 7 % of what is shown.
  std::set<int> rasters;
  for (int px = 1; px <= 256; ++px) {
    int r = GlyphCache::RasterSize(px);
    rasters.insert(r);
    EXPECT_LE(std::abs(r - px), px * 0.07 + 0.5) << px;
  }
  for (int px = 257; px <= 1000; ++px) rasters.insert(GlyphCache::RasterSize(px));
  EXPECT_LE(rasters.size(), 48u);
}

TEST_F(GlyphCacheTest, ScaleTweenAndResizeKeepPagesAndOpenFilesFlat) {
  SmallCanvas::Build();
  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  label->SetText("Quillmoor 0123456789");
  Step();
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  out.DrawFrame(SmallCanvas::kBackground);
  const int filesBefore = OpenFiles();
  int maxPages = 0;
  for (int i = 1; i <= 300; ++i) {
    label->transform()->SetLocalScale(Vector3(i / 100.0f, i / 100.0f, 1));
    if (i % 50 == 0) ASSERT_TRUE(out.Resize(540 + i, 960 + i));
    Step();
    out.DrawFrame(SmallCanvas::kBackground);
    maxPages = std::max(maxPages, out.painter().glyphs().pageCount());
  }
  EXPECT_LE(maxPages, GlyphCache::kMaxPages + 1);
  EXPECT_EQ(out.painter().glyphs().faceCount(), 1);
  EXPECT_LE(OpenFiles(), filesBefore);
}

TEST_F(GlyphCacheTest, PagesGivenBackAreRedrawnCorrectly) {
  // Large glyphs of many letters fill more pages than the cap; the label drawn last must still show
  // its own ink after the oldest pages went back.
  SmallCanvas::Build();
  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  label->rectTransform()->SetSizeDelta({1000, 1000});
  Step();
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  for (char first = '!'; first < '~'; first += 2) {
    label->SetText(std::string{first, static_cast<char>(first + 1)});
    for (int size : {300, 420, 600}) {
      label->SetFontSize(size);
      Step();
      out.DrawFrame(SmallCanvas::kBackground);
    }
  }
  EXPECT_LE(out.painter().glyphs().pageCount(), GlyphCache::kMaxPages);
  label->rectTransform()->SetSizeDelta({700, 300});
  label->SetText("HI");
  label->SetFontSize(200);
  Step();
  out.DrawFrame(SmallCanvas::kBackground);
  auto px = out.ReadPixels();
  // The label box is 350 x 150 px around the centre (270, 480); "HI" is blue ink there.
  EXPECT_GT(SmallCanvas::Count(px, 540, 100, 410, 440, 550, SmallCanvas::kLabel), 2000);
}

// What SDL2_ttf draws for one glyph at `px` pixels: its summed coverage and its darkest pixel.
struct DirectInk {
  double sum = 0;
  int peak = 0;
};
DirectInk RasterDirectly(const std::string& path, int px, char32_t code) {
  DirectInk ink;
  if (!TTF_WasInit() && TTF_Init() != 0) return ink;
  TTF_Font* font = TTF_OpenFont(path.c_str(), px);
  if (!font) return ink;
  TTF_SetFontHinting(font, TTF_HINTING_NONE);
  if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(code), SDL_Color{255, 255, 255, 255})) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; argb && y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        const int a = static_cast<int>(row[x] >> 24);
        ink.sum += a;
        ink.peak = std::max(ink.peak, a);
      }
    }
    if (argb) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
  }
  TTF_CloseFont(font);
  return ink;
}

// Small print in the smallest window the game allows: every glyph keeps the ink SDL2_ttf gives it
// at the size it lands on the screen, so no thin stroke ("l", "i", "I") falls between pixels.
TEST_F(GlyphCacheTest, SmallPrintInTheSmallestWindowKeepsTheInkOfEveryGlyph) {
  const int w = SdlWindow::kMinWidth, h = SdlWindow::kMinHeight;
  Screen::SetSize(w, h);
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* go = GameObject::CreateWith<RectTransform>("Print", root->transform());
  go->transformAs<RectTransform>()->SetSizeDelta({1060, 300});
  auto* label = go->AddComponent<Text>();
  std::shared_ptr<Font> lato = FontLibrary::Get("Lato");
  ASSERT_TRUE(lato && lato->loaded());
  label->SetFont(lato);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->SetColor(Color::White());
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(w, h));
  for (int size : {32, 40}) {
    SCOPED_TRACE(size);
    label->SetFontSize(size);
    label->SetText("Spell the words hidden in the blocks. Full, unlock, UID: 1, 5 more levels");
    Step();
    out.DrawFrame(Color::Black());
    const std::vector<std::uint32_t> px = out.ReadPixels();
    const Affine toWorld = label->transform()->LocalToWorld();
    int checked = 0;
    for (const CharacterQuad& q : label->characterQuads()) {
      if (!q.visible) continue;
      Vector2 a = WorldToScreenPoint(toWorld.Point(q.corners[3])), b = WorldToScreenPoint(toWorld.Point(q.corners[1]));
      const int shown = static_cast<int>(std::lround((b.y - a.y) / (q.corners[1].y - q.corners[3].y) * q.fontSize));
      const DirectInk want = RasterDirectly(lato->path(), shown, q.code);
      ASSERT_GT(want.peak, 0);
      // The glyph's box on the screen, a pixel wider all round for its antialiased edges.
      double sum = 0;
      int peak = 0;
      for (int y = std::max(0, static_cast<int>(a.y) - 1); y <= std::min(h - 1, static_cast<int>(b.y) + 1); ++y) {
        for (int x = std::max(0, static_cast<int>(a.x) - 1); x <= std::min(w - 1, static_cast<int>(b.x) + 1); ++x) {
          const int r = static_cast<int>(px[static_cast<std::size_t>(y) * w + x] >> 24);
          sum += r;
          peak = std::max(peak, r);
        }
      }
      const std::string what = std::string("'") + static_cast<char>(q.code) + "' at " + std::to_string(shown) + " px";
      EXPECT_GE(peak, want.peak * 0.9) << what;
      EXPECT_GE(sum, want.sum * 0.85) << what;
      ++checked;
    }
    EXPECT_GT(checked, 50);
  }
}

}  // namespace
}  // namespace engine
