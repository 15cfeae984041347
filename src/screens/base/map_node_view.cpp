/*
 * Draws one map node as either a section star or a level button, and passes its taps to a
 * listener. Init sets the whole look and can be called again to reuse the node; Unlock and
 * BeSelect then change single parts of it. A separate grow slot can carry an attached object from
 * this node to another position, and Init empties that slot and puts it back at the origin.
 */
#include "screens/base/map_node_view.h"

#include <string>

#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/base/stack_screen_services.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void MapNodeView::Init(const MapItemData& data, bool unlock, bool future, bool isSelected,
                       IMapNodeListener* nodeListener) {
  itemData = data;
  isUnlock = unlock;
  isFuture = future;
  listener = nodeListener;
  if (itemData.type == MapItemData::SECTION) {
    Show(sectionGo, true);
    Show(levelGo, false);
    if (sectionText) sectionText->SetText(std::to_string(itemData.id));
    Show(starOffGo, !isUnlock);
    if (starOnImage) {
      starOnImage->gameObject()->SetActive(isUnlock);
      if (isUnlock) {
        starOnImage->SetSprite(StackScreenServices::StarSprite(itemData.id));
        starOnImage->SetNativeSize();
      }
    }
    if (button) button->SetInteractable(isUnlock);
  } else {
    Show(sectionGo, false);
    Show(levelGo, true);
    // Future wins over unlock: such a node looks off and ignores taps even when unlock is true.
    if (isFuture) {
      SetState(false);
      SetLevelText("Coming Soon");
      if (button) button->SetInteractable(false);
    } else {
      SetState(isUnlock);
      SetLevelText(std::to_string(itemData.id));
      if (button) button->SetInteractable(isUnlock);
    }
  }
  Show(selectedGo, isSelected);
  if (button) {
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this] {
      if (listener) listener->OnSelect(this);
    });
  }
  if (engine::RectTransform* grow = growSlotTrans.Get()) {
    // Whatever AttachToGrowSlot put here is destroyed, so an object that must survive has to be
    // moved out before Init. Counting down keeps the remaining indexes valid if a child leaves the
    // list at once.
    for (int i = grow->childCount() - 1; i >= 0; --i) engine::Destroy(grow->GetChild(i)->gameObject());
    grow->SetLocalPosition({0, 0, 0});
  }
  if (slotTrans) slotTrans->SetLocalPosition({0, 0, 0});
}

void MapNodeView::SetState(bool on) {
  Show(onGo, on);
  Show(offGo, !on);
}

void MapNodeView::Unlock() {
  isUnlock = true;
  if (button) button->SetInteractable(true);
  SetState(true);
}

// Both faces get the text, so a later SetState can swap them without writing it again.
void MapNodeView::SetLevelText(const std::string& content) {
  if (onLevelText) onLevelText->SetText(content);
  if (offLevelText) offLevelText->SetText(content);
}

void MapNodeView::BeSelect() { Show(selectedGo, true); }

// A second call drops the first move along with its callback. Without a grow slot nothing starts
// and onComplete is not run.
void MapNodeView::PlayGrowAnim(engine::Vector3 worldPosition, std::function<void()> onComplete) {
  growTween.Kill(false);
  if (!growSlotTrans) return;
  growTween = engine::Tweens::Move(growSlotTrans.Get(), worldPosition, 1.0f)
                  .SetDelay(0.5f)
                  .SetEase(engine::Ease::InOutSine)
                  .OnComplete(std::move(onComplete));
}

void MapNodeView::AttachToGrowSlot(engine::Transform* root, bool initGrowSlot) {
  if (!growSlotTrans || !root) return;
  // Resetting makes the object start at the node; passing false keeps the slot where the last move
  // left it.
  if (initGrowSlot) growSlotTrans->SetLocalPosition({0, 0, 0});
  root->SetParent(growSlotTrans.Get(), false);
}

engine::Vector3 MapNodeView::GetSlotWorldPosition() const {
  return slotTrans ? slotTrans->position() : engine::Vector3{};
}

void MapNodeView::OnDestroy() {
  growTween.Kill(false);
  ComponentBase::OnDestroy();
}
