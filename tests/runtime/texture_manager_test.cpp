/*
 * Exercises TextureManager from its start-up sprite sets to pictures fetched over HTTP, which it
 * keeps in memory and in files. A loopback server gives each address name its own colour and
 * counts requests, so tests can tell pictures apart and see whether the network was used. Fetch
 * makes the callback interface blocking by stepping frames until the answer comes. LegacyKey and
 * Colliding supply address pairs that a 32-bit key cannot separate.
 */
#include "runtime/texture_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/sprite.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"
#include "support/loopback_http_server.h"

namespace {

namespace fs = std::filesystem;

// The 32-bit key pictures were once cached under (two accumulators over UTF-16 units in pairs).
std::int32_t LegacyKey(const std::string& url) {
  // Characters at even positions feed h1, those at odd positions h2, with unsigned arithmetic that
  // wraps. For "a", h1 becomes 177573 ^ 97 = 177604 and h2 stays 5381.
  std::uint32_t h1 = 5381, h2 = 5381;
  for (std::size_t i = 0; i < url.size(); i += 2) {
    h1 = (h1 * 33u) ^ static_cast<unsigned char>(url[i]);
    if (i + 1 >= url.size()) break;
    h2 = (h2 * 33u) ^ static_cast<unsigned char>(url[i + 1]);
  }
  return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

// Two addresses under `prefix` that share a legacy key.
std::pair<std::string, std::string> Colliding(const std::string& prefix) {
  // The fixed seed yields the same endings on every run.
  std::mt19937 random(7);
  std::map<std::int32_t, std::string> seen;
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (;;) {
    std::string url = prefix;
    for (int i = 0; i < 10; ++i) url += alphabet[random() % 36];
    // A failed emplace keeps the earlier address, so `it->second` is the other half of the pair.
    // With keys spread evenly over 2^32 values, a repeat is expected after some 82000 addresses.
    auto [it, fresh] = seen.emplace(LegacyKey(url), url);
    // The same address drawn twice also repeats its key, but is no collision.
    if (!fresh && it->second != url) return {it->second, url};
  }
}

std::string Png(engine::Color colour) {
  engine::Texture2D picture(3, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, colour);
  }
  auto bytes = picture.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

class TextureManagerTest : public qmtest::CoreSceneTest {
 protected:
  TextureManagerTest() {
    server_.server().Get(R"(/img/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++requests_;
      const std::string name = req.matches[1];
      // Each address gets a picture of its own colour: a hash of the name could give two the same.
      const int index = shades_.emplace(name, static_cast<int>(shades_.size())).first->second;
      // Index 0 gives red 0 and index 1 gives 1/255, one 8-bit step, so neighbours still differ
      // once encoded. Colours repeat after 200 names.
      const float shade = static_cast<float>(index % 200) / 255.0f;
      res.set_content(Png(engine::Color(shade, 1.0f - shade, 0.5f, 1.0f)), "image/png");
    });
    server_.Start();
  }
  // The bound is static: a test that lowers it would otherwise change the tests after it.
  ~TextureManagerTest() override { TextureManager::maxCacheBytes = 32u * 1024u * 1024u; }

  // Returns null both for an answer without a sprite and when no answer comes before the polling
  // gives up.
  std::shared_ptr<engine::Sprite> Fetch(const std::string& url) {
    std::shared_ptr<engine::Sprite> got;
    bool called = false;
    TextureManager::Instance()->GetNetImage(url, [&](std::shared_ptr<engine::Sprite> s) {
      got = std::move(s);
      called = true;
    });
    qmtest::PollUntil([&] { return called; }, [this] { Step(); }, 5.0);
    return got;
  }
  int Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  std::mutex mutex_;
  int requests_ = 0;
  std::map<std::string, int> shades_;
  // Last, so that it stops before what its handler uses goes.
  qmtest::LoopbackHttpServer server_;
};

TEST_F(TextureManagerTest, StartUpSetsAnswerAvatarsStarsAndThemes) {
  TextureManager* textures = TextureManager::Instance();
  EXPECT_EQ(textures->GetStarSprite(1), nullptr);  // no star sprites yet: no division by zero
  bool done = false;
  textures->Init([&] { done = true; });
  Step(5);
  ASSERT_TRUE(done);
  ASSERT_EQ(textures->avatarSprites().sprites.size(), 12u);
  ASSERT_NE(textures->GetAvatarSprite("avatar3"), nullptr);
  EXPECT_EQ(textures->GetAvatarSprite("avatar3")->name(), "avatar3");
  EXPECT_EQ(textures->GetAvatarSprite("avatar99"), nullptr);

  const auto& stars = textures->starSprites().sprites;
  ASSERT_EQ(stars.size(), 5u);
  // The index is (id - 1) modulo 5: id 12 gives 11 % 5 = 1. Id 0 must wrap to 4, although -1 % 5
  // is -1 in C++.
  const std::pair<int, int> cases[] = {{1, 0}, {5, 4}, {6, 0}, {12, 1}, {0, 4}};
  for (auto [id, index] : cases) EXPECT_EQ(textures->GetStarSprite(id), stars[index]) << id;

  ASSERT_NE(textures->GetThemeAssets(0), nullptr);
  EXPECT_EQ(textures->GetThemeAssets(0)->blockSprite->name(), "theme0_block");
  EXPECT_EQ(textures->GetThemeAssets(-1), nullptr);
  EXPECT_EQ(textures->GetThemeAssets(static_cast<int>(textures->themeData().themeAssets.size())), nullptr);
}

TEST_F(TextureManagerTest, AddressesThatShareTheOldKeyGetTheirOwnPictures) {
  auto [first, second] = Colliding(server_.Url("/img/"));
  ASSERT_EQ(LegacyKey(first), LegacyKey(second));
  auto a = Fetch(first), b = Fetch(second);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->hasPixels() && b->hasPixels());
  // Under a shared cache key the second address would have been answered with the first one's
  // picture.
  EXPECT_NE(a->pixels(), b->pixels());
  EXPECT_NE(TextureManager::CacheFileOf(first), TextureManager::CacheFileOf(second));
  EXPECT_TRUE(fs::exists(TextureManager::CacheFileOf(first)));
  EXPECT_TRUE(fs::exists(TextureManager::CacheFileOf(second)));
  EXPECT_EQ(TextureManager::Instance()->NetSpriteCount(), 2);
}

