/*
 * Declares the pooled views of the Cross and Connect boards: target squares and slots, hint
 * markers, and the letters that are picked or fly. Public Refs are filled by the template builder,
 * then a letter is set, the Be and Do methods change the look, and Recycle returns the object
 * under its own pool kind. A Cross square records its state in a field, while a Connect slot
 * answers from which of its parts are active. The hint and letter classes mainly add a pool kind,
 * and some a text or star anchors, to shared bases.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/base_letter_fly_view.h"
#include "modes/wordlink/rules/connect_puzzle_model.h"
#include "modes/wordlink/rules/cross_puzzle_model.h"
#include "modes/wordlink/select_area_view.h"
#include "screens/base/base_flyable_view.h"

namespace engine {
// The Ref members need only the name here; the full type is included where the effects are
// switched.
class ParticleSystem;
}

namespace wordlink {
// The letter as shown on the boards: ASCII a-z upper-cased, anything else as it comes.
std::string ShownLetter(char16_t letter);
}  // namespace wordlink

// One square of the Cross grid (pool kind CrossTargetLetterView): empty, revealed by a hint, or
// spelled, with its coin, last-answer border and effects.
class CrossLetterTargetView : public ComponentBase {
 public:
  // Set by the Be methods and put back to Empty by Recycle. Reset does not change it.
  enum class SpellState { Empty = 0, Spelled = 1, Hint = 2 };
  // The template builder names the coin's clip with this same constant, so player and clip cannot
  // drift apart.
  static constexpr const char* COIN_CLIP = "Ani-Cross-coin";

  void Reset();
  void SetThemeColor(engine::Color themeColor, int squareColorIndex);
  void SetLetterModel(CrossPuzzleModel::LetterModelPtr value);
  void SetLetter(char16_t value);

  void BeEmpty();
  void BeHinted(bool withAnim);
  void BeSpelled(bool withAnim);

  void BeLast();
  void DoDuplicateSpelledAnim(bool vertical);
  void PlayHint2Partical();
  void StopHint2Partical();
  void PlayRightPartical();
  void PlayCoinAnim(float delay);
  void ShowCoin();
  void HideCoin();
  void DoHintAnim();
  void DoRightAnim();
  void DoDisappearAnim(float delay);
  void DoWrongAnim() {}
  void DoExtraAnim() {}
  void DoAppearAnim(float) {}

  void ResetPos();
  void ResetAnimState();
  void ClearAllTween();
  void Recycle();

  // Reports the last state set, not what is visible; no part of the view is looked at.
  SpellState GetSpellState() const { return spellState; }
  char16_t Letter() const { return letter; }
  const CrossPuzzleModel::LetterModelPtr& Model() const { return model; }

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> root;
  // Also the parent of the hint text, so switching it off hides a shown hint as well.
  engine::Ref<engine::GameObject> emptyRoot;
  engine::Ref<engine::GameObject> filledRoot;
  // Fades the filled part alone, during the spelled animation.
  engine::Ref<engine::CanvasGroup> filledGroup;
  // Fades the whole square, for the exit.
  engine::Ref<engine::CanvasGroup> cellGroup;
  engine::Ref<engine::Image> emptyBgImg;
  engine::Ref<engine::Image> filledBgImg;
  engine::Ref<engine::Text> hintText;
  engine::Ref<engine::Text> letterText;
  engine::Ref<engine::Image> coinImg;
  engine::Ref<engine::Image> hintBorderImg;
  // Started by BeLast and looping; Recycle is what hides it.
  engine::Ref<engine::ParticleSystem> hintPs;
  engine::Ref<engine::ParticleSystem> hint2SelectPartical;
  engine::Ref<engine::ParticleSystem> onRightParticle;
  engine::Ref<engine::Transform> extraRoot;

 private:
  // The letter as given, not upper-cased; a space while none is set.
  char16_t letter = u' ';
  SpellState spellState = SpellState::Empty;
  engine::Tween hintTween;
  // Holds the fill-in and also the duplicate shake, although the shake moves root. Starting one
  // ends the other.
  engine::Tween filledTween;
  // Holds the pulse of BeLast or the exit of DoDisappearAnim.
  engine::Tween rootTween;
  // May be null. Recycle lets it go, so a square waiting in the pool does not hold on to a
  // puzzle's letter.
  CrossPuzzleModel::LetterModelPtr model;
};

// One slot of a Connect answer row (pool kind ConnectLetterTargetView): spelled while its block
// shows, revealed while its hint letter shows.
class ConnectLetterTargetView : public ComponentBase {
 public:
  // The slot comes back with block and hint hidden and its colours set, but its texts are still
  // those of the last use until SetLetterModel is called. The result can be null.
  static ConnectLetterTargetView* Create(engine::RectTransform* parent, engine::Vector3 localPos,
                                         engine::Color themeColor, int squareColorIndex);

  void SetLetterModel(ConnectPuzzleModel::LetterModelPtr value);
  const ConnectPuzzleModel::LetterModelPtr& GetLetterModel() const { return letterModel; }

  void BeEmpty();
  void BeHinted(bool withAnim);
  void BeSpelled(bool withAnim, bool fromHint);

  void BeLast();
  void DoDuplicateSpelledAnim();
  void PlayHint2Partical();
  void StopHint2Partical();
  void DoRightAnim(bool fromHint);
  void DoHintAnim();
  // A slot has no coin part, so there is nothing to hide.
  void HideCoin() {}

  void ResetAnimState();
  void Recycle();

  // The block's own active flag is the only record of the spelled state, so hiding the block by
  // other means changes the answer. An unwired block counts as not spelled.
  bool IsSpelledShown() const { return letterBlock && letterBlock->gameObject()->activeSelf(); }
  // Stays true after BeSpelled and BeEmpty, as neither hides the hint letter. To tell a hinted
  // slot from a spelled one, ask IsSpelledShown first.
  bool IsHintShown() const { return hintLetterValue && hintLetterValue->gameObject()->activeSelf(); }

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> root;
  engine::Ref<engine::Image> letterTray;
  engine::Ref<engine::Text> hintLetterValue;
  // Its alpha fades the hint letter in. A shown letter with alpha 0 is still reported by
  // IsHintShown.
  engine::Ref<engine::CanvasGroup> hintGroup;
  engine::Ref<engine::Image> letterBlock;
  engine::Ref<engine::Text> letterValue;
  engine::Ref<engine::ParticleSystem> hint2SelectPartical;

 private:
  ConnectPuzzleModel::LetterModelPtr letterModel;
  // Shared by pulse and shake, so only one of them runs at a time.
  engine::Tween rootTween;
  // Scales the block only, which lets it run beside the right clip on Root.
  engine::Tween blockTween;
  engine::Tween hintTween;
};

// ---- hint markers ----

// The Hint1 and Hint3 markers: the shared flyer under the view's own pool kind.
template <class Self, ReusableGameObjectType Kind>
class WordLinkFlyableHintView : public BaseFlyableView {
 public:
  static constexpr ReusableGameObjectType KIND = Kind;
  // Kind is fixed by the class, so Create and Recycle use the same pool, and Self makes the result
  // the concrete view without a cast at the call site.
  static Self* Create(engine::RectTransform* parent, engine::Vector3 worldPosition) {
    return BaseFlyableView::Create<Self>(Kind, parent, worldPosition);
  }
  // This name hides the base overload that takes a kind, so a caller holding the concrete view
  // cannot pass a different one.
  void Recycle() { BaseFlyableView::Recycle(Kind); }
};

// Each pair of mode and hint gets a type of its own, because the type carries the pool kind.
class CrossHint1View : public WordLinkFlyableHintView<CrossHint1View, ReusableGameObjectType::CrossHint1View> {};
class ConnectHint1View : public WordLinkFlyableHintView<ConnectHint1View, ReusableGameObjectType::ConnectHint1View> {};

class CrossHint3View : public WordLinkFlyableHintView<CrossHint3View, ReusableGameObjectType::CrossHint3View> {
 public:
  // Where the five stars start.
  std::array<engine::Ref<engine::RectTransform>, 5> starRoots;
};
class ConnectHint3View : public WordLinkFlyableHintView<ConnectHint3View, ReusableGameObjectType::ConnectHint3View> {
 public:
  // The template sets them on a circle around the icon, index 0 at the top and then clockwise.
  std::array<engine::Ref<engine::RectTransform>, 5> starRoots;
};

// The Hint2 marker: a cast clip at the chosen cell.
class WordLinkHint2View : public ComponentBase {
 public:
  // Both modes use this one clip name, and the template reads it through the view type.
  static constexpr const char* CAST_CLIP = "anim_cross_hint2_cast";
  void PlayAnim(std::function<void()> onComplete);

 protected:
  // Protected, so that outside callers go through Create and Recycle of the concrete markers,
  // which pass matching kinds.
  void RecycleAs(ReusableGameObjectType kind);
  static engine::GameObject* FetchAt(ReusableGameObjectType kind, engine::RectTransform* parent,
                                     engine::Vector3 worldPosition, float scale);

 private:
  // Handle of the wait behind PlayAnim's callback; RecycleAs clears it.
  engine::TaskHandle castWait;
};

// Adds only the pool kind; cast and clean-up are shared with the Connect marker.
class CrossHint2View : public WordLinkHint2View {
 public:
  static CrossHint2View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale);
  void Recycle() { RecycleAs(ReusableGameObjectType::CrossHint2View); }
};
class ConnectHint2View : public WordLinkHint2View {
 public:
  static ConnectHint2View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale);
  void Recycle() { RecycleAs(ReusableGameObjectType::ConnectHint2View); }
};

// ---- letter skins ----

class CrossLetterFlyView : public BaseLetterFlyView {
 public:
  // Asks the base for this type under this pool kind. Recycle has to name the same kind.
  static CrossLetterFlyView* Create(engine::RectTransform* parent) {
    return BaseLetterFlyView::Create<CrossLetterFlyView>(ReusableGameObjectType::CrossLetterFlyView, parent);
  }
  void SetLetter(char16_t value) override;
  void Recycle() override;
  engine::Ref<engine::Text> letterText;
};

class ConnectLetterFlyView : public BaseLetterFlyView {
 public:
  static ConnectLetterFlyView* Create(engine::RectTransform* parent) {
    return BaseLetterFlyView::Create<ConnectLetterFlyView>(ReusableGameObjectType::ConnectLetterFlyView, parent);
  }
  void SetLetter(char16_t value) override;
  void Recycle() override;
  engine::Ref<engine::Text> letterText;
};

// The template also wires animRoot and bgImage, which come from the base; only the text is added
// here.
class CrossLetterSelectView : public BaseLetterSelectView {
 public:
  void SetLetter(char16_t value) override;
  void Recycle() override;
  engine::Ref<engine::Text> letterText;
};

class ConnectLetterSelectView : public BaseLetterSelectView {
 public:
  void SetLetter(char16_t value) override;
  void Recycle() override;
  engine::Ref<engine::Text> letterText;
};
