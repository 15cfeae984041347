#pragma once

#include <functional>

#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"

// The base of the pooled hint flyers of every puzzle screen: flies on a curved path from a button to
// a board position while it grows or shrinks, plays its cast clip on arrival and goes back to its
// pool. Every screen calls it in this order: Create (at the button), Reset, FlyTo, on arrival its
// own effect, PlayAnim, and in that callback the subclass's Recycle.
//
// Lifetime: the flight and the cast wait belong to the flyer's object; Recycle stops both, so a
// flyer returned mid-flight never calls its completion.
class BaseFlyableView : public ComponentBase {
 public:
  using Action = std::function<void()>;

  // A pooled flyer of that kind (sub-type 0) under `parent` at `worldPosition`, scale 1, no rotation;
  // none when the pool has no such kind or the copy carries no T.
  template <class T>
  static T* Create(ReusableGameObjectType type, engine::RectTransform* parent, engine::Vector3 worldPosition) {
    engine::GameObject* go = Fetch(type, parent, worldPosition);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // Plays the clip ending in "_reset": the flyer's start look.
  virtual void Reset();
  // Jumps to `from`, then moves x (InSine) and y (OutSine) apart, so the path leaves mostly
  // vertically and arrives mostly horizontally, while scaling fromScale -> toScale; starts after
  // `delay`. A flight in progress is dropped without its completion.
  void FlyTo(float fromScale, float toScale, engine::Vector3 fromWorldPosition, engine::Vector3 toWorldPosition,
             float duration, float delay, Action onCompleted);
  // Plays the clip ending in "_cast" and calls back when its length has passed (next frame without
  // one).
  void PlayAnim(Action onComplete);
  // Stops the tasks, rewinds the clips to their first frame, stops the flight and returns the object
  // to the pool of that kind.
  void Recycle(ReusableGameObjectType type);

  bool IsFlying() const { return flyTween.IsActive(); }

  engine::Tween flyTween;

 private:
  static engine::GameObject* Fetch(ReusableGameObjectType type, engine::RectTransform* parent,
                                   engine::Vector3 worldPosition);
  void StopFlight();

  engine::TaskHandle castWait_;
};
