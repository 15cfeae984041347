/*
 * Runs the visible side of the Cross and Connect boards, turning letters and state changes into
 * texts, colours, tweens, clips and particles. A caller gets a pooled view, gives it a letter,
 * then calls the Be methods, which switch parts on or off and start the matching animation.
 * Running tweens are kept in handles on the view, so a new animation or Recycle can kill the old
 * one first. Pooled objects keep leftovers of their last use, so the reset steps before and after
 * pooling matter.
 */
#include "modes/wordlink/word_link_board_views.h"

#include <string>

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "engine/animation/animation.h"
#include "data/letter_block.h"
#include "data/project_config.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "runtime/reusable_game_object_manager.h"

namespace {

// A null component is skipped, so a part the template did not wire just does not show.
void SetShown(engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

// Switching a particle object off and on restarts it.
void Restart(engine::ParticleSystem* ps) {
  // The object is left active, so a looping effect runs on until SetShown hides it.
  if (!ps) return;
  ps->gameObject()->SetActive(false);
  ps->gameObject()->SetActive(true);
}

// Rotation is left alone, because the tweens of the target views only move, scale and fade.
void ResetTransform(engine::Transform* t) {
  if (!t) return;
  t->SetLocalScale(engine::Vector3::One());
  t->SetLocalPosition({0, 0, 0});
}

// A shake of `t` along one local axis: -15, +15, -10, +10, 0, 0.1 s per step.
engine::Sequence Shake(engine::Transform* t, bool alongY, const engine::Object* owner) {
  // The steps go to fixed positions, not offsets, so `t` has to rest at 0 on that axis. Callers
  // zero it first and the last step brings it back, 0.5 s after the start.
  engine::Sequence s = engine::Tweens::CreateSequence(owner);
  for (float to : {-15.0f, 15.0f, -10.0f, 10.0f, 0.0f}) {
    s.Append(alongY ? engine::Tweens::LocalMoveY(t, to, 0.1f) : engine::Tweens::LocalMoveX(t, to, 0.1f));
  }
  return s;
}

// A scale to `peak` and back, both legs `leg` seconds with InOutSine.
engine::Sequence Pulse(engine::Transform* t, float peak, float leg, const engine::Object* owner) {
  // The end scale is always 1, so callers reset the scale first to start from the same value. Peak
  // 1.2 with leg 0.4 runs 1 to 1.2 to 1 in 0.8 s.
  engine::Sequence s = engine::Tweens::CreateSequence(owner);
  s.Append(engine::Tweens::Scale(t, peak, leg).SetEase(engine::Ease::InOutSine));
  s.Append(engine::Tweens::Scale(t, 1.0f, leg).SetEase(engine::Ease::InOutSine));
  return s;
}

// Empties the owner's handle once the tween has finished, so the field does not go on naming a
// tween that is over. Call it after the tween has been stored in that field. The lambda holds a
// Ref and checks it, because the owner can be gone by the time the tween ends.
template <class T>
void DropWhenDone(engine::Tween& tween, T* owner, engine::Tween T::*member) {
  engine::Ref<T> self(owner);
  tween.OnComplete([self, member] {
    if (T* o = self.Get()) o->*member = engine::Tween();
  });
}

}  // namespace

// Only a result of one byte is upper-cased: 'q' becomes "Q". A letter that AppendLetterUnit writes
// as several bytes passes unchanged, since changing a single byte could break the character.
std::string wordlink::ShownLetter(char16_t letter) {
  std::string text;
  AppendLetterUnit(text, letter);
  if (text.size() == 1) text[0] = GameUtils::ToUpper(text[0]);
  return text;
}

// ---- CrossLetterTargetView ----

void CrossLetterTargetView::Reset() {
  // The coin clip scales this object up to 1.35, so a clip cut short would leave the coin too
  // large for the next ShowCoin.
  if (coinImg) {
    coinImg->gameObject()->SetActive(false);
    coinImg->transform()->SetLocalScale(engine::Vector3::One());
  }
  SetShown(hintBorderImg.Get(), false);
}

// The square colour index drives the empty look, background and hint letter; the theme colour
// drives the filled background and the last-answer border.
void CrossLetterTargetView::SetThemeColor(engine::Color themeColor, int squareColorIndex) {
  if (emptyBgImg) emptyBgImg->SetColor(ProjectConfig::SquareColor(squareColorIndex));
  if (filledBgImg) filledBgImg->SetColor(themeColor);
  if (hintText) hintText->SetColor(ProjectConfig::HintColor(squareColorIndex));
  if (hintBorderImg) hintBorderImg->SetColor(themeColor);
}

// A null model is stored, but the letter and its texts stay as they were. In
// ConnectLetterTargetView null blanks the texts instead.
void CrossLetterTargetView::SetLetterModel(CrossPuzzleModel::LetterModelPtr value) {
  model = std::move(value);
  if (model) SetLetter(model->Letter());
}

// Both texts get the letter at once, so a later hint or spelling only has to show its part.
// `letter` keeps the value as given; the upper-casing is for display only.
void CrossLetterTargetView::SetLetter(char16_t value) {
  letter = value;
  const std::string shown = wordlink::ShownLetter(value);
  if (letterText) letterText->SetText(shown);
  if (hintText) hintText->SetText(shown);
}

// Sets just the parts that tell the states apart. Tweens, coin, border and particles go on as they
// are.
void CrossLetterTargetView::BeEmpty() {
  spellState = SpellState::Empty;
  if (emptyRoot) emptyRoot->SetActive(true);
  if (filledRoot) filledRoot->SetActive(false);
  SetShown(hintText.Get(), false);
}

// emptyRoot and filledRoot are not switched here. The template puts the hint text under the empty
// part, so the letter is seen only while that part is active and the filled one does not cover it.
void CrossLetterTargetView::BeHinted(bool withAnim) {
  SetShown(hintText.Get(), true);
  spellState = SpellState::Hint;
  if (withAnim) DoHintAnim();
}

void CrossLetterTargetView::DoHintAnim() {
  ResetPos();
  ResetAnimState();
  GameUtils::SafeKillTween(hintTween, false);
  engine::Text* text = hintText.Get();
  if (!text) return;
  // The alpha has to be 0 before the fade starts, or a letter already visible would show no fade
  // at all.
  engine::Color c = text->color();
  c.a = 0.0f;
  text->SetColor(c);
  engine::Sequence s = engine::Tweens::CreateSequence(gameObject());
  s.Append(engine::Tweens::Scale(text->transform(), 1.1f, 0.2f));
  s.Append(engine::Tweens::Scale(text->transform(), 1.0f, 0.2f));
  // Insert at 0 lays the fade over both scale legs: 1.1 is reached at 0.2 s, and scale 1 and full
  // alpha together at 0.4 s.
  s.Insert(0.0f, engine::Tweens::Fade(static_cast<engine::Graphic*>(text), 1.0f, 0.4f));
  hintTween = s;
  DropWhenDone(hintTween, this, &CrossLetterTargetView::hintTween);
}

// The empty part stays active. In the template the filled part comes after it under Root and is
// drawn over it.
void CrossLetterTargetView::BeSpelled(bool withAnim) {
  spellState = SpellState::Spelled;
  if (filledRoot) filledRoot->SetActive(true);
  if (withAnim) DoRightAnim();
}

// The filled part settles from 1.1 to 1 while it fades in, and the burst fires halfway, at 0.2 s
// of 0.4 s. The start values are set after ResetAnimState, which would otherwise put scale and
// alpha back to 1.
void CrossLetterTargetView::DoRightAnim() {
  ResetPos();
  ResetAnimState();
  GameUtils::SafeKillTween(filledTween, false);
  if (engine::GameObject* filled = filledRoot.Get()) {
    filled->transform()->SetLocalScale({1.1f, 1.1f, 1.1f});
    if (filledGroup) filledGroup->SetAlpha(0.0f);
    engine::Sequence s = engine::Tweens::CreateSequence(gameObject());
    s.Append(engine::Tweens::Scale(filled->transform(), 1.0f, 0.4f).SetEase(engine::Ease::OutSine));
    if (filledGroup) s.Join(engine::Tweens::Fade(filledGroup.Get(), 1.0f, 0.4f));
    filledTween = s;
    DropWhenDone(filledTween, this, &CrossLetterTargetView::filledTween);
  }
  // The view can be destroyed during the wait, so the lambda goes through a Ref and not through
  // `this`.
  engine::Ref<CrossLetterTargetView> self(this);
  MonoBehaviourExt::Delay(this, 0.2, [self] {
    if (CrossLetterTargetView* v = self.Get()) v->PlayRightPartical();
  });
}

void CrossLetterTargetView::PlayRightPartical() { Restart(onRightParticle.Get()); }
void CrossLetterTargetView::PlayHint2Partical() { Restart(hint2SelectPartical.Get()); }
void CrossLetterTargetView::StopHint2Partical() { SetShown(hint2SelectPartical.Get(), false); }
void CrossLetterTargetView::ShowCoin() { SetShown(coinImg.Get(), true); }
void CrossLetterTargetView::HideCoin() { SetShown(coinImg.Get(), false); }

// The clip plays on the coin's own object, where the template put its player, and not on the
// square. The coin is not switched on here; that is up to ShowCoin.
void CrossLetterTargetView::PlayCoinAnim(float delay) {
  engine::Ref<CrossLetterTargetView> self(this);
  MonoBehaviourExt::Delay(this, delay, [self] {
    CrossLetterTargetView* v = self.Get();
    if (v && v->coinImg) GameUtils::PlayAnim(v->coinImg->gameObject(), COIN_CLIP);
  });
}

// Only the pulse ends by itself, after 0.8 s. The border stays on until Reset or Recycle, the
// looping sparkle until Recycle.
void CrossLetterTargetView::BeLast() {
  ResetPos();
  ResetAnimState();
  SetShown(hintBorderImg.Get(), true);
  Restart(hintPs.Get());
  GameUtils::SafeKillTween(rootTween, false);
  if (!root) return;
  rootTween = Pulse(root.Get(), 1.2f, 0.4f, gameObject());
  DropWhenDone(rootTween, this, &CrossLetterTargetView::rootTween);
}

// The shake is kept in filledTween, so it takes the place of a running fill. The kill comes before
// ResetAnimState, which then brings a half-faded filled part to full size and alpha.
void CrossLetterTargetView::DoDuplicateSpelledAnim(bool vertical) {
  ResetPos();
  GameUtils::SafeKillTween(filledTween, false);
  ResetAnimState();
  if (!root) return;
  root->SetLocalPosition({0, 0, 0});
  filledTween = Shake(root.Get(), vertical, gameObject());
  DropWhenDone(filledTween, this, &CrossLetterTargetView::filledTween);
}

// Root moves to y -600 while the whole square fades out, both in 0.5 s. It stays there until
// ResetAnimState puts position and alpha back.
void CrossLetterTargetView::DoDisappearAnim(float delay) {
  ResetPos();
  ClearAllTween();
  ResetAnimState();
  if (!root) return;
  engine::Sequence s = engine::Tweens::CreateSequence(gameObject());
  s.Append(engine::Tweens::LocalMoveY(root.Get(), -600.0f, 0.5f));
  if (cellGroup) s.Join(engine::Tweens::Fade(cellGroup.Get(), 0.0f, 0.5f));
  // Prepended last, so the wait shifts the move and the fade together: a delay of 0.3 ends the
  // exit at 0.8 s. Zero or less adds no wait.
  if (delay > 0) s.PrependInterval(delay);
  rootTween = s;
  DropWhenDone(rootTween, this, &CrossLetterTargetView::rootTween);
}

void CrossLetterTargetView::ResetPos() {
  if (root) root->SetLocalPosition({0, 0, 0});
}

// Restores the resting pose after tweens and the exit clip. It stops nothing itself, so a tween
// still running would write over these values on its next step. Colours, active flags and the hint
// text are not touched.
void CrossLetterTargetView::ResetAnimState() {
  ResetTransform(root.Get());
  if (emptyRoot) ResetTransform(emptyRoot->transform());
  if (filledRoot) ResetTransform(filledRoot->transform());
  if (filledBgImg) filledBgImg->transform()->SetLocalScale(engine::Vector3::One());
  if (cellGroup) cellGroup->SetAlpha(1.0f);
  if (filledGroup) filledGroup->SetAlpha(1.0f);
}

// A new tween field has to be added here too, or its tween would go on running after Recycle.
void CrossLetterTargetView::ClearAllTween() {
  GameUtils::SafeKillTween(hintTween, false);
  GameUtils::SafeKillTween(filledTween, false);
  GameUtils::SafeKillTween(rootTween, false);
}

// Coroutines and tweens end before the pose is reset, so nothing moves the square afterwards, and
// the pool gets the object last. emptyRoot, filledRoot and the hint text keep their active flags,
// so the next user has to set them, as BeEmpty does.
void CrossLetterTargetView::Recycle() {
  letter = u' ';
  spellState = SpellState::Empty;
  StopAllCoroutines();
  HideCoin();
  ClearAllTween();
  ResetAnimState();
  SetShown(hintBorderImg.Get(), false);
  SetShown(hintPs.Get(), false);
  SetShown(hint2SelectPartical.Get(), false);
  SetShown(onRightParticle.Get(), false);
  model.reset();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::CrossTargetLetterView, gameObject());
}

