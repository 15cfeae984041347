/*
 * Drives how tiles and slots look: letter text, colours, clips, tweens and their way to and from
 * the pool. A view is fetched by Create, given its model by SetLetter, which redraws through
 * SyncView, then moved between looks by the Be... and Do... methods. Clips and tweens write the
 * same scale, position and alpha, so methods generally stop the old motion and restore the rest
 * pose before starting a new one. Delayed calls and tween callbacks hold a Ref and check it, since
 * the view may be gone by then. Recycle clears models, delays and poses so that nothing carries
 * over to the next use.
 */
#include "modes/spell/spell_letter_views.h"

#include <utility>

#include "core/game_utils.h"
#include "data/letter_block.h"
#include "data/project_config.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "runtime/reusable_game_object_manager.h"

namespace {

// Null when the pool, the object or the component is absent. Every local transform value is
// written after the parent is set, so nothing from the previous use shows.
template <class T>
T* FetchView(ReusableGameObjectType kind, engine::RectTransform* parent, engine::Vector3 localPosition) {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  engine::GameObject* go = pool ? pool->Fetch(kind, 0) : nullptr;
  if (!go) return nullptr;
  T* view = go->GetComponent<T>();
  if (!view) return nullptr;
  engine::Transform* t = go->transform();
  t->SetParent(parent, false);
  t->SetLocalPosition(localPosition);
  t->SetLocalScale(engine::Vector3::One());
  t->SetLocalRotationZ(0.0f);
  return view;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

// A particle's object switched off and on, which restarts it.
void Restart(const engine::Ref<engine::GameObject>& go) {
  if (!go) return;
  go->SetActive(false);
  go->SetActive(true);
}

// Rotation and alpha are not touched; callers that need them reset do so themselves.
void Neutral(engine::Transform* t) {
  if (!t) return;
  t->SetLocalScale(engine::Vector3::One());
  t->SetLocalPosition({0, 0, 0});
}

}  // namespace

// ---- SpellLetterView ------------------------------------------------------------------------------

void SpellLetterView::SetLetter(SpellLetterModelPtr value) {
  letter = std::move(value);
  SyncView();
}

void SpellLetterView::Show() {
  gameObject()->SetActive(true);
  if (engine::CanvasGroup* g = group.Get()) {
    // An unfinished earlier fade would drive the same alpha as the new one, so it goes first.
    KillTween(showTween);
    g->SetAlpha(0.0f);
    showTween = engine::Tweens::Fade(g, 1.0f, 0.25f);
  }
}

void SpellLetterView::Hide() { gameObject()->SetActive(false); }

void SpellLetterView::StopAllAnimations() {
  if (clips) clips->Stop();
}

void SpellLetterView::PlayAnimation(const std::string& name) {
  if (!clips) return;
  // Without the rewind, a clip that was stopped midway could resume from there.
  clips->Rewind(name);
  clips->Play(name);
}

void SpellLetterView::KillTween(engine::Tween& tween) { GameUtils::SafeKillTween(tween, false); }

std::string SpellLetterView::UpperText(const SpellLetterModelPtr& letter) {
  if (!letter) return {};
  char16_t ch = letter->Char();
  // Only a to z are mapped, by their offset: 'e' is 4 after 'a' and becomes 'E'. Other characters
  // pass unchanged, and the model keeps its own case.
  if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  std::string text;
  AppendLetterUnit(text, ch);
  return text;
}

void SpellLetterView::AppearAfter(float delay) {
  if (engine::Animation* player = clips.Get()) {
    // The view holds the clip's first frame until its turn comes.
    player->Rewind(OPEN_ANIM);
    if (engine::AnimationState* s = player->GetState(OPEN_ANIM)) {
      // Playing, setting time 0 and sampling write the first frame onto Root, at scale 0.2 and
      // alpha 0. The Stop below keeps the clip from running on before the delay is over.
      player->Play(OPEN_ANIM);
      s->SetTime(0.0f);
      player->Sample();
    }
    player->Stop();
  }
  engine::Ref<SpellLetterView> self(this);
  Delay(delay, [self] {
    if (SpellLetterView* v = self.Get()) GameUtils::PlayAnim(v->gameObject(), OPEN_ANIM);
  });
}

// ---- SpellLetterTargetView -------------------------------------------------------------------------

SpellLetterTargetView* SpellLetterTargetView::Create(engine::RectTransform* parent, engine::Vector3 localPosition) {
  return FetchView<SpellLetterTargetView>(ReusableGameObjectType::SpellTargetLetterView, parent, localPosition);
}

// An index outside SQUARE_COLORS falls back to entry 0. The same index is then used for
// HINT_COLORS, which therefore needs at least as many entries. A filled background keeps its
// present colour until a later call such as Reset or BeSpelled paints themeColor.
void SpellLetterTargetView::SetThemeColor(engine::Color color, int squareColorIndex) {
  themeColor = color;
  const auto& squares = ProjectConfig::SQUARE_COLORS;
  const auto& hints = ProjectConfig::HINT_COLORS;
  const std::size_t i = squareColorIndex >= 0 && squareColorIndex < static_cast<int>(squares.size())
                            ? static_cast<std::size_t>(squareColorIndex)
                            : 0;
  if (emptyBg) emptyBg->SetColor(squares[i]);
  if (hintText) hintText->SetColor(hints[i]);
}

// Restores the empty look and drops the hint letter, but leaves spellState, the typed letter and
// running tweens as they are.
void SpellLetterTargetView::Reset() {
  SetActive(emptyRoot, true);
  SetActive(filledRoot, false);
  if (letterText) letterText->gameObject()->SetActive(true);
  if (hintText) hintText->gameObject()->SetActive(false);
  hintLetter.reset();
  if (letterBg) letterBg->SetColor(themeColor);
  ResetAnimState();
}

// Writes rest values only. A clip or tween that is still running will overwrite them on its next
// step, so stop it as well where that matters.
void SpellLetterTargetView::ResetAnimState() {
  Neutral(root.Get());
  Neutral(emptyRoot ? emptyRoot->transform() : nullptr);
  Neutral(filledRoot ? filledRoot->transform() : nullptr);
  if (cursor) cursor->transform()->SetLocalScale(engine::Vector3::One());
  if (group) group->SetAlpha(1.0f);
  if (filledGroup) filledGroup->SetAlpha(1.0f);
}

// The text is visible exactly when the slot has a letter; the background behind it is switched
// separately by BeSpelled, BeFixed and BeEmpty.
void SpellLetterTargetView::SyncView() {
  if (!letterText) return;
  letterText->SetText(UpperText(letter));
  letterText->gameObject()->SetActive(letter != nullptr);
}

// Sets the text only. It becomes visible through BeHinted, or through BeEmpty once the slot is
// cleared.
void SpellLetterTargetView::SetHintLetter(SpellLetterModelPtr value) {
  hintLetter = std::move(value);
  if (hintText) hintText->SetText(UpperText(hintLetter));
}

void SpellLetterTargetView::BeHinted(bool) {
  if (hintText) hintText->gameObject()->SetActive(true);
}

// Marks the slot as Spelled before its look changes. isWaitingSpell tells this phase from the
// finished one until BeSpelled, BeFixed, BeEmpty or Recycle clears it.
void SpellLetterTargetView::WaitSpell() {
  isWaitingSpell = true;
  spellState = SpellState::Spelled;
}

void SpellLetterTargetView::BeSpelled(bool withAnim) {
  isWaitingSpell = false;
  spellState = SpellState::Spelled;
  if (letterText) letterText->gameObject()->SetActive(true);
  SetCursor(false);
  SetActive(filledRoot, true);
  if (letterBg) letterBg->SetColor(themeColor);
  if (withAnim) DoSpellAnim();
}

void SpellLetterTargetView::DoSpellAnim() {
  ResetPos();
  ResetAnimState();
  // The old pop must end before the start values below are written, or it would keep changing the
  // same scale and alpha.
  KillTween(letterTween);
  engine::GameObject* filled = filledRoot.Get();
  if (!filled) return;
  filled->transform()->SetLocalScale({1.1f, 1.1f, 1});
  if (filledGroup) filledGroup->SetAlpha(0.0f);
  engine::Sequence pop = engine::Tweens::CreateSequence(gameObject());
  // The fade is joined to the scale step, so both run together: the background shrinks from 1.1 to
  // 1 while it becomes opaque.
  pop.Append(engine::Tweens::Scale(filled->transform(), 1.0f, SPELL_ANIM_TIME).SetEase(engine::Ease::OutSine));
  if (filledGroup) pop.Join(engine::Tweens::Fade(filledGroup.Get(), 1.0f, SPELL_ANIM_TIME));
  engine::Ref<SpellLetterTargetView> self(this);
  pop.OnComplete([self] {
    // Dropping the finished handle keeps a later KillTween from acting on a tween that has ended.
    if (SpellLetterTargetView* v = self.Get()) v->letterTween = engine::Tween();
  });
  letterTween = pop;
}

void SpellLetterTargetView::BeFixed() {
  isWaitingSpell = false;
  spellState = SpellState::Fixed;
  if (hintText) hintText->gameObject()->SetActive(false);
  SetActive(filledRoot, true);
  if (letterBg) letterBg->SetColor(themeColor);
}

void SpellLetterTargetView::BeEmpty() {
  isWaitingSpell = false;
  spellState = SpellState::Empty;
  SetActive(filledRoot, false);
  // A hinted slot shows its hint again once the typed letter is taken back; without a hint letter
  // nothing is switched on.
  if (hintText && hintLetter) hintText->gameObject()->SetActive(true);
  StopAllAnimations();
}

void SpellLetterTargetView::SetCursor(bool show) { SetActive(cursor, show); }

void SpellLetterTargetView::ResumeNormalColor() {
  // A running colour tween would paint over the theme colour on its next step.
  KillTween(colorTween);
  if (letterBg) letterBg->SetColor(themeColor);
}

void SpellLetterTargetView::ColorTo(engine::Color color) {
  // At most one colour tween runs per slot, even when a new verdict comes before the last one has
  // faded in.
  KillTween(colorTween);
  if (!letterBg) return;
  engine::Ref<SpellLetterTargetView> self(this);
  colorTween = engine::Tweens::ColorTo(letterBg.Get(), color, COLOR_TIME).OnComplete([self] {
    if (SpellLetterTargetView* v = self.Get()) v->colorTween = engine::Tween();
  });
}

void SpellLetterTargetView::DoWrongAnim() {
  // The slot stays in the wrong colour after the tween. ResumeNormalColor, or a change of state
  // that paints themeColor, has to bring it back.
  ResetAnimState();
  ColorTo(WrongColor);
}

void SpellLetterTargetView::DoExtraAnim() {
  ResetAnimState();
  ColorTo(ExtraColor);
}

void SpellLetterTargetView::DoRightAnim() {
  // The colour change starts at once and the particles follow 0.2 s later.
  ColorTo(RightColor);
  engine::Ref<SpellLetterTargetView> self(this);
  pending_ = Delay(0.2, [self] {
    if (SpellLetterTargetView* v = self.Get()) v->PlayRightPartical();
  });
}

void SpellLetterTargetView::DoWinAnim(float delay) {
  engine::Ref<SpellLetterTargetView> self(this);
  Delay(delay, [self] {
    if (SpellLetterTargetView* v = self.Get()) GameUtils::PlayAnim(v->gameObject(), WIN_ANIM);
  });
}

void SpellLetterTargetView::DoAppearAnim(float delay) {
  // Order matters: the tweens stop, the rest pose is written, and only then does AppearAfter apply
  // the hidden first frame. A reset after that would make the slot visible too early.
  ClearAllTween();
  ResetAnimState();
  AppearAfter(delay);
}

void SpellLetterTargetView::DoDisappearAnim(float delay, bool withSound) {
  ClearAllTween();
  ResetAnimState();
  engine::Ref<SpellLetterTargetView> self(this);
  Delay(delay, [self, withSound] {
    SpellLetterTargetView* v = self.Get();
    if (!v) return;
    GameUtils::PlayAnim(v->gameObject(), CLOSE_ANIM);
    // The sound starts with the clip, after the delay. When a whole row closes, the flag lets the
    // caller have a single slot make the sound.
    if (withSound) {
      if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("close", 1.0f);
    }
  });
}

void SpellLetterTargetView::ResetPos() {
  if (root) root->SetLocalPosition({0, 0, 0});
}

void SpellLetterTargetView::PlayRightPartical() { Restart(onRightParticle); }

void SpellLetterTargetView::PlayHint2Partical() { Restart(hint2SelectPartical); }

void SpellLetterTargetView::StopHint2Partical() { SetActive(hint2SelectPartical, false); }

void SpellLetterTargetView::StopAllAnimations() {
  SpellLetterView::StopAllAnimations();
  // Stopping a clip can leave the parts in the middle of a pose, so the rest values are written
  // afterwards.
  ResetAnimState();
}

// Covers movement only; colorTween and showTween are left running, which is why Recycle ends those
// two itself.
void SpellLetterTargetView::ClearAllTween() {
  KillTween(letterTween);
  KillTween(transTween);
}

void SpellLetterTargetView::Recycle() {
  isWaitingSpell = false;
  // The colour tween ends before the theme colour is written, so the slot goes back to the pool in
  // a settled colour.
  KillTween(colorTween);
  if (letterBg) letterBg->SetColor(themeColor);
  letter.reset();
  hintLetter.reset();
  SyncView();
  if (hintText) hintText->SetText("");
  spellState = SpellState::Empty;
  SetActive(onRightParticle, false);
  SetActive(hint2SelectPartical, false);
  ClearAllTween();
  KillTween(showTween);
  // Delays still waiting are dropped here; otherwise an appear or win clip from this use could
  // start on the slot's next owner.
  StopAllCoroutines();
  StopAllAnimations();
  ResetAnimState();
  touchState = TouchState::Released;
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::SpellTargetLetterView, gameObject(), 0);
}

