#include "engine/render/sdl_painter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture_2d.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "support/temp_dir.h"
#include "engine/render/sdl_offscreen.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/ui_polyline.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

class SdlPainterTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST_F(SdlPainterTest, SmallCanvasDrawsEachElementWhereTheLayoutSaysOffscreen) {
  SmallCanvas::Build();
  Step();
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  out.DrawFrame(SmallCanvas::kBackground);
  auto px = out.ReadPixels();
  if (const char* dump = std::getenv("QM_DUMP_PNG")) ImageCodec::WritePng(dump, 540, 960, px);
  const int w = 540;
  // Panel: centre (145, 730), 200 x 100 pixels; its rounded corners leave the very corner empty.
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 145, 730), SmallCanvas::kPanel));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 50, 690), SmallCanvas::kPanel));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 46, 681), SmallCanvas::kBackground));
  // Bar: 200 x 100 at centre (395, 730), filled from the left up to x = 395.
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 340, 730), SmallCanvas::kBar));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 450, 730), SmallCanvas::kBackground));
  // Label: blue ink inside its box around the centre, none far from it.
  EXPECT_GT(SmallCanvas::Count(px, w, 195, 430, 345, 530, SmallCanvas::kLabel), 500);
  EXPECT_EQ(SmallCanvas::Count(px, w, 0, 380, 150, 580, SmallCanvas::kLabel), 0);
  // Strip: 400 pixels wide but clipped to the 150 x 150 window at centre (270, 230).
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 270, 230), SmallCanvas::kStrip));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 200, 230), SmallCanvas::kStrip));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 120, 230), SmallCanvas::kBackground));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 420, 230), SmallCanvas::kBackground));
}

// Group alpha, renderer tints, rotation and scale, polylines and hidden mask graphics, each checked
// at the pixels it should (or should not) cover.
TEST_F(SdlPainterTest, GroupAlphaTintsTransformsAndPolylinesReachThePixels) {
  Screen::SetSize(540, 960);
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* faded = qmtest::MakeImage("Faded", root->transform(), {200, 200}, {-300, 600});
  faded->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* tinted = qmtest::MakeImage("Tinted", root->transform(), {200, 200}, {300, 600});
  tinted->canvasRenderer()->SetColor(Color(0, 1, 0, 1));
  // A 400 x 40 bar turned 90 degrees stands upright: tall and thin.
  auto* turned = qmtest::MakeImage("Turned", root->transform(), {400, 40}, {0, 0});
  turned->transform()->SetLocalRotationZ(90);
  turned->SetColor(Color(1, 0, 0, 1));
  auto* line =
      qmtest::MakeRect("Line", root->transform(), {10, 10}, {0, -600})->gameObject()->AddComponent<UIPolyline>();
  line->SetPoints({{-300, 0}, {300, 0}});
  line->SetLineWidth(20);
  line->SetColor(Color(0, 0, 1, 1));
  auto* tagged =
      qmtest::MakeRect("Tagged", root->transform(), {600, 200}, {0, 300})->gameObject()->AddComponent<Text>();
  tagged->SetFontSize(160);
  tagged->SetAlignment(TextAnchor::MiddleCenter);
  tagged->SetText("<color=#FF0000>HH</color>HH");
  auto* hidden = qmtest::MakeImage("Hidden", root->transform(), {100, 100}, {-300, -300});
  hidden->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
  Step();

  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  out.DrawFrame(Color::Black());
  auto px = out.ReadPixels();
  const int w = 540;
  auto at = [&](int x, int y) { return SmallCanvas::At(px, w, x, y); };
  EXPECT_NEAR(at(120, 780).r, 0.5f, 0.03f);                         // half of white over black
  EXPECT_TRUE(SmallCanvas::Near(at(420, 780), Color(0, 1, 0, 1)));  // white image tinted green
  EXPECT_TRUE(SmallCanvas::Near(at(270, 560), Color(1, 0, 0, 1)));  // upright: 90 px above the centre
  EXPECT_TRUE(SmallCanvas::Near(at(330, 480), Color::Black()));     // and not 60 px beside it
  EXPECT_TRUE(SmallCanvas::Near(at(150, 180), Color(0, 0, 1, 1)));
  EXPECT_TRUE(SmallCanvas::Near(at(150, 200), Color::Black()));
  EXPECT_TRUE(SmallCanvas::Near(at(120, 330), Color::Black()));  // the mask's own graphic is off
  // The colour tag paints the left half of the label red, the rest keeps the text's white.
  EXPECT_GT(SmallCanvas::Count(px, w, 120, 580, 270, 680, Color(1, 0, 0, 1)), 300);
  EXPECT_EQ(SmallCanvas::Count(px, w, 270, 580, 420, 680, Color(1, 0, 0, 1)), 0);
  EXPECT_GT(SmallCanvas::Count(px, w, 270, 580, 420, 680, Color::White()), 300);
}

