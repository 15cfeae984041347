#include "engine/render/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "engine/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/vector_sprite.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {

constexpr const char* kTag = "Render";

std::map<std::string, std::shared_ptr<SpriteAtlas>>& Atlases() {
  static std::map<std::string, std::shared_ptr<SpriteAtlas>> atlases;
  return atlases;
}

// Atlas names are plain file names: nothing that could leave the Sprites folder.
bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Get(const std::string& name) {
  auto& atlases = Atlases();
  if (auto it = atlases.find(name); it != atlases.end()) return it->second;
  std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas(name));
  if (SafeName(name)) {
    atlas->LoadFromAssets();
  } else {
    Log::Warning(kTag, "Sprite atlas name refused: " + name);
  }
  atlases[name] = atlas;
  return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Create(const std::string& name) {
  std::shared_ptr<SpriteAtlas> atlas(new SpriteAtlas(name));
  Atlases()[name] = atlas;
  return atlas;
}

void SpriteAtlas::ClearAll() { Atlases().clear(); }

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view spriteName) const {
  auto it = sprites_.find(spriteName);
  return it == sprites_.end() ? nullptr : it->second;
}

void SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
  if (sprite) sprites_[sprite->name()] = std::move(sprite);
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
  std::vector<std::string> out;
  for (const auto& [n, s] : sprites_) out.push_back(n);
  return out;
}

void SpriteAtlas::LoadFromAssets() {
  namespace fs = std::filesystem;
  fs::path root = fs::path(Storage::StreamingAssetsPath()) / "Sprites";
  bool found = false;
  if (auto text = ReadFile(root / (name_ + ".json"))) {
    found = true;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    auto list = j.is_object() ? j.find("sprites") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_object()) {
      Log::Error(kTag, "Sprite atlas " + name_ + ": descriptions are not a {\"sprites\": {...}} object");
    } else {
      for (auto it = list->begin(); it != list->end(); ++it) {
        std::string error;
        auto spec = VectorSprite::Parse(it.value().dump(), &error);
        if (!spec) {
          Log::Error(kTag, "Sprite " + name_ + "/" + it.key() + " skipped: " + error);
          continue;
        }
        Add(VectorSprite::Draw(it.key(), *spec));
      }
    }
  }
  std::error_code ec;
  fs::path folder = root / name_;
  if (fs::is_directory(folder, ec)) {
    found = true;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      if (e.path().extension() == ".png") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) Add(ImageCodec::LoadSprite(f.string()));
  }
  if (!found) Log::Warning(kTag, "Sprite atlas " + name_ + " not found under " + root.string());
}

}  // namespace engine