// ---- SpellLetterSelectView -------------------------------------------------------------------------

SpellLetterSelectView* SpellLetterSelectView::Create(engine::RectTransform* parent, engine::Vector3 localPosition) {
  return FetchView<SpellLetterSelectView>(ReusableGameObjectType::SpellSelectLetterView, parent, localPosition);
}

void SpellLetterSelectView::SyncView() {
  if (letterText) {
    letterText->SetText(UpperText(letter));
    letterText->gameObject()->SetActive(letter != nullptr);
  }
  // Applies the touch scale again, so a redraw in the middle of a press keeps the pressed look.
  SetTouchState(touchState);
}

void SpellLetterSelectView::SetTouchState(TouchState state) {
  SpellLetterView::SetTouchState(state);
  if (!root) return;
  if (state == TouchState::Pressed) {
    // Root is scaled instead of the view, because the shuffle moves and turns the view itself.
    // Becoming the last sibling puts the pressed tile above its neighbours.
    root->SetLocalScale({PRESSED_SCALE, PRESSED_SCALE, 1});
    transform()->SetAsLastSibling();
  } else {
    root->SetLocalScale(engine::Vector3::One());
  }
}

// The view stays active and only Root is hidden, at once or after the burst and the close clip.
// waitRecycle then keeps DoAppearAnim and DoDisappearAnim away from the tile until Recycle clears
// it.
void SpellLetterSelectView::BeExcluded(bool immediately) {
  waitRecycle = true;
  ClearAllTween();
  // This reactivates Root, so it has to come before Root is hidden.
  ResetAnimState();
  if (immediately) {
    if (root) root->gameObject()->SetActive(false);
    return;
  }
  SetActive(bombEffect, true);
  if (clips) {
    clips->Rewind(CLOSE_ANIM);
    clips->Play(CLOSE_ANIM);
  }
  engine::Ref<SpellLetterSelectView> self(this);
  pending_ = Delay(EXCLUDE_HIDE_DELAY, [self] {
    SpellLetterSelectView* v = self.Get();
    if (v && v->root) v->root->gameObject()->SetActive(false);
  });
}