// A 16 x 8 atlas page "Page" in a streaming-assets folder of its own: a red region and a blue one,
// each 6 x 6, in transparent padding. The folder goes back when it goes.
class TwoSpritePage {
 public:
  TwoSpritePage() : oldAssets_(Storage::StreamingAssetsPath()) {
    Storage::SetStreamingAssetsPath(assets_.Path().string());
    SpriteAtlas::ClearAll();
    Texture2D page(16, 8);
    for (int x = 1; x < 7; ++x) {
      for (int y = 1; y < 7; ++y) {
        page.SetPixel(x, y, Color(1, 0, 0, 1));
        page.SetPixel(x + 8, y, Color(0, 0, 1, 1));
      }
    }
    auto png = page.EncodeToPNG();
    std::filesystem::create_directories(assets_.Path() / "Sprites");
    written_ =
        AtomicWriteFile(assets_.Path() / "Sprites" / "Page.png", std::string(png.begin(), png.end()),
                        FileAccess::Shared) &&
        AtomicWriteFile(
            assets_.Path() / "Sprites" / "Page.json",
            R"({"texture": "Page.png", "sprites": {"red": {"rect": [1, 1, 6, 6]}, "blue": {"rect": [9, 1, 6, 6]}}})",
            FileAccess::Shared);
  }
  ~TwoSpritePage() {
    SpriteAtlas::ClearAll();
    Storage::SetStreamingAssetsPath(oldAssets_);
  }
  bool written() const { return written_; }

 private:
  qmtest::TempDir assets_;
  std::string oldAssets_;
  bool written_ = false;
};

// Sprites of one atlas page draw from the page's one texture: interleaved, they still make one
// batch, each shows its own region and none of the padding around it, and none keeps pixels of its
// own in memory.
TEST_F(SdlPainterTest, SpritesOfOnePageDrawInOneBatchFromTheirOwnRegions) {
  TwoSpritePage atlas;
  ASSERT_TRUE(atlas.written());
  auto red = SpriteAtlas::Find("Page", "red");
  auto blue = SpriteAtlas::Find("Page", "blue");
  Screen::SetSize(540, 960);
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  const float xs[] = {-400, -200, 0, 200};
  for (int i = 0; i < 4; ++i) {
    auto* image = qmtest::MakeImage("I" + std::to_string(i), root->transform(), {180, 180}, {xs[i], 0});
    image->SetSprite(i % 2 == 0 ? red : blue);
  }
  Step();

  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  out.DrawFrame(Color::Black());
  EXPECT_EQ(out.painter().drawCalls(), 1);
  auto px = out.ReadPixels();
  const int w = 540;
  for (int i = 0; i < 4; ++i) {
    const Color want = i % 2 == 0 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
    const int cx = 270 + static_cast<int>(xs[i] / 2);
    // The centre and the very edges of each 90-pixel image: its own colour, no padding bled in.
    for (int x : {cx - 44, cx, cx + 44}) {
      for (int y : {436, 480, 524})
        EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, x, y), want)) << i << " at " << x << "," << y;
    }
  }
  EXPECT_FALSE(red->pixelsLoaded());
  EXPECT_FALSE(blue->pixelsLoaded());
}

