/*
 * Loads three sprite sets from JSON at start-up and serves web pictures through a memory map, a
 * disk folder and a download, tried in that order. Init installs the hooks other code uses and
 * starts the coroutine that fills the sets; until it finishes, lookups find nothing or only part
 * of the data. For web pictures the hash of the address is the key shared by the memory map, the
 * waiting list and the cache file name. Requests for one address are gathered in the waiting list,
 * which Deliver answers and Fail discards.
 */
#include "runtime/texture_manager.h"

#include <openssl/evp.h>

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/deploy_settings.h"
#include "core/file_util_ex.h"
#include "engine/log.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture_2d.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "runtime/runtime_hooks.h"

namespace {

constexpr const char* kTag = TextureManager::TAG;

// Turns a JSON reference with a "name" and an optional "atlas" into a sprite. Without an atlas the
// lookup goes by name alone; a malformed reference gives null.
std::shared_ptr<engine::Sprite> SpriteOf(const nlohmann::json& ref) {
  if (!ref.is_object() || !ref.contains("name") || !ref["name"].is_string()) return nullptr;
  const std::string name = ref["name"].get<std::string>();
  if (ref.contains("atlas") && ref["atlas"].is_string())
    return engine::SpriteAtlas::Find(ref["atlas"].get<std::string>(), name);
  return engine::SpriteAtlas::Find(name);
}

std::optional<nlohmann::json> ParseSet(const std::optional<std::string>& text, const char* path) {
  if (!text) {
    engine::Log::Error(kTag, std::string("missing data asset ") + path);
    return std::nullopt;
  }
  // Parsing without exceptions returns a discarded value on bad syntax, which the next test
  // reports together with valid JSON that is not an object.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Error(kTag, std::string("data asset is no JSON object: ") + path);
    return std::nullopt;
  }
  return json;
}

SpriteArray ReadSpriteArray(const std::optional<nlohmann::json>& json) {
  SpriteArray out;
  if (!json || !json->contains("sprites") || !(*json)["sprites"].is_array()) return out;
  // Unresolved references are kept as null entries, so the sprites after them keep their index.
  for (const auto& ref : (*json)["sprites"]) out.sprites.push_back(SpriteOf(ref));
  return out;
}

ThemeAssetsArray ReadThemes(const std::optional<nlohmann::json>& json) {
  ThemeAssetsArray out;
  if (!json || !json->contains("themeAssets") || !(*json)["themeAssets"].is_array()) return out;
  for (const auto& set : (*json)["themeAssets"]) {
    auto theme = std::make_shared<ThemeAssets>();
    // A missing key leaves that one sprite null and the rest of the theme usable. A set that is
    // not an object still produces an empty theme, which keeps later theme ids in place.
    auto slot = [&set](const char* key) { return set.is_object() && set.contains(key) ? SpriteOf(set[key]) : nullptr; };
    theme->answerBgSprite = slot("answerBgSprite");
    theme->blockSprite = slot("blockSprite");
    theme->bg0Sprite = slot("bg0Sprite");
    theme->bg1Sprite = slot("bg1Sprite");
    theme->bg2Sprite = slot("bg2Sprite");
    theme->bg3Sprite = slot("bg3Sprite");
    theme->addSprite = slot("addSprite");
    theme->nextLevelBgSprite = slot("nextLevelBgSprite");
    theme->topBtnBgSprite = slot("topBtnBgSprite");
    theme->bottomBtnBgSprite = slot("bottomBtnBgSprite");
    out.themeAssets.push_back(std::move(theme));
  }
  return out;
}

bool IsWebAddress(const std::string& url) { return url.starts_with("http://") || url.starts_with("https://"); }

std::shared_ptr<engine::Sprite> DecodePicture(const std::string& key, const std::string& bytes) {
  engine::Texture2D picture(1, 1);
  // False for bytes that are not a readable image. Callers treat null as a broken cache file or a
  // bad download.
  if (!picture.LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) return nullptr;
  return picture.CreateSprite(key);
}

}  // namespace

std::shared_ptr<engine::Sprite> SpriteArray::GetSprite(int index) const {
  // Any index outside the array gives null, so callers need no range check of their own.
  if (index < 0 || index >= static_cast<int>(sprites.size())) return nullptr;
  return sprites[static_cast<std::size_t>(index)];
}

// ---- start-up sets ------------------------------------------------------------------------------

