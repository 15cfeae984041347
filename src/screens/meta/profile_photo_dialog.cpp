/*
 * Lets the player choose a profile photo from cells cloned from one template. Init makes a cell
 * for each listed avatar, with the account's own picture in front for a Facebook login; a click
 * moves the selection mark, and confirm stores the choice. A cell's name carries that choice,
 * either an avatar id as text or FACEBOOK_CELL. Clicks carry an index into Photos, so the order in
 * which cells are added matters.
 */
#include "screens/meta/profile_photo_dialog.h"

#include <algorithm>
#include <charconv>

#include "core/event_manager.h"
#include "core/template_kit.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "core/ui_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "ui/common_top_layer.h"

namespace {

// Parts are found by their position, so the template's child order must match the index constants.
// A position past the end gives null, which callers take as a missing part.
engine::GameObject* Child(engine::GameObject* cell, int index) {
  engine::Transform* t = cell->transform();
  return index < t->childCount() ? t->GetChild(index)->gameObject() : nullptr;
}

// The picture is the first child of the mask; null if the mask, its child or the image is missing.
engine::Image* Picture(engine::GameObject* cell) {
  engine::GameObject* mask = Child(cell, ProfilePhotoDialog::MASK_INDEX);
  if (!mask || mask->transform()->childCount() == 0) return nullptr;
  return mask->transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

// The hook goes first; the atlas serves when no hook is set or it returns nothing.
std::shared_ptr<engine::Sprite> AvatarSprite(const std::string& name) {
  if (RuntimeHooks::getAvatarSprite) {
    if (auto sprite = RuntimeHooks::getAvatarSprite(name)) return sprite;
  }
  return engine::SpriteAtlas::Find(name);
}

}  // namespace

void ProfilePhotoDialog::SetView(ViewBase* view) {
  if (auto* typed = dynamic_cast<ProfilePhotoView*>(view)) view_ = typed;
}

void ProfilePhotoDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenProfilePhotoDialog*>(&request)) Init();
}

void ProfilePhotoDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), 0, false); }

engine::GameObject* ProfilePhotoDialog::MakeCell(const std::string& name, int index) {
  ProfilePhotoView* v = View();
  // Init has already checked the view and PhotosRoot, which are used here without a test.
  if (!v->photoTemp) return nullptr;
  engine::GameObject* cell = engine::Resources::Instantiate(*v->photoTemp, v->PhotosRoot->transform());
  if (!cell) return nullptr;
  // More than a label: OnConfirmButtonClick reads the avatar id back from this name.
  cell->SetName(name);
  // The clone is shown and unmarked whatever state the template was left in.
  cell->SetActive(true);
  if (engine::GameObject* mark = Child(cell, SELECTED_INDEX)) mark->SetActive(false);
  if (auto* button = cell->GetComponent<engine::Button>()) {
    button->onClick().AddListener([this, index] { OnPhotoSelect(index); });
  }
  return cell;
}

