#pragma once

#include <string>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"
#include "modes/spell/rules/spell_puzzle_model.h"

namespace engine {
class Animation;
class CanvasGroup;
class GameObject;
class Image;
class ParticleSystem;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

// The letter views of the Spell board: the slot of a target position and the tile of the rack, over
// a common base. They hold no rules: the board tells them what to show. Both are pooled (kinds
// SpellTargetLetterView and SpellSelectLetterView) and Recycle puts back everything they change.
//
// Lifetime: tweens and delayed calls belong to the view's own object and are stopped by Recycle, so
// nothing of a returned view runs on for its next user.
class SpellLetterView : public ComponentBase {
 public:
  enum class TouchState { Released = 0, Pressed = 1 };

  const SpellLetterModelPtr& GetLetter() const { return letter; }
  // Stores the letter (none clears it) and shows it.
  void SetLetter(SpellLetterModelPtr value);
  TouchState GetTouchState() const { return touchState; }

  // ---- overridables, in their slot order ----
  virtual void SyncView() {}
  virtual void SetTouchState(TouchState state) { touchState = state; }
  // Activates the view and fades its group in over 0.25 s.
  virtual void Show();
  virtual void Hide();
  virtual void DoAutoHintAnim() { ClearAllTween(); }
  virtual void ClearAutoHintAnim() {}
  virtual void ClearAllTween() {}
  virtual void StopAllAnimations();

  // Rewinds the clip player and plays the named clip, stopping the others.
  void PlayAnimation(const std::string& name);
  static void KillTween(engine::Tween& tween);
  static constexpr const char* OPEN_ANIM = "anim_KV_open";

  // The letter in upper case (ASCII only), empty for none.
  static std::string UpperText(const SpellLetterModelPtr& letter);

  // ---- view, wired by the template ----
  engine::Ref<engine::Animation> clips;
  engine::Ref<engine::CanvasGroup> group;

 protected:
  // Shows the open clip's first frame at once and plays the clip after `delay`.
  void AppearAfter(float delay);

  TouchState touchState = TouchState::Released;
  SpellLetterModelPtr letter;
  engine::Tween showTween;
};

// The slot of one target position: empty, spelled or fixed, with a hint letter that shows whenever
// it is empty, a typing cursor and its colour flashes for right, extra and wrong words.
class SpellLetterTargetView : public SpellLetterView {
 public:
  enum class SpellState { Empty = 0, Spelled = 1, Fixed = 2 };

  static constexpr engine::Color ExtraColor{229.0f / 255.0f, 168.0f / 255.0f, 22.0f / 255.0f, 1.0f};
  static constexpr engine::Color RightColor{38.0f / 255.0f, 193.0f / 255.0f, 38.0f / 255.0f, 1.0f};
  static constexpr engine::Color WrongColor{239.0f / 255.0f, 52.0f / 255.0f, 70.0f / 255.0f, 1.0f};
  static constexpr const char* CLOSE_ANIM = "anim_KV_close";
  static constexpr const char* WIN_ANIM = "anim_KV_win";
  static constexpr float SPELL_ANIM_TIME = 0.4f;
  static constexpr float COLOR_TIME = 0.15f;

  // A pooled slot under `parent` at `localPosition`, scale 1, no rotation; none without the kind.
  static SpellLetterTargetView* Create(engine::RectTransform* parent, engine::Vector3 localPosition);

  void SetThemeColor(engine::Color color, int squareColorIndex);
  void Reset();
  void ResetAnimState();
  void SyncView() override;
  void SetHintLetter(SpellLetterModelPtr letter);
  const SpellLetterModelPtr& GetHintLetter() const { return hintLetter; }
  void BeHinted(bool withAnim);
  void WaitSpell();
  bool IsWaitingSpell() const { return isWaitingSpell; }
  void BeSpelled(bool withAnim);
  void DoSpellAnim();
  void BeFixed();
  void BeEmpty();
  void SetCursor(bool show);
  void ResumeNormalColor();
  void ColorTo(engine::Color color);
  void DoWrongAnim();
  void DoExtraAnim();
  void DoRightAnim();
  void DoWinAnim(float delay);
  void DoAppearAnim(float delay);
  void DoDisappearAnim(float delay, bool withSound);
  void ResetPos();
  void PlayRightPartical();
  void PlayHint2Partical();
  void StopHint2Partical();
  SpellState GetSpellState() const { return spellState; }
  void StopAllAnimations() override;
  void ClearAllTween() override;
  void Recycle();

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> root;
  engine::Ref<engine::GameObject> emptyRoot;
  engine::Ref<engine::GameObject> filledRoot;
  engine::Ref<engine::CanvasGroup> filledGroup;
  engine::Ref<engine::Image> emptyBg;
  engine::Ref<engine::Image> letterBg;
  engine::Ref<engine::Text> hintText;
  engine::Ref<engine::Text> letterText;
  engine::Ref<engine::GameObject> cursor;
  engine::Ref<engine::GameObject> onRightParticle;
  engine::Ref<engine::GameObject> hint2SelectPartical;
  engine::Ref<engine::Transform> extraRoot;

 private:
  SpellLetterModelPtr hintLetter;
  SpellState spellState = SpellState::Empty;
  bool isWaitingSpell = false;
  engine::Tween letterTween;
  engine::Tween transTween;
  engine::Tween colorTween;
  engine::Color themeColor = engine::Color::White();
  engine::TaskHandle pending_;
};

// A tile of the rack: free, typed (hidden) or leaving play after its bomb. Pressed it grows and
// comes to the front.
class SpellLetterSelectView : public SpellLetterView {
 public:
  static constexpr const char* CLOSE_ANIM = "anim_KV_close";
  static constexpr const char* DROP_ANIM = "anim_KV_drop";
  static constexpr float PRESSED_SCALE = 1.1f;
  static constexpr float EXCLUDE_HIDE_DELAY = 1.5f;

  // A pooled tile under `parent` at `localPosition`, scale 1, no rotation; none without the kind.
  static SpellLetterSelectView* Create(engine::RectTransform* parent, engine::Vector3 localPosition);

  void SyncView() override;
  void SetTouchState(TouchState state) override;
  bool CanSelect() const { return !isAlreadySelected && !waitRecycle; }
  void WaitRecycle() { waitRecycle = true; }
  bool IsWaitRecycle() const { return waitRecycle; }
  void BeExcluded(bool immediately);
  void ResetAnimState();
  void WaitSpell() { isAlreadySelected = true; }
  void BeSpelled();
  void BeReleased();
  void DoAppearAnim(float delay);
  void DoDisappearAnim(float delay);
  // Gathers at the area's centre, then spreads to `position`, spinning twice; a hidden tile jumps.
  void BeShuffledTo(engine::Vector3 position);
  void ClearAllTween() override;
  void Recycle();
  // Whether the tile shows on the rack.
  bool IsShown() const;

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> root;
  engine::Ref<engine::CanvasGroup> rootGroup;
  engine::Ref<engine::Text> letterText;
  engine::Ref<engine::GameObject> bombEffect;
  // The tile's face: it takes the pointer.
  engine::Ref<engine::Image> face;

 private:
  bool isAlreadySelected = false;
  bool waitRecycle = false;
  engine::Tween moveTween;
  engine::Tween rotateTween;
  engine::TaskHandle pending_;
};
