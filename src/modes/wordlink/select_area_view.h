#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/component_base.h"
#include "core/game_utils.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_polyline.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"

class BaseLetterSelectView;

// What the letter wheel tells its screen about a drag. The wheel asks IsSelectAreaTouchEnabled only
// when a drag would start.
class ISelectAreaController {
 public:
  virtual ~ISelectAreaController() = default;
  virtual bool IsSelectAreaTouchEnabled() = 0;
  virtual void OnLinkStart() = 0;
  virtual void OnSelectLetter(BaseLetterSelectView* letter) = 0;
  virtual void OnDeselectLetter(BaseLetterSelectView* letter) = 0;
  virtual void OnLinkEnd(const std::string& word) = 0;
};

// One letter on the wheel. The mode skins show the letter and return themselves to their pool.
class BaseLetterSelectView : public ComponentBase {
 public:
  enum class State { Linked = 0, Unlinked = 1 };
  static constexpr float LINKED_SCALE = 1.08f;
  static constexpr float SELECT_DURATION = 0.15f;

  virtual void SetState(State value, bool immediately);
  virtual void SetThemeColor(engine::Color themeColor);
  virtual void SetLetter(char16_t value) { letter = value; }
  virtual char16_t GetLetter() const { return letter; }
  virtual void DoEnterAnim() {}
  virtual void DoExitAnim() {}
  virtual void DoRightAnim() {}
  // Stops the move and rotate animations.
  virtual void ClearAllTween();
  virtual void Recycle() {}

  State GetState() const { return state; }
  void SetRawScale(float value);
  float RawScale() const { return rawScale; }
  // Scales animRoot to 1.08 (linked) or 1 and plays the clip ending in "_select" or "_unselect".
  void DoSelectAnim(bool linked, bool immediately);
  // Through the wheel's centre to the new slot, turning twice on the way; an inactive view jumps.
  void BeShuffledTo(engine::Vector3 position);

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> animRoot;
  engine::Ref<engine::Image> bgImage;

 protected:
  State state = State::Unlinked;
  char16_t letter = 0;
  float rawScale = 1.0f;
  engine::Tween moveTween;
  engine::Tween scaleTween;
  engine::Tween rotateTween;
};

// The circular letter wheel: lays the letters out on a ring, hit-tests the finger by sector, keeps the
// chain of linked letters (dragging back onto the letter before the last undoes the last), draws the
// line through them to the finger and reports every step to its controller.
//
// The wheel's object is the raycast target; `content` sits at its origin, so hit points taken in the
// wheel's space and slot positions under `content` agree.
class SelectAreaView : public ComponentBase,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IDragHandler {
 public:
  static constexpr float MAX_RADIUS = 220.0f;
  static constexpr float LETTER_RADIUS = 57.0f;
  static constexpr float LETTER_TO_BORDER = 10.0f;
  static constexpr float SHUFFLE_SECONDS = 0.5f;
  static constexpr const char* SHUFFLE_SOUND = "e_game_shuffle";

  // The letter views' scale for a count of letters.
  static float LetterScaleFor(int count);

  template <class T>
  void Init(const std::string& lettersValue, ReusableGameObjectType type, engine::Color themeColorValue,
            ISelectAreaController* controllerValue) {
    const std::u16string units = Prepare(lettersValue, type, themeColorValue, controllerValue);
    for (std::size_t i = 0; i < units.size(); ++i) {
      T* view = CreateLetter<T>(content.Get(), type);
      if (!view) continue;
      SetUpLetter(view, units[i], selectAreaLetterPositions[i]);
    }
    FinishInit();
  }

  void PlayEnterAnim();
  void PlayExitAnim();
  void Shuffle(std::function<void()> onCompleted);
  void ClearSelected();
  void Clear();

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  engine::Vector2 GetCurrentHitPosition(const engine::PointerEventData& eventData) const;
  BaseLetterSelectView* GetCurrentHitLetterView(const engine::PointerEventData& eventData) const;
  // The letter view of the first slot whose direction lies within half a fan of `point`; none
  // outside the ring.
  BaseLetterSelectView* HitLetterAt(engine::Vector2 point) const;
  bool IsSecondToLastSelected(const BaseLetterSelectView* view) const;
  bool IsLastSelected(const BaseLetterSelectView* view) const;
  bool IsTouchEnabled() const;
  static std::vector<engine::Vector2> CalcCtrlPoints(const std::vector<engine::Vector2>& points);

  template <class T>
  static T* CreateLetter(engine::RectTransform* parent, ReusableGameObjectType type) {
    engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(type, 0);
    if (!go) return nullptr;
    go->transform()->SetParent(parent, false);
    return go->GetComponent<T>();
  }

  // ---- read by the screens and tests ----
  const std::string& Letters() const { return letters; }
  int LettersCount() const { return lettersCount; }
  float FanAngle() const { return fanAngle; }
  float LetterScale() const { return letterScale; }
  float LetterRealRadius() const { return letterRealRadius; }
  float LetterToCenterDistance() const { return letterToCenterDistance; }
  float MinTouchRadius() const { return minTouchRadius; }
  float MaxTouchRadius() const { return maxTouchRadius; }
  bool IsSelecting() const { return isSelecting; }
  // Letter view i shows letter i of Letters(); entries of views already gone read as null.
  std::vector<BaseLetterSelectView*> LetterViews() const;
  const std::vector<engine::Vector2>& LetterPositions() const { return selectAreaLetterPositions; }
  std::vector<BaseLetterSelectView*> LinkedLetterViews() const;
  const std::vector<engine::Vector2>& LinePoints() const { return linePoints; }

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::UIPolyline> linkLine;
  engine::Ref<engine::RectTransform> touchPointTrans;

 private:
  std::u16string Prepare(const std::string& lettersValue, ReusableGameObjectType type, engine::Color themeColorValue,
                         ISelectAreaController* controllerValue);
  void SetUpLetter(BaseLetterSelectView* view, char16_t ch, engine::Vector2 slot);
  void FinishInit();
  void PushSelected(BaseLetterSelectView* view);
  void PopSelected();
  void PushTouchPoint(engine::Vector2 point);
  void PopTouchPoint();
  void UpdateLine(const std::vector<engine::Vector2>& points);
  void ShowTail();
  void HideTail();
  void SetTailPosition(engine::Vector2 point);

  float maxTouchRadius = MAX_RADIUS;
  float minTouchRadius = 0.0f;
  std::string letters;
  float letterToCenterDistance = 0.0f;
  float letterScale = 1.0f;
  float letterRealRadius = LETTER_RADIUS;
  int lettersCount = 0;
  float fanAngle = 360.0f;
  // Pooled objects under `content` until Clear hands them back.
  std::vector<engine::Ref<BaseLetterSelectView>> selectAreaLetterViews;
  std::vector<engine::Vector2> selectAreaLetterPositions;
  std::vector<engine::Ref<BaseLetterSelectView>> linkedLetterViews;
  std::vector<engine::Vector2> linePoints;
  bool isSelecting = false;
  int currentPointerId = -1;
  ISelectAreaController* controller = nullptr;
  ReusableGameObjectType letterReusableType = ReusableGameObjectType::None;
  engine::Color themeColor;
  engine::TaskHandle shuffleDone;
};
