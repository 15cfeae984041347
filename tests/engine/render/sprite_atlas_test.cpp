/*
 * Writes small JSON descriptions and PNG files into a temporary assets folder, then checks what
 * sprites come back when they are looked up by atlas, by name or by file. The atlases live in a
 * registry shared by the whole process, so the fixture empties it and redirects the assets path
 * around each test. Many checks depend on order: a log recorder has to exist before the lookup
 * whose errors it counts, and asking for pixels is itself what starts a deferred decode. The last
 * test feeds bad bytes straight to the codec and a texture.
 */
#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image_codec.h"
#include "engine/render/texture_2d.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "support/log_recorder.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and an
// empty registry.
class SpriteAtlasTest : public ::testing::Test {
 protected:
  // The old path has to be read in the initialiser list, before the body replaces it. Clearing the
  // registry keeps an atlas such as "Common", left by an earlier test, from answering in place of
  // this test's files.
  SpriteAtlasTest() : oldAssets_(Storage::StreamingAssetsPath()) {
    Storage::SetStreamingAssetsPath(dir_.Path().string());
    SpriteAtlas::ClearAll();
    std::filesystem::create_directories(dir_.Path() / "Sprites" / "Common");
  }
  // This body runs before the members are destroyed, so the global path stops pointing at the
  // folder while dir_ still exists.
  ~SpriteAtlasTest() override {
    SpriteAtlas::ClearAll();
    Storage::SetStreamingAssetsPath(oldAssets_);
  }
  // A failed ASSERT here returns from Write only; the calling test is marked failed but carries
  // on.
  void Write(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(AtomicWriteFile(dir_.Path() / rel, bytes, FileAccess::Shared));
  }
  qmtest::TempDir dir_;
  std::string oldAssets_;
};

TEST_F(SpriteAtlasTest, LoadsVectorDescriptionsAndPngFilesByName) {
  // The JSON file and the folder of the same name feed one atlas: "button" and "dot" come from
  // here, "coin" from the folder.
  Write("Sprites/Common.json",
        R"({"sprites": {"button": {"shape": "roundedRect", "width": 80, "height": 40, "cornerRadius": 10},
                        "dot": {"shape": "circle", "width": 16, "height": 16},
                        "broken": {"shape": "hexagon"}}})");
  Texture2D picture(3, 2);
  picture.SetPixel(0, 0, Color(1, 0, 0, 1));
  picture.SetPixel(2, 1, Color(0, 0, 1, 0.5f));
  auto png = picture.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  Write("Sprites/Common/coin.png", std::string(png.begin(), png.end()));
  Write("Sprites/Common/notes.txt", "not a picture");

  qmtest::LogRecorder log;
  auto atlas = SpriteAtlas::Get("Common");
  // A second Get has to return the same object, not load the files again.
  EXPECT_EQ(atlas, SpriteAtlas::Get("Common"));
  // The names come out sorted across both sources, without the unknown shape or the text file.
  EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"button", "coin", "dot"}));
  EXPECT_EQ(atlas->GetSprite("button")->size(), Vector2(80, 40));
  auto coin = atlas->GetSprite("coin");
  ASSERT_TRUE(coin && coin->hasPixels());
  // The PNG round trip keeps pixels and their bottom-up rows.
  EXPECT_EQ(coin->pixels()[0], PackColor(Color(1, 0, 0, 1)));
  // Half alpha has no exact 8-bit value (128/255 is about 0.502), hence the tolerance.
  EXPECT_NEAR(coin->AlphaAt(2, 1), 0.5f, 0.01f);
  EXPECT_EQ(atlas->GetSprite("broken"), nullptr);
  EXPECT_TRUE(log.Contains("broken"));
}

TEST_F(SpriteAtlasTest, MissingAtlasIsEmptyAndNamesCannotLeaveTheFolder) {
  // This file really exists one level above Sprites, so the empty result for "../secret" below
  // comes from the refusal, not from a missing file.
  Write("secret.json", R"({"sprites": {"x": {"shape": "circle"}}})");
  qmtest::LogRecorder log;
  EXPECT_EQ(SpriteAtlas::Get("Nowhere")->spriteCount(), 0);
  EXPECT_EQ(SpriteAtlas::Get("../secret")->spriteCount(), 0);
  EXPECT_TRUE(log.Contains("refused"));
  // No file describes "Drawn"; Get finds it only because Create registered it.
  auto made = SpriteAtlas::Create("Drawn");
  made->Add(Sprite::Create("plain", 4, 4));
  EXPECT_EQ(SpriteAtlas::Get("Drawn")->GetSprite("plain")->size(), Vector2(4, 4));
}