void TextureManager::Init(std::function<void()> onComplete) {
  // The runtime's lookups reach the sprites through its hooks; a manager that is gone answers none.
  RuntimeHooks::getAvatarSprite = [](const std::string& name) -> std::shared_ptr<engine::Sprite> {
    // Looked up on each call instead of captured, so the hook stays harmless after the manager is
    // destroyed.
    TextureManager* textures = InstanceIfExists();
    return textures ? textures->GetAvatarSprite(name) : nullptr;
  };
  RuntimeHooks::getNetImage = [](const std::string& url, RuntimeHooks::SpriteCallback callback) {
    if (TextureManager* textures = InstanceIfExists()) textures->GetNetImage(url, std::move(callback));
  };
  StartCoroutine(InitTask(std::move(onComplete)));
}

// The three sets load one after another. onComplete is taken by value because the coroutine
// outlives the call that started it, and it runs even if an asset was missing or broken, so
// start-up does not stall on bad data.
engine::Task TextureManager::InitTask(std::function<void()> onComplete) {
  auto avatarText = engine::Resources::LoadTextAsync(AVATARS_PATH);
  co_await engine::WaitFor(avatarText);
  avatars = ReadSpriteArray(ParseSet(avatarText->result, AVATARS_PATH));
  // Emptied first, so a repeated Init leaves no names from the earlier set.
  avatarNames.clear();
  for (int i = 0; i < static_cast<int>(avatars.sprites.size()); ++i) {
    // Null entries have no name and are skipped. If two avatars share a name, the later one wins.
    if (avatars.sprites[static_cast<std::size_t>(i)])
      avatarNames[avatars.sprites[static_cast<std::size_t>(i)]->name()] = i;
  }
  auto starText = engine::Resources::LoadTextAsync(STARS_PATH);
  co_await engine::WaitFor(starText);
  stars = ReadSpriteArray(ParseSet(starText->result, STARS_PATH));
  auto themeText = engine::Resources::LoadTextAsync(THEMES_PATH);
  co_await engine::WaitFor(themeText);
  themes = ReadThemes(ParseSet(themeText->result, THEMES_PATH));
  if (onComplete) onComplete();
}

std::shared_ptr<engine::Sprite> TextureManager::GetAvatarSprite(const std::string& name) const {
  auto it = avatarNames.find(name);
  return it == avatarNames.end() ? nullptr : avatars.GetSprite(it->second);
}

std::shared_ptr<engine::Sprite> TextureManager::GetStarSprite(int id) const {
  const int count = static_cast<int>(stars.sprites.size());
  if (count == 0) return nullptr;
  // Ids start at 1 and wrap around. With 5 stars, id 1 gives index 0, id 6 gives 0 again and id 0
  // gives 4. Adding count before the second remainder is needed because C++ keeps the sign of a
  // negative dividend.
  return stars.GetSprite(((id - 1) % count + count) % count);
}

std::shared_ptr<ThemeAssets> TextureManager::GetThemeAssets(int themeId) const {
  if (themeId < 0 || themeId >= static_cast<int>(themes.themeAssets.size())) return nullptr;
  return themes.themeAssets[static_cast<std::size_t>(themeId)];
}

std::shared_ptr<engine::Sprite> TextureManager::GetSprite(const SpriteArray* arr, int index) {
  return arr ? arr->GetSprite(index) : nullptr;
}

// ---- web pictures -------------------------------------------------------------------------------

std::string TextureManager::basePhth() { return engine::Storage::PersistentDataPath().string() + "/"; }

// SHA-256 of the address in lower-case hex: 32 bytes become 64 characters. The result has a fixed
// length and no slashes or other characters a file name cannot hold.
std::string TextureManager::ImageKey(const std::string& url) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(url.data(), url.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first, so 0xAF becomes "af".
    key += kDigits[digest[i] >> 4];
    key += kDigits[digest[i] & 0xF];
  }
  return key;
}

std::filesystem::path TextureManager::CacheFileOf(const std::string& url) {
  return engine::Storage::PersistentDataPath() / CACHE_FOLDER / ImageKey(url);
}

void TextureManager::GetNetImage(const std::string& url, OnSprite callback) {
  engine::Log::Info(kTag, "get texture " + url);
  // An empty or non-web address returns without calling the callback, so callers must not depend
  // on an answer.
  if (url.empty()) return;
  if (!IsWebAddress(url)) {
    engine::Log::Warning(kTag, "not a web address, not fetched: " + url);
    return;
  }
  const std::string key = ImageKey(url);
  if (auto it = NetSprites.find(key); it != NetSprites.end()) {
    // A picture already in memory is delivered inside this call, before GetNetImage returns;
    // otherwise the callback waits in the list.
    if (callback) callback(it->second);
    return;
  }
  auto& queue = waiting[key];
  queue.push_back(std::move(callback));
  // The first request for a key starts the load, and later ones only join the queue. This relies
  // on Deliver and Fail removing the entry when the load ends.
  if (queue.size() > 1) return;  // already loading
  std::error_code ec;
  // The error-code form does not throw; a path that cannot be examined counts as not cached and is
  // downloaded.
  if (std::filesystem::is_regular_file(CacheFileOf(url), ec)) {
    LocalLoad(url);
  } else {
    Download(url);
  }
}