// ---- ConnectLetterTargetView ----

ConnectLetterTargetView* ConnectLetterTargetView::Create(engine::RectTransform* parent, engine::Vector3 localPos,
                                                         engine::Color themeColor, int squareColorIndex) {
  // The result is null when the pool gives no object or the object has no such view, so callers
  // must check it.
  engine::GameObject* go =
      ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::ConnectLetterTargetView);
  if (!go) return nullptr;
  auto* view = go->GetComponent<ConnectLetterTargetView>();
  if (!view) return nullptr;
  // Position and scale are written after the parent, as both are relative to it.
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPos);
  go->transform()->SetLocalScale(engine::Vector3::One());
  // Recycle leaves block and hint as they last were. Without hiding them here a reused slot would
  // show its old letter.
  SetShown(view->letterBlock.Get(), false);
  SetShown(view->hintLetterValue.Get(), false);
  if (view->letterBlock) view->letterBlock->SetColor(themeColor);
  if (view->hintLetterValue) view->hintLetterValue->SetColor(ProjectConfig::HintColor(squareColorIndex));
  if (view->letterTray) view->letterTray->SetColor(ProjectConfig::SquareColor(squareColorIndex));
  // The template's reset clip sets Root to scale 1, undoing a right clip that was cut short.
  GameUtils::PlayAnimWithSuffix(go, "_reset", false, true);
  return view;
}