void ProfilePhotoDialog::Init() {
  ProfilePhotoView* v = View();
  if (!v || !v->PhotosRoot) return;
  InitTopBar();

  std::vector<TableAvatar::EntryPtr> rows;
  for (const auto& row : TableManager::Instance().GetAvatar().entries()) {
    // An order of zero or less keeps an avatar out of the list.
    if (row && row->Order() > 0) rows.push_back(row);
  }
  // Rows of equal order keep their table order: orders 3, 0, 1, 3 become 1, 3, 3, with the two
  // threes as they stood.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->Order() < b->Order(); });

  const Account& account = GameRuntime::Instance()->GetAccount();
  const bool social = account.mLoginType() == Account::facebook;
  if (social) {
    if (engine::GameObject* cell = MakeCell(FACEBOOK_CELL, 0)) {
      if (engine::GameObject* logo = Child(cell, FB_LOGO_INDEX)) logo->SetActive(true);
      // The download may end after the cell is gone, so the callback holds a Ref and tests it.
      engine::Ref<engine::Image> picture(Picture(cell));
      if (RuntimeHooks::getNetImage) {
        RuntimeHooks::getNetImage(account.AvatarUrl(), [picture](std::shared_ptr<engine::Sprite> sprite) {
          // A failed download brings no sprite and leaves the cell's picture as it is.
          if (picture && sprite) picture->SetSprite(std::move(sprite));
        });
      }
      Photos.emplace_back(cell);
    }
  }
  // The account's picture takes index 0, so the third avatar gets index 3 with a Facebook login
  // and 2 otherwise.
  const int first = social ? 1 : 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    engine::GameObject* cell = MakeCell(std::to_string(rows[i]->Id()), first + static_cast<int>(i));
    if (!cell) continue;
    if (engine::Image* picture = Picture(cell)) picture->SetSprite(AvatarSprite(rows[i]->Avatar()));
    Photos.emplace_back(cell);
  }
  // Comes after the cells, whose number decides the height, and before the scroll position, which
  // is relative to that height; 1 is the top.
  kit::FitHeight(v->PhotosRoot.Get());
  if (auto* scroll = v->PhotosRoot->gameObject()->GetComponentInParent<engine::ScrollRect>()) {
    scroll->SetVerticalNormalizedPosition(1.0f);
  }
  if (v->closeButton) v->closeButton->onClick().AddListener([this] { OnBackButtonClick(); });
  if (v->confirmButton) v->confirmButton->onClick().AddListener([this] { OnConfirmButtonClick(); });
}

void ProfilePhotoDialog::OnPhotoSelect(int id) {
  PlaySound("click");
  if (id < 0 || id >= static_cast<int>(Photos.size()) || !Photos[id]) return;
  // The old mark goes off before the new one goes on, so clicking the selected cell again leaves
  // it marked.
  if (currentSelect) {
    if (engine::GameObject* mark = Child(currentSelect.Get(), SELECTED_INDEX)) mark->SetActive(false);
  }
  currentSelect = Photos[id];
  if (engine::GameObject* mark = Child(currentSelect.Get(), SELECTED_INDEX)) mark->SetActive(true);
}

void ProfilePhotoDialog::OnConfirmButtonClick() {
  PlaySound("click");
  // With nothing selected, confirm just closes the dialog.
  if (currentSelect) {
    UserData& data = GameRuntime::Instance()->GetUserData();
    const bool social = GameRuntime::Instance()->GetAccount().mLoginType() == Account::facebook;
    const bool socialCell = currentSelect->name() == FACEBOOK_CELL;
    // Other logins have no such cell, so their flag is left alone.
    if (social) data.SetUseFbAvatar(socialCell);
    // With a Facebook login, the account's picture sets only the flag and keeps the stored avatar
    // id, while cell "12" clears the flag and stores 12.
    if (!social || !socialCell) {
      const std::string& name = currentSelect->name();
      int id = 0;
      // Reports failure without throwing; a name that does not start with a number leaves the
      // stored avatar unchanged.
      if (std::from_chars(name.data(), name.data() + name.size(), id).ec == std::errc()) {
        data.SetAvatarId(id);
        data.SetIsDefaultAvater(false);
      } else {
        engine::Log::Warning("profile", "avatar cell \"" + name + "\" has no avatar id; the choice is not stored");
      }
    }
    // Sent after the choice is stored, so listeners read the new photo.
    EventManager::Instance()->Send(UIEvents::UpdateProfilePhoto::Create());
    EventManager::Instance()->Send(UIEvents::UpdateRedPoint::Create());
  }
  PlayExitAnim();
}

void ProfilePhotoDialog::OnBackButtonClick() {
  PlaySound("click");
  PlayExitAnim();
}

void ProfilePhotoDialog::PlayExitAnim() {
  // The last argument matches the one InitTopBar pushed with.
  CommonTopLayer::PopState(DialogName(), false);
  UIManager::Instance()->PopDialog(this);
}