// With shrinking on, big pictures go to their textures at the canvas's scale (half of it on a
// 540 x 960 screen): page sprites still show their own regions whole and none of the padding, and a
// picture of opaque and fully transparent texels shrinks to its colour at half strength, not to a
// darker one. Drawn at the reference size, the pictures go again whole.
TEST_F(SdlPainterTest, BigPicturesGoShrunkToTheCanvasScaleKeepingRegionsAndColours) {
  const qmtest::TempDir assets;
  const std::string oldAssets = Storage::StreamingAssetsPath().string();
  Storage::SetStreamingAssetsPath(assets.Path().string());
  SpriteAtlas::ClearAll();
  Texture2D page(512, 256);
  for (int y = 2; y < 254; ++y) {
    for (int x = 2; x < 254; ++x) {
      page.SetPixel(x, y, Color(1, 0, 0, 1));
      page.SetPixel(x + 256, y, Color(0, 0, 1, 1));
    }
  }
  auto png = page.EncodeToPNG();
  std::filesystem::create_directories(assets.Path() / "Sprites");
  ASSERT_TRUE(
      AtomicWriteFile(assets.Path() / "Sprites" / "Big.png", std::string(png.begin(), png.end()), FileAccess::Shared));
  ASSERT_TRUE(AtomicWriteFile(
      assets.Path() / "Sprites" / "Big.json",
      R"({"texture": "Big.png", "sprites": {"red": {"rect": [2, 2, 252, 252]}, "blue": {"rect": [258, 2, 252, 252]}}})",
      FileAccess::Shared));
  std::vector<std::uint32_t> stripes(512 * 512);
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 == 0 ? 0xFF0000FFu : 0x00000000u;

  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  qmtest::MakeImage("Red", root->transform(), {300, 300}, {-200, 0})->SetSprite(SpriteAtlas::Find("Big", "red"));
  qmtest::MakeImage("Blue", root->transform(), {300, 300}, {200, 0})->SetSprite(SpriteAtlas::Find("Big", "blue"));
  qmtest::MakeImage("White", root->transform(), {300, 300}, {0, -600})->SetColor(Color::White());
  qmtest::MakeImage("Stripes", root->transform(), {300, 300}, {0, -600})
      ->SetSprite(Sprite::FromPixels("stripes", 512, 512, stripes));
  for (const int width : {540, 1080}) {
    SCOPED_TRACE(width);
    const int height = width * 16 / 9;
    Screen::SetSize(width, height);
    Step();
    SdlOffscreen out;
    ASSERT_TRUE(out.Resize(width, height));
    out.painter().SetShrinkPictures(true);
    out.DrawFrame(Color::Black());
    EXPECT_EQ(out.painter().pictureShrink(), width == 540 ? 2 : 1);
    auto px = out.ReadPixels();
    const float k = static_cast<float>(width) / 1080.0f;
    auto at = [&](float x, float y) {
      return SmallCanvas::At(px, width, static_cast<int>(width / 2 + x * k), static_cast<int>(height / 2 + y * k));
    };
    for (float d : {-140.0f, 0.0f, 140.0f}) {
      EXPECT_TRUE(SmallCanvas::Near(at(-200 + d, d), Color(1, 0, 0, 1))) << d;
      EXPECT_TRUE(SmallCanvas::Near(at(200 + d, d), Color(0, 0, 1, 1))) << d;
    }
    EXPECT_TRUE(SmallCanvas::Near(at(0, 0), Color::Black())) << "nothing between the two regions";
    if (width == 540) EXPECT_TRUE(SmallCanvas::Near(at(0, -600), Color(1, 0.5f, 0.5f, 1)));
  }
  SpriteAtlas::ClearAll();
  Storage::SetStreamingAssetsPath(oldAssets);
}