// Null is allowed and blanks both texts.
void ConnectLetterTargetView::SetLetterModel(ConnectPuzzleModel::LetterModelPtr value) {
  letterModel = std::move(value);
  const std::string shown = letterModel ? wordlink::ShownLetter(letterModel->Letter()) : std::string();
  if (hintLetterValue) hintLetterValue->SetText(shown);
  if (letterValue) letterValue->SetText(shown);
}

// Only the block goes. A hint letter already shown stays, so a hinted slot falls back to its hint
// look.
void ConnectLetterTargetView::BeEmpty() { SetShown(letterBlock.Get(), false); }

// Both paths set the alpha: without animation to 1, since a fade cut short can have left it lower,
// and with animation to 0, where the fade in DoHintAnim starts.
void ConnectLetterTargetView::BeHinted(bool withAnim) {
  SetShown(hintLetterValue.Get(), true);
  if (!withAnim) {
    if (hintGroup) hintGroup->SetAlpha(1.0f);
    return;
  }
  if (hintGroup) hintGroup->SetAlpha(0.0f);
  DoHintAnim();
}

void ConnectLetterTargetView::DoHintAnim() {
  GameUtils::SafeKillTween(hintTween, false);
  if (!hintLetterValue) return;
  engine::Sequence s = engine::Tweens::CreateSequence(gameObject());
  s.Append(engine::Tweens::Scale(hintLetterValue->transform(), 1.0f, 0.35f).SetEase(engine::Ease::OutBack));
  if (hintGroup) s.Join(engine::Tweens::Fade(hintGroup.Get(), 1.0f, 0.35f));
  hintTween = s;
  DropWhenDone(hintTween, this, &ConnectLetterTargetView::hintTween);
}

