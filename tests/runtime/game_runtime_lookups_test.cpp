/*
 * Checks the read-only lookups that game code asks of the runtime: colour text, background rows,
 * per-level ad switches, feature flags and the profile picture. The table-driven tests share a
 * fixture that loads a few hand-written rows before each test body, and the picture test swaps in
 * hooks that record which image source was asked.
 */
#include <gtest/gtest.h>

#include "core/game_event_component.h"
#include "runtime/economy_fixture.h"
#include "runtime/feature_manager.h"
#include "support/log_recorder.h"

namespace {

using qmtest::EconomyTest;

// Parsing is all or nothing: one missing, extra, non-numeric or out-of-range part turns the whole
// result white, opaque, rather than keeping the good parts. "255.128.0" gives 1.0, 128/255 (about
// 0.502) and 0, while "255.1.5." fails because its last dot opens a fourth, empty part.
TEST(ParseColor, ThreeIntegersOrWhite) {
  const engine::Color white(1, 1, 1, 1);
  struct Case {
    const char* text;
    engine::Color want;
  } cases[] = {
      {"255.128.0", engine::Color(1.0f, 128 / 255.0f, 0.0f, 1.0f)},
      {"0.0.0", engine::Color(0, 0, 0, 1)},
      {"255.128", white},
      {"", white},
      {"   ", white},
      {"1.2.3.4", white},
      {"255.x.0", white},
      {"255.1.5.", white},
      {"300.0.0", white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(GameRuntime::ParseColor(c.text), c.want);
  }
}

TEST(ParseColor, ABadPartIsLoggedOnce) {
  qmtest::LogRecorder log;
  GameRuntime::ParseColor("12.a.3");
  GameRuntime::ParseColor("12.a.3");
  // Both calls meet the same bad part, so a count of one means the repeat stays silent.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

class LookupsTest : public EconomyTest {
 protected:
  LookupsTest() {
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    EXPECT_TRUE(TableManager::Instance()
                    .LoadOneTable("background",
                                  "1\tBG_ONE\tTID_ONE\t2\t255.128.0\t3\t0\t\n"
                                  "4\tBG_FOUR\tTID_FOUR\t1\t10.bad.0\t0\t1\tfour.bundle\n")
                    .ok);
    // Rows 3 and 4 hold opposite values in their third and fourth columns, so reading one ad
    // switch from the other's column fails the test.
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("level_config_gp", "3\t0\t0\t1\t0\n4\t0\t1\t0\t0\n").ok);
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("feature", "1\t1\t2\n").ok);
  }
};

TEST_F(LookupsTest, BackgroundsFallBackToRowOne) {
  auto info = runtime->GetBackgroundInfo(99);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, 1);
  EXPECT_EQ(info->resourceName, "BG_ONE");
  EXPECT_EQ(info->name, "TID_ONE");
  EXPECT_EQ(info->color, engine::Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
  EXPECT_EQ(info->themeColor, info->color);
  EXPECT_EQ(info->squareColorIndex, 2);
  EXPECT_EQ(info->themeId, 3);
  EXPECT_FALSE(info->ota);

  // Row 4 exists, so there is no fallback to row 1; only its unreadable colour, "10.bad.0",
  // becomes white.
  auto four = runtime->GetBackgroundInfo(4);
  ASSERT_TRUE(four);
  EXPECT_TRUE(four->ota);
  EXPECT_EQ(four->bundle, "four.bundle");
  EXPECT_EQ(four->color, engine::Color(1, 1, 1, 1));
}

TEST_F(LookupsTest, PerLevelAdSwitchesAndFeatures) {
  EXPECT_TRUE(GameRuntime::HasIntertAfterAd(1)) << "no row";
  EXPECT_FALSE(GameRuntime::HasIntertAfterAd(3));
  EXPECT_TRUE(GameRuntime::HasIntertAfterAd(4));
  EXPECT_TRUE(GameRuntime::HasBannerAd(3));
  EXPECT_FALSE(GameRuntime::HasBannerAd(4));
  EXPECT_TRUE(FeatureManager::HasComboSystem());
  EXPECT_FALSE(FeatureManager::HasLock()) << "2 is not on";
}

TEST_F(LookupsTest, AGuestsPictureComesOnceAsTheBuiltInAvatar) {
  std::vector<std::string> asked;
  RuntimeHooks::getAvatarSprite = [&](const std::string& name) {
    asked.push_back(name);
    // The sprite carries the requested name, so the callback's result shows where it came from.
    return engine::Sprite::Create(name, 4, 4);
  };
  int netAsks = 0;
  RuntimeHooks::getNetImage = [&](const std::string&, RuntimeHooks::SpriteCallback) { ++netAsks; };
  data->SetAvatarId(3);
  std::vector<std::string> given;
  runtime->GetUserProfilePhoto([&](std::shared_ptr<engine::Sprite> s) { given.push_back(s ? s->name() : ""); });
  EXPECT_EQ(asked, std::vector<std::string>{"avatar3"});
  EXPECT_EQ(given, std::vector<std::string>{"avatar3"});
  EXPECT_EQ(netAsks, 0);

  Account fb = Account::Create();
  fb.SetmLoginType(Account::facebook);
  fb.SetAvatarUrl("http://127.0.0.1/p.png");
  // GetAccount hands back a reference, so this assignment replaces the runtime's own account.
  runtime->GetAccount() = fb;
  std::string url;
  RuntimeHooks::getNetImage = [&](const std::string& u, RuntimeHooks::SpriteCallback cb) {
    url = u;
    cb(engine::Sprite::Create("net", 4, 4));
  };
  given.clear();
  runtime->GetUserProfilePhoto([&](std::shared_ptr<engine::Sprite> s) { given.push_back(s ? s->name() : ""); });
  EXPECT_EQ(url, "http://127.0.0.1/p.png");
  // The callback runs twice for a Facebook account, and the downloaded picture must come last or
  // it would be overwritten.
  EXPECT_EQ(given.size(), 2u);
  EXPECT_EQ(given.back(), "net");
}

}  // namespace