void TextureManager::LocalLoad(const std::string& url) {
  const std::filesystem::path path = CacheFileOf(url);
  engine::Log::Info(kTag, "local load " + path.string());
  // A file past the whole cache's bound is no picture the cache kept.
  auto bytes = engine::ReadFile(path, maxCacheBytes);
  auto sprite = bytes ? DecodePicture(ImageKey(url), *bytes) : nullptr;
  if (!sprite) {
    engine::Log::Warning(kTag, "unreadable cache file, downloading again: " + path.string());
    // The waiting list is untouched at this point, so the callbacks carry over to the download.
    Download(url);
    return;
  }
  // Touched, so the bound removes pictures in the order they were last used.
  std::error_code ec;
  // A failure to touch the file is ignored: it affects only the order of later removal, not the
  // picture.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
  Deliver(url, sprite);
}

void TextureManager::Download(const std::string& url) {
  engine::Log::Info(kTag, "download");
  auto request = std::make_shared<engine::WebRequest>();
  request->url = url;
  request->method = engine::WebMethod::GET;
  request->timeoutSeconds = DOWNLOAD_TIMEOUT;
  // The handler uses a bare this, so it must not run once the manager is gone; the Ref passed
  // beside it names the owner of the request.
  engine::WebClient::Get().Send(request, engine::Ref<TextureManager>(this), [this, url](engine::WebRequest& reply) {
    if (reply.result() != engine::WebResult::Success) {
      engine::Log::Error(kTag, "WWW " + url + " ok: " + reply.error() + " " + std::to_string(reply.responseCode()));
      Fail(url);
      return;
    }
    auto sprite = DecodePicture(ImageKey(url), reply.bytes());
    // Decoded before anything is written, so bytes that are no picture never enter the cache.
    if (!sprite) {
      engine::Log::Error(kTag, "downloaded bytes are no picture: " + url);
      Fail(url);
      return;
    }
    const std::filesystem::path path = CacheFileOf(url);
    FileUtilEx::MakeDirs(path, true);
    std::string error;
    // A failed write is only logged. The sprite is already in memory and is still delivered, and a
    // later run has to download it again.
    if (!engine::AtomicWriteFile(path, reply.bytes(), engine::FileAccess::OwnerOnly, &error)) {
      engine::Log::Error(kTag, "cannot cache " + url + ": " + error);
    }
    // Comes after the write, so the new file counts towards the bound.
    TrimCache();
    Deliver(url, sprite);
  });
}

void TextureManager::Deliver(const std::string& url, const std::shared_ptr<engine::Sprite>& sprite) {
  const std::string key = ImageKey(url);
  // Stored before the callbacks run, so a callback that asks for the same address is served from
  // memory.
  NetSprites[key] = sprite;
  // The list is taken out of the map before the loop, so callbacks may call GetNetImage without
  // changing the list being walked.
  auto node = waiting.extract(key);
  if (node.empty()) return;
  for (auto& callback : node.mapped()) {
    if (callback) callback(sprite);
  }
}

// Drops the waiting callbacks without calling them. Removing the entry also lets the next request
// for this address start a fresh load; with it left in place, new requests would just queue.
void TextureManager::Fail(const std::string& url) { waiting.erase(ImageKey(url)); }

// Deletes the oldest files until the folder fits maxCacheBytes. Sprites already in NetSprites are
// not affected.
void TextureManager::TrimCache() {
  const std::filesystem::path folder = engine::Storage::PersistentDataPath() / CACHE_FOLDER;
  struct File {
    std::filesystem::path path;
    std::uintmax_t size;
    std::filesystem::file_time_type time;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code ec;
  // With an error code, a folder that does not exist gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    File f{entry.path(), entry.file_size(ec), entry.last_write_time(ec)};
    total += f.size;
    files.push_back(std::move(f));
  }
  if (total <= maxCacheBytes) return;
  // Oldest write time first; LocalLoad renews that time on each use.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    // With a bound of 100 and files of 50, 40 and 30 from oldest to newest, the total of 120 drops
    // to 70 after the first removal and the loop stops.
    if (total <= maxCacheBytes) break;
    std::filesystem::remove(f.path, ec);
    total -= f.size;
  }
}

// Builds the picture address from the id and leaves caching and queueing to GetNetImage. An empty
// id returns without calling the callback.
void TextureManager::GetFaceBookAvatar(const std::string& id, OnSprite callback) {
  if (id.empty()) return;
  GetNetImage(
      DeploySettings::GetString("facebookGraphBase", "https://graph.facebook.com/") + id + "/picture?type=large",
      std::move(callback));
}