// The hint letter is not hidden, so IsHintShown keeps its answer; the block is drawn over it.
void ConnectLetterTargetView::BeSpelled(bool withAnim, bool fromHint) {
  SetShown(letterBlock.Get(), true);
  if (withAnim) DoRightAnim(fromHint);
}

// With fromHint the block grows from 0 to 1 with an overshoot. Without it the block already stands
// at 1, and the movement seen comes from the template's right clip. That clip scales Root and the
// tween scales the block below it, so the two do not write to the same transform.
void ConnectLetterTargetView::DoRightAnim(bool fromHint) {
  GameUtils::SafeKillTween(blockTween, false);
  if (engine::Image* block = letterBlock.Get()) {
    engine::Transform* t = block->transform();
    t->SetLocalScale(fromHint ? engine::Vector3{0, 0, 0} : engine::Vector3::One());
    blockTween = engine::Tweens::Scale(t, 1.0f, 0.4f).SetEase(fromHint ? engine::Ease::OutBack : engine::Ease::OutSine);
    DropWhenDone(blockTween, this, &ConnectLetterTargetView::blockTween);
  }
  GameUtils::PlayAnimWithSuffix(gameObject(), "_right");
}

void ConnectLetterTargetView::BeLast() {
  ResetAnimState();
  GameUtils::SafeKillTween(rootTween, false);
  if (!root) return;
  rootTween = Pulse(root.Get(), 1.1f, 0.3f, gameObject());
  DropWhenDone(rootTween, this, &ConnectLetterTargetView::rootTween);
}

