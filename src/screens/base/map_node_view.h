#pragma once

#include <functional>

#include "core/component_base.h"
#include "data/map_data.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class MapNodeView;

class IMapNodeListener {
 public:
  virtual ~IMapNodeListener() = default;
  virtual void OnSelect(MapNodeView* item) = 0;
};

// A node of a node-style map (a level, a section star or the "Coming Soon" end). Templates may carry
// it; the chapter list does not use it.
//
// Lifetime: the listener outlives the node (it owns the map the node is on); the grow animation is
// bound to the node and stopped with it.
class MapNodeView : public ComponentBase {
 public:
  void Init(const MapItemData& data, bool unlock, bool future, bool isSelected, IMapNodeListener* nodeListener);
  void SetState(bool on);
  void Unlock();
  void SetLevelText(const std::string& content);
  void BeSelect();
  // After 0.5 s moves the grow slot to worldPosition over 1 s (InOutSine), then calls onComplete.
  void PlayGrowAnim(engine::Vector3 worldPosition, std::function<void()> onComplete);
  void AttachToGrowSlot(engine::Transform* root, bool initGrowSlot);
  engine::Vector3 GetSlotWorldPosition() const;
  const MapItemData& GetItemData() const { return itemData; }

  engine::Ref<engine::RectTransform> slotTrans;
  engine::Ref<engine::RectTransform> growSlotTrans;
  engine::Ref<engine::GameObject> levelGo;
  engine::Ref<engine::GameObject> sectionGo;
  engine::Ref<engine::GameObject> onGo;
  engine::Ref<engine::GameObject> offGo;
  engine::Ref<engine::Text> onLevelText;
  engine::Ref<engine::Text> offLevelText;
  engine::Ref<engine::GameObject> selectedGo;
  engine::Ref<engine::GameObject> starOffGo;
  engine::Ref<engine::Image> starOnImage;
  engine::Ref<engine::Text> sectionText;
  engine::Ref<engine::Button> button;

 protected:
  void OnDestroy() override;

 private:
  MapItemData itemData;
  bool isFuture = false;
  bool isUnlock = false;
  IMapNodeListener* listener = nullptr;
  engine::Tween growTween;
};

// Screen components the map templates may carry, with fields only.
class MapChapterView : public ComponentBase {
 public:
  engine::Ref<engine::Image> bg;
  engine::Ref<engine::Transform> sectionRoot;
  engine::Ref<engine::GameObject> maskGo;
  engine::Ref<engine::Transform> levelRoot;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> levelRangeText;
  engine::Ref<engine::Transform> arcImageTrans;
  engine::Ref<engine::GameObject> passGo;
};

class MapSectionView : public ComponentBase {
 public:
  engine::Ref<engine::GameObject> unlockState;
  engine::Ref<engine::GameObject> lockedState;
  engine::Ref<engine::Image> thumbImage;
  engine::Ref<engine::Text> cityText;
  engine::Ref<engine::Text> landscapeText;
  engine::Ref<engine::GameObject> selectFlag;
};
