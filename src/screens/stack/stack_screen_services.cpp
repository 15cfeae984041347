/*
 * Gives the Stack screens plain functions over the shared layers, the player's skin record and the
 * sprite sources. Top bar calls are passed on by tag, and the skin queries share one lookup that
 * reads the record anew on each call.
 */
#include "screens/stack/stack_screen_services.h"

#include <filesystem>

#include "data/skin_record.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/storage.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"

namespace StackScreenServices {

void SwitchTopBar(const std::string& tag, int state) { CommonTopLayer::SwitchState(tag, state, false); }

void PushTopBar(const std::string& tag, int state) { CommonTopLayer::PushState(tag, state, false); }

void PopTopBar(const std::string& tag) { CommonTopLayer::PopState(tag, false); }

std::shared_ptr<BGInfo> UsedSkinInfo() {
  GameRuntime* runtime = GameRuntime::Instance();
  // The runtime is used without a check, so it has to exist before a screen asks for the skin.
  return runtime->GetBackgroundInfo(runtime->GetUserData().GetSkinRecord().GetUsedSkin());
}

std::shared_ptr<BGInfo> ShowUsedSkin() { return UsedSkinInfo(); }

void ShowUsedSkinIfStale() {}

std::shared_ptr<BGInfo> CurrentBgInfo() { return UsedSkinInfo(); }

void FadeToBackground(const BGInfo& info) {}

std::shared_ptr<engine::Sprite> LoadThumb(const std::string& resourceName) {
  const auto path = engine::Storage::StreamingAssetsPath() / "Textures" / "Thumbs" / (resourceName + ".png");
  // A missing thumbnail gives null, which the caller has to handle.
  if (!std::filesystem::exists(path)) return nullptr;
  return engine::ImageCodec::LoadSprite(path.string());
}

std::shared_ptr<engine::Sprite> StarSprite(int id) {
  constexpr int STARS = 5;
  // Ids wrap over five stars: 5 gives star_5 and 6 gives star_1. Adding STARS keeps the remainder
  // from going negative, so 0 gives star_5.
  const int index = ((id - 1) % STARS + STARS) % STARS;
  return engine::SpriteAtlas::Find("star_" + std::to_string(index + 1));
}

void HideTabBar() { TabNavigationLayer::Hide(false, true); }

void HideComboLayer() {}

}  // namespace StackScreenServices