// Pulse and shake share rootTween, so either replaces the other. The kill comes before the reset,
// or the old tween could move root away again. The shake runs along X.
void ConnectLetterTargetView::DoDuplicateSpelledAnim() {
  GameUtils::SafeKillTween(rootTween, false);
  ResetAnimState();
  if (!root) return;
  root->SetLocalPosition({0, 0, 0});
  rootTween = Shake(root.Get(), false, gameObject());
  DropWhenDone(rootTween, this, &ConnectLetterTargetView::rootTween);
}

void ConnectLetterTargetView::PlayHint2Partical() { Restart(hint2SelectPartical.Get()); }
void ConnectLetterTargetView::StopHint2Partical() { SetShown(hint2SelectPartical.Get(), false); }

void ConnectLetterTargetView::ResetAnimState() { ResetTransform(root.Get()); }

void ConnectLetterTargetView::Recycle() {
  // A pulse or shake still running would go on scaling the slot once it is handed out again.
  GameUtils::SafeKillTween(rootTween, false);
  GameUtils::SafeKillTween(blockTween, false);
  GameUtils::SafeKillTween(hintTween, false);
  ResetAnimState();
  letterModel.reset();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::ConnectLetterTargetView, gameObject());
}

// ---- Hint2 markers ----

void WordLinkHint2View::PlayAnim(std::function<void()> onComplete) {
  // The callback waits for as long as PlayAnim reports, so it follows the clip's length: 0.5 s for
  // the clip the template builds.
  const float length = GameUtils::PlayAnim(gameObject(), CAST_CLIP);
  castWait = MonoBehaviourExt::Delay(this, length, std::move(onComplete));
}

