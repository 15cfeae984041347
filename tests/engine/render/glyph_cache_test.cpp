#include "engine/render/glyph_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_painter.h"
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

}  // namespace
}  // namespace engine
