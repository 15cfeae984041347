/*
 * Builds a mock game screen from built sprites and text, captures it from a real window and checks
 * a few of its pixels. The fixture points storage at the built assets and clears the sprite atlas
 * before and after the test. Its helpers nest: Sprite and Label both go through Rect, and
 * Lettering makes two Labels. Positions are offsets from the parent's centre with y upwards, so a
 * point on the canvas is the sum of the offsets down to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture_2d.h"
#include "engine/storage.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font_library.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/scene_fixture.h"
#include "support/shot_window.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Vector2;

// The built art drawn by the real window: a background, the top bar with its buttons and counters,
// a panel with a title ribbon and a button, an answer row and a row of letter blocks.
class ArtCanvasWindowTest : public qmtest::SceneTest {
 protected:
  ArtCanvasWindowTest() {
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    engine::SpriteAtlas::ClearAll();
  }
  ~ArtCanvasWindowTest() override {
    engine::Engine::Get().Reset();
    engine::SpriteAtlas::ClearAll();
  }

  // Both anchors sit on the parent's centre, which makes the anchored position an offset from that
  // centre and the size delta the size itself.
  GameObject* Rect(const std::string& name, engine::Transform* parent, Vector2 position, Vector2 size) {
    GameObject* go = GameObject::CreateWith<RectTransform>(name, parent);
    auto* rt = go->transformAs<RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return go;
  }
  // A zero width, the default, means the sprite's native size. With a size given, a sprite that
  // has borders is drawn sliced, so its corners keep their shape while the middle stretches. The
  // border is read from the sprite, so Find must have returned one.
  Image* Sprite(const std::string& name, engine::Transform* parent, const std::string& sprite, Vector2 position,
                Vector2 size = {0, 0}) {
    auto* image = Rect(name, parent, position, size)->AddComponent<Image>();
    image->SetSprite(engine::SpriteAtlas::Find(sprite));
    image->SetRaycastTarget(false);
    if (size.x == 0) {
      image->SetNativeSize();
    } else if (!image->sprite()->border().IsZero()) {
      image->SetType(Image::Type::Sliced);
    }
    return image;
  }
  engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text, Vector2 position,
                      Vector2 size, int fontSize, Color colour, const std::string& font) {
    auto* label = Rect(name, parent, position, size)->AddComponent<engine::Text>();
    label->SetFont(engine::FontLibrary::Get(font));
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(colour);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetRaycastTarget(false);
    return label;
  }
  // Light lettering with an ink shade under it, the way titles and buttons are lettered.
  void Lettering(engine::Transform* parent, const std::string& text, Vector2 position, Vector2 size, int fontSize) {
    // The shade sits 5 units lower and is created first, so that the light text lies over it.
    Label(text + "Shade", parent, text, {position.x, position.y - 5}, size, fontSize, Color(0.17f, 0.11f, 0.23f, 0.35f),
          "Comfortaa:bold");
    Label(text, parent, text, position, size, fontSize, Color::White(), "Comfortaa:bold");
  }
};

TEST_F(ArtCanvasWindowTest, ScreenshotOfTheSpritesOverABackgroundLooksFinished) {
  qmtest::ShotWindow shots({}, [this] { Step(2); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  const Color ink(59 / 255.0f, 42 / 255.0f, 74 / 255.0f, 1);
  GameObject* canvas = engine::Canvas::CreateCanvasObject("Canvas", 0);
  engine::Transform* root = canvas->transform();

  // Loaded straight from its file and not through the atlas. The variable is also needed at the
  // end, where the captured frame is compared with its pixels.
  auto background = engine::ImageCodec::LoadSprite(
      (engine::Storage::StreamingAssetsPath() / "Backgrounds" / "Map_BG_MEADOW_1.png").string());
  ASSERT_TRUE(background) << "the backgrounds are built into the streaming assets";
  auto* bg = Rect("Background", root, {0, 0}, {1080, 1920})->AddComponent<Image>();
  bg->SetSprite(background);

  // Top bar: back and settings buttons, the coin and energy counters.
  GameObject* top = Rect("TopBar", root, {0, 860}, {1080, 200});
  // The bar's centre is at 860 and it is 200 high, so it reaches 960, the top edge of the
  // 1920-high canvas.
  Sprite("Bar", top->transform(), "topbar_bg", {0, 10}, {1080, 180});
  for (auto [x, icon] : {std::pair{-455.0f, "icon_back"}, std::pair{455.0f, "icon_settings"}}) {
    Sprite(std::string("Btn") + icon, top->transform(), "theme1_top_btn_bg", {x, 0});
    Sprite(icon, top->transform(), icon, {x, 8});
  }
  for (auto [x, icon, count] : {std::tuple{-170.0f, "icon_coin", "1,250"}, std::tuple{170.0f, "icon_energy", "5"}}) {
    GameObject* slot = Rect(std::string("Slot") + icon, top->transform(), {x, 0}, {280, 84});
    Sprite("Pill", slot->transform(), "currency_pill", {14, 0}, {252, 84});
    Sprite("Icon", slot->transform(), icon, {-118, 4});
    Label("Count", slot->transform(), count, {10, 0}, {150, 70}, 44, Color::White(), "Lato:bold");
    Sprite("Plus", slot->transform(), "icon_plus", {118, 0}, {64, 64});
  }

  // A panel with its ribbon, a line of text and a button.
  GameObject* panel = Rect("Panel", root, {0, 300}, {860, 560});
  Sprite("Card", panel->transform(), "panel", {0, 0}, {860, 560});
  // At 300 + 270 = 570 the ribbon's centre lies just under the panel's top edge at 580, so the
  // 132-high ribbon straddles that edge.
  Sprite("Ribbon", panel->transform(), "ribbon", {0, 270}, {620, 132});
  Lettering(panel->transform(), "LEVEL 12", {0, 282}, {520, 100}, 60);
  Label("Body", panel->transform(), "Spell the words hidden in the stacks", {0, 110}, {720, 120}, 40, ink, "Lato");
  for (auto [x, icon] :
       {std::pair{-220.0f, "icon_hint1"}, std::pair{0.0f, "icon_hint2"}, std::pair{220.0f, "icon_hint3"}}) {
    Sprite(std::string("Hint") + icon, panel->transform(), "theme1_bottom_btn_bg", {x, -40});
    Sprite(icon, panel->transform(), icon, {x, -32});
  }
  Sprite("Play", panel->transform(), "button_green", {0, -200}, {460, 136});
  Lettering(panel->transform(), "PLAY", {0, -196}, {400, 100}, 56);

  // An answer row, half filled, over a row of letter blocks.
  GameObject* answer = Rect("Answer", root, {0, -260}, {560, 116});
  Sprite("Row", answer->transform(), "answer_row", {0, 0}, {560, 116});
  const std::string word = "WORDS";
  for (int i = 0; i < 5; ++i) {
    // Five cells 100 apart, from -200 to 200, keep the row centred on its parent.
    const float x = -200.0f + 100.0f * i;
    Image* cell = Sprite("Cell" + std::to_string(i), answer->transform(), i < 3 ? "cell_filled" : "cell", {x, 0},
                         {88, i < 3 ? 96.0f : 88.0f});
    // The two empty cells are tinted to a see-through black; the three filled ones keep the
    // sprite's own colours.
    if (i >= 3) cell->SetColor(Color(0, 0, 0, 116 / 255.0f));
    if (i < 3) Label("Letter", cell->transform(), word.substr(i, 1), {0, 4}, {88, 88}, 52, ink, "Comfortaa:bold");
  }
  GameObject* desk = Rect("Desk", root, {0, -560}, {960, 400});
  Sprite("Tray", desk->transform(), "theme1_bg1", {0, 0}, {960, 400});
  const std::string letters = "QUILLMOR";
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 6; ++col) {
      // Columns run from -375 to 375 and the two rows lie at 80 and -85.
      const float x = -375.0f + 150.0f * col;
      const float y = 80.0f - 165.0f * row;
      const bool picked = row == 0 && col >= 1 && col <= 3;
      // Being picked wins over the column pattern: column 2 of the top row is selected, so the
      // themed block shows at column 5 of the top row and at columns 2 and 5 of the lower one.
      const std::string block = picked ? "block_selected" : col % 3 == 2 ? "theme1_block" : "block_0";
      Image* b = Sprite("Block", desk->transform(), block, {x, y});
      // Twelve blocks share eight letters, so the index wraps: the lower row's column 2 is 8 % 8 =
      // 0, a "Q" again.
      Label("Letter", b->transform(), letters.substr((row * 6 + col) % letters.size(), 1), {0, 8}, {136, 136}, 84, ink,
            "Comfortaa:bold");
    }
  }

  qmtest::WindowCapture shot;
  ASSERT_TRUE(shots.Take("art_canvas", shot));
  auto at = [&](float x, float y) { return shot.At(x, y); };
  auto near = [](Color a, Color b) { return qmtest::ColorsNear(a, b, 0.1f); };
  // Every sprite was found: the placeholder's magenta shows nowhere.
  int placeholder = 0;
  // Pixels are 0xRRGGBBAA, so the mask drops the alpha and any opacity of pure magenta counts.
  for (std::uint32_t p : shot.pixels) placeholder += (p & 0xFFFFFF00u) == 0xFF00FF00u ? 1 : 0;
  EXPECT_EQ(placeholder, 0);
  // Against the panel's centre at (0, 300) this point is (380, -50): right of the last hint button
  // at 220 and inside the half width of 430.
  EXPECT_TRUE(near(at(380, 250), Color(1, 248 / 255.0f, 236 / 255.0f, 1)));           // the panel's cream face
  // The button's centre is (0, 100) on the canvas and its half width 230, so this point is on its
  // face, to the right of the word.
  EXPECT_TRUE(near(at(180, 88), Color(76 / 255.0f, 194 / 255.0f, 106 / 255.0f, 1)));  // the green button
  // The canvas point (-420, 700) is column -420 + 540 = 120 and row 700 + 960 = 1660 counted from
  // the bottom. The background fills the canvas at 1080 x 1920, so the same column and row index
  // its own pixels.
  EXPECT_TRUE(
      near(at(-420, 700), engine::UnpackColor(background->pixels()[static_cast<std::size_t>(1660) * 1080 + 120])));
}

}  // namespace