// Also turns Root back on, which undoes the hiding done by BeExcluded; do not call it on an
// excluded tile that should stay hidden.
void SpellLetterSelectView::ResetAnimState() {
  if (root) {
    root->gameObject()->SetActive(true);
    root->SetLocalPosition({0, 0, 0});
    root->SetLocalScale(engine::Vector3::One());
  }
  if (group) group->SetAlpha(1.0f);
  if (rootGroup) rootGroup->SetAlpha(1.0f);
}

// A typed tile is switched off but not recycled: it keeps its model and place, and BeReleased
// brings it back.
void SpellLetterSelectView::BeSpelled() {
  isAlreadySelected = true;
  gameObject()->SetActive(false);
}

void SpellLetterSelectView::BeReleased() {
  ResetAnimState();
  isAlreadySelected = false;
  gameObject()->SetActive(true);
}

bool SpellLetterSelectView::IsShown() const {
  // Two switches count: BeSpelled turns off the view, BeExcluded turns off Root. Alpha is ignored,
  // so a tile that is waiting to appear counts as shown.
  return gameObject()->activeSelf() && (!root || root->gameObject()->activeSelf());
}

void SpellLetterSelectView::DoAppearAnim(float delay) {
  // Typed and excluded tiles are skipped, since the reset below would make an excluded tile's Root
  // active again.
  if (isAlreadySelected || waitRecycle) return;
  ClearAllTween();
  ResetAnimState();
  AppearAfter(delay);
}