// A whole picture file as one sprite (a skin background): sized from its header, decoded only
// when its pixels are wanted, and decoded again after it gave them back; a file that is no PNG
// makes no sprite, and a body that does not decode leaves the sprite without pixels, both logged.
TEST_F(SpriteAtlasTest, ADeferredPictureDecodesWhenWantedAndAgainAfterGivingItsPixelsBack) {
  Texture2D picture(3, 2);
  for (int x = 0; x < 3; ++x) {
    picture.SetPixel(x, 0, Color(0, 1, 0, 1));
    picture.SetPixel(x, 1, Color(1, 0, 0, 1));
  }
  auto png = picture.EncodeToPNG();
  Write("Sky.png", std::string(png.begin(), png.end()));
  auto sky = SpriteAtlas::DeferredPicture(dir_.Path() / "Sky.png", "Sky");
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->name(), "Sky");
  EXPECT_EQ(sky->size(), Vector2(3, 2));
  EXPECT_TRUE(sky->hasPixels() && !sky->pixelsLoaded());
  EXPECT_EQ(sky->pixels()[0], PackColor(Color(0, 1, 0, 1)));  // row 0 at the bottom
  sky->ReleasePixels();
  EXPECT_FALSE(sky->pixelsLoaded());
  // Index 5 is x 2 of row 1 in a picture 3 wide (1 * 3 + 2), so it is red from the upper row.
  EXPECT_EQ(sky->pixels()[5], PackColor(Color(1, 0, 0, 1)));

  qmtest::LogRecorder log;
  Write("Text.png", "not a picture");
  EXPECT_FALSE(SpriteAtlas::DeferredPicture(dir_.Path() / "Text.png", "Text"));
  EXPECT_FALSE(SpriteAtlas::DeferredPicture(dir_.Path() / "Gone.png", "Gone"));
  // A PNG header over a body that is cut short.
  Write("Cut.png", std::string(png.begin(), png.begin() + 40));
  // The 8-byte signature and 25-byte header chunk fit in the 40 bytes kept, so the size can be
  // read and a sprite is made; only the request for pixels fails.
  auto cut = SpriteAtlas::DeferredPicture(dir_.Path() / "Cut.png", "Cut");
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->pixels().empty());
  // One error each for the text file, the absent file and the cut body.
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

TEST_F(SpriteAtlasTest, PackedPageIsCutIntoSpritesWithTheirBorders) {
  // A 4 x 3 page: the top row red, the rest blue; file rows run top-down, texture rows bottom-up.
  Texture2D page(4, 3);
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) page.SetPixel(x, y, y == 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
  }
  auto png = page.EncodeToPNG();
  Write("Sprites/Packed.png", std::string(png.begin(), png.end()));
  // A rect is x, y, width, height, with y counted down from the top of the page. "top" therefore
  // takes file row 0, which is texture row 2, the red one. "outside" would end at column 5 and row
  // 5 of a 4 x 3 page, so it is dropped and logged.
  Write("Sprites/Packed.json", R"({"texture": "Packed.png", "sprites": {
      "top": {"rect": [1, 0, 3, 1]},
      "panel": {"rect": [0, 1, 4, 2], "border": [1, 0, 2, 1]},
      "outside": {"rect": [2, 2, 3, 3]},
      "dot": {"shape": "circle", "width": 8, "height": 8}}})");

  qmtest::LogRecorder log;
  auto atlas = SpriteAtlas::Get("Packed");
  EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"dot", "panel", "top"}));
  auto top = atlas->GetSprite("top");
  auto panel = atlas->GetSprite("panel");
  // Sized from the page's header; nothing is decoded until a sprite's pixels are asked for, and
  // then the page once for all of its sprites.
  EXPECT_TRUE(top->hasPixels() && !top->pixelsLoaded() && !panel->pixelsLoaded());
  EXPECT_EQ(top->size(), Vector2(3, 1));
  EXPECT_EQ(top->pixels()[0], PackColor(Color(1, 0, 0, 1)));
  // Only "top" was asked for its pixels, yet "panel" has its own too, as the page is decoded for
  // both.
  EXPECT_TRUE(panel->pixelsLoaded());
  EXPECT_EQ(panel->size(), Vector2(4, 2));
  EXPECT_EQ(panel->pixels()[0], PackColor(Color(0, 0, 1, 1)));
  // Pixels given back (to a texture) come again on demand; a sprite answering hit tests keeps them.
  panel->ReleasePixels();
  EXPECT_FALSE(panel->pixelsLoaded());
  EXPECT_EQ(panel->pixels(), std::vector<std::uint32_t>(8, PackColor(Color(0, 0, 1, 1))));
  EXPECT_EQ(top->AlphaAt(0, 0), 1.0f);
  top->ReleasePixels();
  EXPECT_TRUE(top->pixelsLoaded());
  EXPECT_EQ(panel->border().left, 1);
  EXPECT_EQ(panel->border().right, 2);
  EXPECT_EQ(panel->border().top, 1);
  EXPECT_TRUE(top->border().IsZero());
  EXPECT_TRUE(log.Contains("outside"));
}