TEST_F(TextureManagerTest, MemoryAnswersAtOnceAndTheFileCacheAnswersAfterARestartWithoutNetwork) {
  const std::string url = server_.Url("/img/profile");
  auto downloaded = Fetch(url);
  ASSERT_TRUE(downloaded);
  const fs::path file = TextureManager::CacheFileOf(url);
  ASSERT_TRUE(fs::exists(file));

  // From memory, even with the file gone.
  fs::copy_file(file, file.string() + ".keep");
  fs::remove(file);
  bool atOnce = false;
  // No frame is stepped before the check, so the callback must run inside the call, and with the
  // very same sprite object.
  TextureManager::Instance()->GetNetImage(url, [&](std::shared_ptr<engine::Sprite> s) { atOnce = s == downloaded; });
  EXPECT_TRUE(atOnce);
  fs::rename(file.string() + ".keep", file);

  // Both resets drop what is held in memory, and stopping the server rules out a download, so only
  // the file can answer. That sprite is a new object, hence the comparison by pixels.
  engine::Engine::Get().Reset();
  SingletonRegistry::ResetAllForTesting();
  server_.Stop();
  auto fromFile = Fetch(url);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->pixels(), downloaded->pixels());
  EXPECT_EQ(Requests(), 1);
}

TEST_F(TextureManagerTest, OnlyWebAddressesAreFetchedAndConcurrentRequestsShareOneLoad) {
  qmtest::LogRecorder log;
  bool called = false;
  TextureManager::Instance()->GetNetImage("file:///etc/hostname",
                                          [&](std::shared_ptr<engine::Sprite>) { called = true; });
  TextureManager::Instance()->GetNetImage("", [&](std::shared_ptr<engine::Sprite>) { called = true; });
  Step(3);
  // A refused address gets no callback at all, not even one with null.
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains("not a web address"));

  int answers = 0;
  const std::string url = server_.Url("/img/shared");
  // All three calls are made before a frame is stepped, so they overlap; each callback still gets
  // a sprite.
  for (int i = 0; i < 3; ++i) {
    TextureManager::Instance()->GetNetImage(url, [&](std::shared_ptr<engine::Sprite> s) { answers += s ? 1 : 0; });
  }
  qmtest::PollUntil([&] { return answers == 3; }, [this] { Step(); }, 5.0);
  EXPECT_EQ(answers, 3);
  EXPECT_EQ(Requests(), 1);
}

TEST_F(TextureManagerTest, FileCacheStaysWithinItsBoundDroppingTheOldestFirst) {
  const std::string first = server_.Url("/img/one");
  ASSERT_TRUE(Fetch(first));
  const auto size = fs::file_size(TextureManager::CacheFileOf(first));
  // Room for two and a half pictures: at 100 bytes each the bound is 250, so two fit and the third
  // pushes one out.
  TextureManager::maxCacheBytes = size * 2 + size / 2;
  // Backdating makes this file clearly the oldest, where write times moments apart might tie. It
  // must come before the next fetches.
  fs::last_write_time(TextureManager::CacheFileOf(first), fs::file_time_type::clock::now() - std::chrono::hours(1));
  ASSERT_TRUE(Fetch(server_.Url("/img/two")));
  ASSERT_TRUE(Fetch(server_.Url("/img/three")));
  EXPECT_FALSE(fs::exists(TextureManager::CacheFileOf(first)));
  EXPECT_TRUE(fs::exists(TextureManager::CacheFileOf(server_.Url("/img/two"))));
  EXPECT_TRUE(fs::exists(TextureManager::CacheFileOf(server_.Url("/img/three"))));
}

}  // namespace
