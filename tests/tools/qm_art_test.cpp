/*
 * Runs the qm-art build command on a small art tree in a temporary directory, then checks both the
 * files on disk and what the engine's own loaders make of them. ArtTree writes the inputs and
 * starts the tool; the fixture holds one tree and restores the engine's process-wide asset path
 * and atlas cache afterwards. The first test follows a good build from the packed page to the set
 * files. The second spoils a new tree for each case and expects exit code 1, a message that names
 * the culprit, and earlier output left as it was.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/render/sprite_atlas.h"
#include "engine/render/texture_2d.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

// rootExtra is pasted directly after the quote that closes the height, so it must bring its own
// leading space, as in ` data-border="8 6 10 4"`. Nothing is escaped.
std::string Svg(int w, int h, const std::string& body, const std::string& rootExtra = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\"" + rootExtra + ">" + body + "</svg>";
}

// A small art tree in the layout of content/art, with the two tables the tool checks it against.
class ArtTree {
 public:
  ArtTree() {
    // The four border numbers all differ, so a swapped side shows up: the first test reads them
    // back as left 8, bottom 6, right 10, top 4.
    Write("art/sprites/Ui/box.svg",
          Svg(40, 30, R"(<rect width="40" height="30" fill="#FF0000"/>)", R"( data-border="8 6 10 4")"));
    Write("art/sprites/Ui/dot.svg", Svg(10, 10, R"(<circle cx="5" cy="5" r="5" fill="#00FF00"/>)"));
    Write("art/sprites/Ui/tile.svg", Svg(16, 16, R"(<rect width="16" height="16" fill="#112233"/>)"));
    // The empty palette keeps #112233 for tile_plain, while gold turns it into #FFD23F for
    // tile_gold.
    Write("art/sprites/Ui/variants.json",
          R"({"palettes": {"plain": {}, "gold": {"#112233": "#FFD23F"}},
              "sprites": {"tile": {"tile_plain": "plain", "tile_gold": "gold"}}})");
    Write("art/backgrounds/BG_ONE.svg", Svg(54, 96, R"(<rect width="54" height="96" fill="#3BA7F0"/>)"));
    nlohmann::json theme;
    for (const char* slot : {"answerBgSprite", "blockSprite", "bg0Sprite", "bg1Sprite", "bg2Sprite", "bg3Sprite",
                             "addSprite", "nextLevelBgSprite", "topBtnBgSprite", "bottomBtnBgSprite"}) {
      theme[slot] = "box";
    }
    // One slot names a variant instead of a source file, so the build has to resolve set entries
    // against the names made by recolouring.
    theme["blockSprite"] = "tile_gold";
    // The JSON library reads the outer pairs as an object because each starts with a string; the
    // inner lists become arrays, so Themes is an array holding one theme.
    Write("art/sets.json",
          nlohmann::json{{"Avatars", {"dot"}}, {"Stars", {"dot", "tile_plain"}}, {"Themes", {theme}}}.dump());
    Write("art/style.json", R"({"palette": {"ink": "#3B2A4A"}})");
    // The tables must agree with the art: BG_ONE has its SVG above and dot is in the Avatars set.
    // Later cases break these links one at a time.
    Write("tables/0/background.txt", "1\tBG_ONE\tTID_UI_BG_ONE\t1\t255.204.64\t0\t0\t\n");
    Write("tables/0/avatar.txt", "1\tdot\t0\t1\n");
  }
  void Write(const std::string& rel, const std::string& text) {
    // An ofstream makes no directories, so they come first; this lets a case add a new folder such
    // as tables/1. Opening truncates, so writing a path again replaces the good file, and the
    // temporary stream is closed by the end of its statement, before the tool can run.
    fs::create_directories((dir_.Path() / rel).parent_path());
    std::ofstream(dir_.Path() / rel, std::ios::binary) << text;
  }
  fs::path Out() const { return dir_.Path() / "assets"; }
  qmtest::ToolResult Run() {
    // The renderer's system libraries keep caches that a leak check reads as leaks.
    return qmtest::RunTool("ASAN_OPTIONS=detect_leaks=0 " QM_BINARY_DIR "/tools/qm-art/qm-art",
                           "build " + (dir_.Path() / "art").string() + " " + (dir_.Path() / "tables").string() + " " +
                               Out().string() + " " + (dir_.Path() / "sheet.png").string(),
                           dir_.Path());
  }
  fs::path Path() const { return dir_.Path(); }

 private:
  qmtest::TempDir dir_;
};

class QmArt : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so oldAssets_ is still valid here. Without the
  // reset, later tests in this process would look for assets in this test's directory.
  ~QmArt() override {
    engine::SpriteAtlas::ClearAll();
    engine::Storage::SetStreamingAssetsPath(oldAssets_);
  }
  fs::path Out() const { return art_.Out(); }

  ArtTree art_;
  std::string oldAssets_ = engine::Storage::StreamingAssetsPath();
};

TEST_F(QmArt, AtlasWrittenAndReadBackWithNamesRectsBordersAndSets) {
  auto r = art_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  engine::Storage::SetStreamingAssetsPath(Out().string());
  engine::SpriteAtlas::ClearAll();
  auto atlas = engine::SpriteAtlas::Get("Ui");
  // The recoloured source appears only under its variants' names.
  EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"box", "dot", "tile_gold", "tile_plain"}));
  auto box = atlas->GetSprite("box");
  ASSERT_TRUE(box && box->hasPixels());
  EXPECT_EQ(box->size(), engine::Vector2(40, 30));
  EXPECT_EQ(box->border().left, 8);
  EXPECT_EQ(box->border().bottom, 6);
  EXPECT_EQ(box->border().right, 10);
  EXPECT_EQ(box->border().top, 4);
  EXPECT_EQ(box->pixels()[0], engine::PackColor(engine::Color(1, 0, 0, 1)));
  EXPECT_TRUE(atlas->GetSprite("dot")->border().IsZero());
  EXPECT_EQ(engine::SpriteAtlas::Find("tile_gold"), atlas->GetSprite("tile_gold"));
  // Pixels are packed with red in the highest byte and alpha in the lowest, so opaque #112233
  // reads 0x112233FF.
  EXPECT_EQ(atlas->GetSprite("tile_plain")->pixels()[0], 0x112233FFu);
  EXPECT_EQ(atlas->GetSprite("tile_gold")->pixels()[0], 0xFFD23FFFu);

  // Rects lie inside the page and do not overlap.
  auto described = nlohmann::json::parse(*engine::ReadFile(Out() / "Sprites" / "Ui.json"));
  EXPECT_EQ(described["texture"], "Ui.png");
  std::vector<std::array<int, 4>> rects;
  for (const auto& [name, entry] : described["sprites"].items())
    rects.push_back(entry["rect"].get<std::array<int, 4>>());
  for (std::size_t a = 0; a < rects.size(); ++a) {
    for (std::size_t b = a + 1; b < rects.size(); ++b) {
      const auto& p = rects[a];
      const auto& q = rects[b];
      // A rect is x, y, width, height. Two are apart when one ends at or before the other's start
      // on either axis; touching is allowed, so a rect from x 0 of width 40 may sit beside one
      // starting at x 40.
      EXPECT_TRUE(p[0] + p[2] <= q[0] || q[0] + q[2] <= p[0] || p[1] + p[3] <= q[1] || q[1] + q[3] <= p[1]);
    }
  }

  auto themes = nlohmann::json::parse(*engine::ReadFile(Out() / "Resources" / "Scriptables" / "Themes"));
  // sets.json gives a bare sprite name; the built file must pair it with the atlas that holds it.
  EXPECT_EQ(themes["themeAssets"][0]["blockSprite"], (nlohmann::json{{"atlas", "Ui"}, {"name", "tile_gold"}}));
  auto stars = nlohmann::json::parse(*engine::ReadFile(Out() / "Resources" / "Scriptables" / "Stars"));
  EXPECT_EQ(stars["sprites"].size(), 2u);
  EXPECT_TRUE(fs::exists(Out() / "Resources" / "Scriptables" / "Avatars"));

  // The texture starts as 1 by 1, so a width of 54 afterwards can only come from the decoded PNG.
  engine::Texture2D background(1, 1);
  auto bytes = engine::ReadFile(Out() / "Backgrounds" / "BG_ONE.png");
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(background.LoadImage(std::vector<std::uint8_t>(bytes->begin(), bytes->end())));
  EXPECT_EQ(background.width(), 54);
  EXPECT_TRUE(fs::exists(Out() / "Textures" / "Thumbs" / "BG_ONE.png"));
  EXPECT_TRUE(fs::exists(Out() / "Sprites" / "style.json"));
  EXPECT_TRUE(fs::exists(art_.Path() / "sheet.png"));
}

TEST_F(QmArt, BrokenArtFailsWithTheFileAndLeavesTheLastGoodOutput) {
  // This good build supplies the Ui.json that every case below plants as its earlier output.
  ASSERT_EQ(art_.Run().exitCode, 0);
  struct Case {
    std::string what;
    std::function<void(ArtTree&)> spoil;
    // Each part must occur somewhere in the error text, in any order.
    std::vector<std::string> message;
  };
  const std::vector<Case> cases = {
      {"unreadable svg",
       [](ArtTree& t) {
         t.Write("art/sprites/Ui/dot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><rect");
       },
       {"dot.svg", "not a readable SVG"}},
      {"no size",
       [](ArtTree& t) {
         t.Write("art/sprites/Ui/dot.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>");
       },
       {"dot.svg", "width and a height"}},
      {"blank", [](ArtTree& t) { t.Write("art/sprites/Ui/dot.svg", Svg(10, 10, "")); }, {"dot.svg", "renders nothing"}},
      {"bad border",
       [](ArtTree& t) {
         // Left 8 and right 8 need 16 pixels, but the sprite is only 10 wide.
         t.Write("art/sprites/Ui/dot.svg",
                 Svg(10, 10, R"(<rect width="10" height="10"/>)", R"( data-border="8 0 8 0")"));
       },
       {"dot.svg", "data-border"}},
      {"duplicate name",
       [](ArtTree& t) { t.Write("art/sprites/Other/dot.svg", Svg(10, 10, R"(<rect width="10" height="10"/>)")); },
       {"Other/dot.svg", "duplicate sprite name dot"}},
      {"too large",
       [](ArtTree& t) { t.Write("art/sprites/Ui/huge.svg", Svg(3000, 10, R"(<rect width="3000" height="10"/>)")); },
       {"huge", "does not fit"}},
      {"atlas full",
       [](ArtTree& t) {
         // Five squares of 1000 come to five million pixels in one atlas, so here the message
         // names the atlas, not a single sprite.
         for (int i = 0; i < 5; ++i)
           t.Write("art/sprites/Ui/big" + std::to_string(i) + ".svg",
                   Svg(1000, 1000, R"(<rect width="1000" height="1000"/>)"));
       },
       {"Ui", "does not fit"}},
      {"missing background",
       [](ArtTree& t) { t.Write("tables/1/background.txt", "2\tBG_TWO\tTID_UI_BG_TWO\t1\t1.2.3\t0\t0\t\n"); },
       {"tables/1/background.txt", "BG_TWO"}},
      {"set names no sprite",
       [](ArtTree& t) { t.Write("art/sets.json", R"({"Avatars": ["dot"], "Stars": ["nope"], "Themes": []})"); },
       {"sets.json", "nope"}},
      {"avatar missing from set",
       [](ArtTree& t) { t.Write("tables/0/avatar.txt", "1\tdot\t0\t1\n2\tavatar2\t1\t2\n"); },
       {"avatar.txt", "avatar2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string marker = *engine::ReadFile(Out() / "Sprites" / "Ui.json");
    ArtTree fresh;
    // Only Sprites is made by hand, so a Backgrounds directory after the run would have to be the
    // tool's own partial output.
    fs::create_directories(fresh.Out() / "Sprites");
    std::ofstream(fresh.Out() / "Sprites" / "Ui.json") << marker;
    c.spoil(fresh);
    auto r = fresh.Run();
    EXPECT_EQ(r.exitCode, 1);
    for (const auto& part : c.message) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    EXPECT_EQ(engine::ReadFile(fresh.Out() / "Sprites" / "Ui.json").value_or(""), marker);
    EXPECT_FALSE(fs::exists(fresh.Out() / "Backgrounds"));
  }
}

}  // namespace