// Page sprites with plain fills between them (a block, its letter, the next block): a sprite joins
// the page's earlier batch across fills that lie elsewhere, but never across one that it overlaps,
// since that fill must stay under it. Fully transparent fills draw nothing at all.
TEST_F(SdlPainterTest, MeshesJoinAnEarlierBatchOfTheirTextureOnlyAcrossWhatTheyDoNotOverlap) {
  TwoSpritePage atlas;
  ASSERT_TRUE(atlas.written());
  const struct {
    const char* name;
    float fillX;  // where the white fill between the red and the blue image lies
    float fillAlpha;
    int drawCalls;
    Color atBlueCentre;  // the blue image overlaps the fill's place at x = 200 only
  } cases[] = {
      {"fill apart", -400, 1, 2, Color(0, 0, 1, 1)},
      {"fill under the blue one", 200, 1, 3, Color(0, 0, 1, 1)},
      {"see-through fill", 200, 0, 1, Color(0, 0, 1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Get().Reset();
    Screen::SetSize(540, 960);
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    qmtest::MakeImage("Red", root->transform(), {160, 160}, {0, 0})->SetSprite(SpriteAtlas::Find("Page", "red"));
    qmtest::MakeImage("Fill", root->transform(), {160, 160}, {c.fillX, 0})->SetColor(Color(1, 1, 1, c.fillAlpha));
    qmtest::MakeImage("Blue", root->transform(), {160, 160}, {200, 0})->SetSprite(SpriteAtlas::Find("Page", "blue"));
    Step();
    SdlOffscreen out;
    ASSERT_TRUE(out.Resize(540, 960));
    out.DrawFrame(Color::Black());
    EXPECT_EQ(out.painter().drawCalls(), c.drawCalls);
    auto px = out.ReadPixels();
    EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, 540, 370, 480), c.atBlueCentre));
    EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, 540, 270, 480), Color(1, 0, 0, 1)));
    if (c.fillX < 0 && c.fillAlpha > 0)
      EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, 540, 70, 480), Color(1, 1, 1, 1)));
  }
}

TEST_F(SdlPainterTest, BoldLabelsDrawHeavierInk) {
  SmallCanvas::Build();
  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  label->SetText("HIM");
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  auto ink = [&] {
    Step();
    out.DrawFrame(SmallCanvas::kBackground);
    return SmallCanvas::Count(out.ReadPixels(), 540, 50, 380, 490, 580, SmallCanvas::kLabel);
  };
  const int regular = ink();
  label->SetFontStyle(FontStyle::Bold);
  const int bold = ink();
  label->SetFontStyle(FontStyle::Normal);
  label->SetText("<b>HIM</b>");
  const int tagged = ink();
  EXPECT_GT(regular, 1000);
  EXPECT_GT(bold, regular * 1.15);
  EXPECT_EQ(tagged, bold);
}

// A white label on a white panel is only its outline; the shadow lies below the letters, on the
// side its offset says; and neither moves the letters themselves.
TEST_F(SdlPainterTest, OutlineAndShadowDrawUnderTheLetters) {
  SmallCanvas::Build();
  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  label->SetColor(Color::White());
  const Color ink(0.2f, 0.1f, 0.3f, 1.0f), shade(0.9f, 0.5f, 0.0f, 1.0f);
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  auto frame = [&] {
    Step();
    out.DrawFrame(Color::White());
    return out.ReadPixels();
  };
  auto count = [](const std::vector<std::uint32_t>& px, Color c, int y0 = 380, int y1 = 580) {
    return SmallCanvas::Count(px, 540, 50, y0, 490, y1, c);
  };
  EXPECT_EQ(count(frame(), ink), 0);
  const int letters = count(frame(), Color::White());

  label->SetOutline(ink, 6);
  const auto outlined = frame();
  EXPECT_GT(count(outlined, ink), 400);
  // The ring sits around the letters, not over them.
  EXPECT_GT(count(outlined, Color::White(), 380, 580), letters * 0.6);

  label->SetOutline(ink, 0);
  label->SetShadow(shade, {0, -20});
  const auto shadowed = frame();
  // Screen rows count up from the bottom: the shadow is under the letters, nothing of it above.
  const int below = count(shadowed, shade, 380, 480), above = count(shadowed, shade, 480, 580);
  EXPECT_GT(below, 100);
  EXPECT_GT(below, above * 2);
}

}  // namespace
}  // namespace engine