TEST_F(SpriteAtlasTest, APageThatDoesNotDecodeIsLoggedOnceAndItsSpritesKeepTheirSizes) {
  Texture2D page(4, 4);
  page.SetPixel(1, 1, Color(1, 0, 0, 1));
  auto png = page.EncodeToPNG();
  // The signature and the header survive; the picture data does not.
  Write("Sprites/Torn.png", std::string(png.begin(), png.begin() + 40));
  Write("Sprites/Torn.json",
        R"({"texture": "Torn.png", "sprites": {"a": {"rect": [0, 0, 2, 2]}, "b": {"rect": [2, 2, 2, 2]}}})");
  qmtest::LogRecorder log;
  auto atlas = SpriteAtlas::Get("Torn");
  ASSERT_EQ(atlas->spriteCount(), 2);
  EXPECT_EQ(atlas->GetSprite("a")->size(), Vector2(2, 2));
  // Loading the atlas reads just the page's header, so the damage stays unnoticed until pixels are
  // wanted.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(atlas->GetSprite("a")->pixels().empty());
  EXPECT_TRUE(atlas->GetSprite("b")->pixels().empty());
  // A sprite whose pixels cannot be had answers as fully opaque.
  EXPECT_EQ(atlas->GetSprite("a")->AlphaAt(0, 0), 1.0f);
  // Both sprites asked for pixels and one asked for alpha, but the page's failure is reported a
  // single time.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("Torn.png unreadable"));
}

TEST_F(SpriteAtlasTest, MissingSpriteIsAPlaceholderLoggedOnce) {
  SpriteAtlas::Create("Common")->Add(Sprite::Create("coin", 4, 4));
  qmtest::LogRecorder log;
  EXPECT_EQ(SpriteAtlas::Find("Common", "coin")->name(), "coin");
  auto missing = SpriteAtlas::Find("Common", "no_such_sprite");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing, SpriteAtlas::Placeholder());
  EXPECT_TRUE(missing->hasPixels());
  EXPECT_EQ(SpriteAtlas::Find("Common", "no_such_sprite"), missing);
  EXPECT_EQ(SpriteAtlas::Find("Nowhere", "coin"), missing);
  // Three failed lookups give two errors: the repeated "Common/no_such_sprite" is logged once, and
  // "Nowhere" adds its own.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("Common/no_such_sprite"));
}

TEST_F(SpriteAtlasTest, SpriteFoundByNameAloneThroughTheIndex) {
  // The index maps a sprite's name to its atlas. "ghost" is listed here but absent from
  // Shapes.json, so it fails at the second step, while "unindexed" fails at the first.
  Write("Sprites/index.json", R"({"sprites": {"dot": "Shapes", "ghost": "Shapes"}})");
  Write("Sprites/Shapes.json", R"({"sprites": {"dot": {"shape": "circle", "width": 8, "height": 8}}})");
  qmtest::LogRecorder log;
  EXPECT_EQ(SpriteAtlas::Find("dot"), SpriteAtlas::Get("Shapes")->GetSprite("dot"));
  EXPECT_EQ(SpriteAtlas::Find("ghost"), SpriteAtlas::Placeholder());
  EXPECT_EQ(SpriteAtlas::Find("unindexed"), SpriteAtlas::Placeholder());
  EXPECT_TRUE(log.Contains("Shapes/ghost"));
  EXPECT_TRUE(log.Contains("unindexed"));
}

TEST(ImageCodec, BadBytesDoNotDecode) {
  DecodedImage img;
  std::string error;
  EXPECT_FALSE(ImageCodec::Decode({}, &img, &error));
  EXPECT_FALSE(ImageCodec::Decode({'n', 'o', 'p', 'e'}, &img, &error));
  EXPECT_FALSE(error.empty());
  Texture2D t(2, 2);
  EXPECT_FALSE(t.LoadImage({1, 2, 3}));
  // A failed load leaves the texture at its former size.
  EXPECT_EQ(t.width(), 2);
}

}  // namespace
}  // namespace engine
