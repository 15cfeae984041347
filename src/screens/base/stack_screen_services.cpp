/*
 * Passes screen requests on to the top bar, background, tab bar and combo layers. The background
 * calls take the skin id in use from the user data, look up its info through GameRuntime and hand
 * it to BGManager when one exists. Nothing is kept here between calls.
 */
#include "screens/base/stack_screen_services.h"

#include <filesystem>

#include "data/skin_record.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite_atlas.h"
#include "engine/storage.h"
#include "runtime/bg_manager.h"
#include "runtime/game_runtime.h"
#include "ui/combo_layer.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"

namespace StackScreenServices {

void SwitchTopBar(const std::string& tag, int state) { CommonTopLayer::SwitchState(tag, state, false); }

void PushTopBar(const std::string& tag, int state) { CommonTopLayer::PushState(tag, state, false); }

void PopTopBar(const std::string& tag) { CommonTopLayer::PopState(tag, false); }

std::shared_ptr<BGInfo> UsedSkinInfo() {
  GameRuntime* runtime = GameRuntime::Instance();
  return runtime->GetBackgroundInfo(runtime->GetUserData().GetSkinRecord().GetUsedSkin());
}

std::shared_ptr<BGInfo> ShowUsedSkin() {
  std::shared_ptr<BGInfo> info = UsedSkinInfo();
  if (BGManager* bg = BGManager::InstanceIfExists()) {
    bg->ShowNormalBackground();
    if (info) bg->ChangeToBackgroud(*info, BGChangeAnimType::Immediately);
  }
  // The info is returned even when there is no background service and nothing was changed.
  return info;
}

void ShowUsedSkinIfStale() {
  BGManager* bg = BGManager::InstanceIfExists();
  // Without a service the info stays null, which also keeps the next line from using a null bg.
  std::shared_ptr<BGInfo> info = bg ? UsedSkinInfo() : nullptr;
  if (info && bg->CurrentBgInfo().id != info->id) bg->ChangeToBackgroud(*info, BGChangeAnimType::Immediately);
}

std::shared_ptr<BGInfo> CurrentBgInfo() {
  // Until the background service shows a skin (id 0 is its default record), the skin in use.
  BGManager* bg = BGManager::InstanceIfExists();
  // A copy, so the caller's info does not follow later background changes.
  if (bg && bg->CurrentBgInfo().id != 0) return std::make_shared<BGInfo>(bg->CurrentBgInfo());
  return UsedSkinInfo();
}

void FadeToBackground(const BGInfo& info) {
  if (BGManager* bg = BGManager::InstanceIfExists()) bg->ChangeToBackgroud(info, BGChangeAnimType::Fade);
}

std::shared_ptr<engine::Sprite> LoadThumb(const std::string& resourceName) {
  const auto path = engine::Storage::StreamingAssetsPath() / "Textures" / "Thumbs" / (resourceName + ".png");
  if (!std::filesystem::exists(path)) return nullptr;
  return engine::ImageCodec::LoadSprite(path.string());
}

std::shared_ptr<engine::Sprite> StarSprite(int id) {
  constexpr int STARS = 5;
  // In C++ % keeps the sign, so the second step brings ids below 1 back into 0..4: id 6 gives
  // star_1, id 0 gives star_5.
  const int index = ((id - 1) % STARS + STARS) % STARS;
  return engine::SpriteAtlas::Find("star_" + std::to_string(index + 1));
}

void HideTabBar() { TabNavigationLayer::Hide(false, true); }

void HideComboLayer() { ComboLayer::Hide(true, true); }

}  // namespace StackScreenServices