engine::GameObject* WordLinkHint2View::FetchAt(ReusableGameObjectType kind, engine::RectTransform* parent,
                                               engine::Vector3 worldPosition, float scale) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(kind);
  if (!go) return nullptr;
  engine::Transform* t = go->transform();
  // With false the marker keeps its local values, so the world position has to be set after the
  // parent. Scale and rotation are written because a pooled marker still has its old ones.
  t->SetParent(parent, false);
  t->SetLocalScale({scale, scale, scale});
  t->SetLocalRotationZ(0.0f);
  t->SetPosition(worldPosition);
  return go;
}

// Drops a cast still waiting and rewinds the player, so the next use does not start in the middle.
// `kind` must be the one given to FetchAt, or the marker would go back under another kind.
void WordLinkHint2View::RecycleAs(ReusableGameObjectType kind) {
  StopAllCoroutines();
  castWait = engine::TaskHandle();
  if (auto* player = gameObject()->GetComponent<engine::Animation>()) player->Rewind();
  ReusableGameObjectManager::RecycleIfPooled(kind, gameObject());
}

// Null when the pool gives nothing or the object lacks this component.
CrossHint2View* CrossHint2View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale) {
  engine::GameObject* go = FetchAt(ReusableGameObjectType::CrossHint2View, parent, worldPosition, scale);
  return go ? go->GetComponent<CrossHint2View>() : nullptr;
}

ConnectHint2View* ConnectHint2View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale) {
  engine::GameObject* go = FetchAt(ReusableGameObjectType::ConnectHint2View, parent, worldPosition, scale);
  return go ? go->GetComponent<ConnectHint2View>() : nullptr;
}

// ---- letter skins ----

void CrossLetterFlyView::SetLetter(char16_t value) {
  // The base gets the letter as given; only the text uses the shown form.
  BaseLetterFlyView::SetLetter(value);
  if (letterText) letterText->SetText(wordlink::ShownLetter(value));
}

void CrossLetterFlyView::Recycle() {
  // The base part runs first, while the object still belongs to this view. After RecycleIfPooled
  // it may be handed out again.
  BaseLetterFlyView::Recycle();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::CrossLetterFlyView, gameObject());
}

void ConnectLetterFlyView::SetLetter(char16_t value) {
  BaseLetterFlyView::SetLetter(value);
  if (letterText) letterText->SetText(wordlink::ShownLetter(value));
}

void ConnectLetterFlyView::Recycle() {
  BaseLetterFlyView::Recycle();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::ConnectLetterFlyView, gameObject());
}

void CrossLetterSelectView::SetLetter(char16_t value) {
  BaseLetterSelectView::SetLetter(value);
  if (letterText) letterText->SetText(wordlink::ShownLetter(value));
}

// State and scale go back to their defaults before pooling. ClearAllTween runs after SetState, so
// it would also catch a tween started by the change to Unlinked.
void CrossLetterSelectView::Recycle() {
  StopAllCoroutines();
  rawScale = 1.0f;
  SetState(State::Unlinked, false);
  ClearAllTween();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::CrossLetterSelectView, gameObject());
}

// If letterText is not wired only the display is lost; the base still receives the letter.
void ConnectLetterSelectView::SetLetter(char16_t value) {
  BaseLetterSelectView::SetLetter(value);
  if (letterText) letterText->SetText(wordlink::ShownLetter(value));
}

void ConnectLetterSelectView::Recycle() {
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::ConnectLetterSelectView, gameObject());
}
