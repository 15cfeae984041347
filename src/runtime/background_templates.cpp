/*
 * Registers a builder for each built-in background picture and turns downloaded picture bytes into
 * the same kind of game object. Register scans the folder and stores callbacks; a picture is first
 * asked for when its template is instantiated and BuildBuiltIn runs. Built-in pictures go through
 * the weak cache, while BuildFromPng decodes its bytes on each call. Both routes end in MakeCopy.
 */
#include "runtime/background_templates.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_2d.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/ui/sprite.h"
#include "runtime/bg_manager.h"

namespace {

constexpr const char* kTag = "BGManager";

// Decoded pictures by name, held only while a copy shows them.
std::map<std::string, std::weak_ptr<engine::Sprite>>& Decoded() {
  static std::map<std::string, std::weak_ptr<engine::Sprite>> cache;
  return cache;
}

std::shared_ptr<engine::Sprite> Decode(const std::string& name, std::span<const std::uint8_t> bytes) {
  engine::Texture2D picture(1, 1);
  if (!picture.LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) return nullptr;
  return picture.CreateSprite(name);
}

engine::GameObject* MakeCopy(const std::string& name, std::shared_ptr<engine::Sprite> sprite,
                             engine::Transform* parent) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::SpriteRenderer>()->SetSprite(std::move(sprite));
  return go;
}

engine::GameObject* BuildBuiltIn(const std::string& name, engine::Transform* parent) {
  // Empty both for a name never loaded and for a picture whose last user is gone; either way it is
  // loaded anew below.
  std::shared_ptr<engine::Sprite> sprite = Decoded()[name].lock();
  if (!sprite) {
    // Decoded on its first draw, and the screen-sized pixels let go once the window holds them.
    sprite = engine::SpriteAtlas::DeferredPicture(
        engine::Storage::StreamingAssetsPath() / "Backgrounds" / (name + ".png"), name);
    if (!sprite) {
      engine::Log::Error(kTag, "background picture missing: " + name);
      return nullptr;
    }
    // Stored weakly, so the cache itself never keeps a picture in memory.
    Decoded()[name] = sprite;
  }
  return MakeCopy(name, std::move(sprite), parent);
}

}  // namespace

void BackgroundTemplates::Register() {
  std::error_code ec;
  const std::filesystem::path folder = engine::Storage::StreamingAssetsPath() / "Backgrounds";
  // With the error code passed in, a missing folder gives an empty range instead of an exception,
  // and the error is logged after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().stem().string();
    // The name is captured by value because the callback outlives this loop pass. A file
    // "Meadow.png" becomes "Prefabs/Background/Meadow".
    engine::Resources::RegisterTemplate(BGManager::BACKGROUND_PATH + name,
                                        [name](engine::Transform* parent) { return BuildBuiltIn(name, parent); });
  }
  if (ec) engine::Log::Error(kTag, "no background pictures: " + ec.message());
}

engine::GameObject* BackgroundTemplates::BuildFromPng(const std::string& name, std::span<const std::uint8_t> bytes,
                                                      engine::Transform* parent) {
  auto sprite = Decode(name, bytes);
  if (!sprite) {
    engine::Log::Error(kTag, "downloaded background is no picture: " + name);
    return nullptr;
  }
  return MakeCopy(name, std::move(sprite), parent);
}