void SpellLetterSelectView::DoDisappearAnim(float delay) {
  if (isAlreadySelected || waitRecycle) return;
  ClearAllTween();
  ResetAnimState();
  engine::Ref<SpellLetterSelectView> self(this);
  Delay(delay, [self] {
    if (SpellLetterSelectView* v = self.Get()) GameUtils::PlayAnim(v->gameObject(), DROP_ANIM);
  });
}

void SpellLetterSelectView::BeShuffledTo(engine::Vector3 position) {
  engine::Transform* t = transform();
  // A hidden tile is placed directly, so it is already in its new spot if it is released later.
  if (!IsShown()) {
    t->SetLocalPosition(position);
    t->SetLocalRotationZ(0.0f);
    return;
  }
  ClearAllTween();
  engine::Sequence move = engine::Tweens::CreateSequence(gameObject());
  // The tile goes to its parent's local origin, rests there and moves on: 0.2 + 0.1 + 0.2 = 0.5 s,
  // the same length as the two full turns below.
  move.Append(engine::Tweens::LocalMove(t, {0, 0, 0}, 0.2f));
  move.AppendInterval(0.1f);
  move.Append(engine::Tweens::LocalMove(t, position, 0.2f));
  engine::Ref<SpellLetterSelectView> self(this);
  move.OnComplete([self] {
    if (SpellLetterSelectView* v = self.Get()) v->moveTween = engine::Tween();
  });
  moveTween = move;
  rotateTween = engine::Tweens::RotateZ(t, 720.0f, 0.5f).OnComplete([self] {
    SpellLetterSelectView* v = self.Get();
    if (!v) return;
    v->rotateTween = engine::Tween();
    // 720 degrees looks the same as 0; writing 0 lets the next shuffle turn through the full angle
    // again.
    v->transform()->SetLocalRotationZ(0.0f);
  });
}

void SpellLetterSelectView::ClearAllTween() {
  KillTween(moveTween);
  KillTween(rotateTween);
}

void SpellLetterSelectView::Recycle() {
  StopAllCoroutines();
  ResetAnimState();
  SetActive(bombEffect, false);
  waitRecycle = false;
  letter.reset();
  // Must precede SyncView, which applies the stored touch state and would otherwise bring back the
  // pressed scale.
  touchState = TouchState::Released;
  SyncView();
  ClearAllTween();
  KillTween(showTween);
  StopAllAnimations();
  // Comes after the tweens are killed, because a shuffle cut short leaves the tile at an angle.
  transform()->SetLocalRotationZ(0.0f);
  isAlreadySelected = false;
  // BeSpelled may have switched the object off, so it is turned on again before it goes back to
  // the pool.
  gameObject()->SetActive(true);
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::SpellSelectLetterView, gameObject(), 0);
}
