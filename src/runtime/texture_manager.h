#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/task.h"

namespace engine {
class Sprite;
}

// An ordered list of sprites (the data assets "Scriptables/Avatars" and "Scriptables/Stars").
struct SpriteArray {
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  // null for an index outside the list.
  std::shared_ptr<engine::Sprite> GetSprite(int index) const;
};

// One theme's sprite set, in slot order.
struct ThemeAssets {
  std::shared_ptr<engine::Sprite> answerBgSprite, blockSprite, bg0Sprite, bg1Sprite, bg2Sprite, bg3Sprite, addSprite,
      nextLevelBgSprite, topBtnBgSprite, bottomBtnBgSprite;
};

// The sets of every theme; index = theme id.
struct ThemeAssetsArray {
  std::vector<std::shared_ptr<ThemeAssets>> themeAssets;
};

// The shared sprites: avatars by name, the map's star sprites, the theme sprite sets, and pictures
// downloaded from the web (kept in memory for the run and in a size-bounded file cache).
//
// A web picture is keyed by the SHA-256 of its address, so two addresses never share an entry or a
// file. Only http and https addresses are fetched. Callbacks run on the main thread, once each, and
// only on success; requests for one address made while it loads are all answered when it arrives.
class TextureManager final : public Singleton<TextureManager> {
 public:
  using OnSprite = std::function<void(std::shared_ptr<engine::Sprite>)>;

  static constexpr const char* AVATARS_PATH = "Scriptables/Avatars";
  static constexpr const char* STARS_PATH = "Scriptables/Stars";
  static constexpr const char* THEMES_PATH = "Scriptables/Themes";
  static constexpr const char* TAG = "TextureManager";
  static constexpr int DOWNLOAD_TIMEOUT = 35;
  // The file cache's folder under the data folder, and its bound: the oldest files go first.
  static constexpr const char* CACHE_FOLDER = "net_images";
  static inline std::uintmax_t maxCacheBytes = 32u * 1024u * 1024u;

  void Init(std::function<void()> onComplete);

  std::shared_ptr<engine::Sprite> GetAvatarSprite(const std::string& name) const;
  // (id - 1) modulo the number of star sprites; null when there are none.
  std::shared_ptr<engine::Sprite> GetStarSprite(int id) const;
  std::shared_ptr<ThemeAssets> GetThemeAssets(int themeId) const;
  static std::shared_ptr<engine::Sprite> GetSprite(const SpriteArray* arr, int index);

  void GetNetImage(const std::string& url, OnSprite callback);
  void GetFaceBookAvatar(const std::string& id, OnSprite callback);

  // The persistent data folder followed by "/".
  static std::string basePhth();
  // 64 hexadecimal digits.
  static std::string ImageKey(const std::string& url);
  static std::filesystem::path CacheFileOf(const std::string& url);

  const SpriteArray& avatarSprites() const { return avatars; }
  const SpriteArray& starSprites() const { return stars; }
  const ThemeAssetsArray& themeData() const { return themes; }
  int NetSpriteCount() const { return static_cast<int>(NetSprites.size()); }

 private:
  engine::Task InitTask(std::function<void()> onComplete);
  void LocalLoad(const std::string& url);
  void Download(const std::string& url);
  void Deliver(const std::string& url, const std::shared_ptr<engine::Sprite>& sprite);
  void Fail(const std::string& url);
  static void TrimCache();

  SpriteArray avatars;
  SpriteArray stars;
  ThemeAssetsArray themes;
  std::map<std::string, int> avatarNames;
  std::map<std::string, std::shared_ptr<engine::Sprite>> NetSprites;
  // Callers waiting for an address that is loading, by key.
  std::map<std::string, std::vector<OnSprite>> waiting;
};
