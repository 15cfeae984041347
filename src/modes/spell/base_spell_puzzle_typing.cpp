// Typing on the Spell board: the touch handling of tiles and slots, taking letters back, judging the
// full word with its three outcomes, and the side buttons that act on the board.
//
// State first, animation after: every outcome changes the model (and so the snapshot) at once; the
// pauses only show it. Each pause is a delayed call of this screen and ends unrun with it.
#include <algorithm>
#include <memory>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/tables/table_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/spell/base_spell_puzzle_dialog.h"
#include "modes/spell/spell_hint_views.h"
#include "modes/spell/spell_letter_views.h"
#include "runtime/ad_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/reusable_game_object_manager.h"
#include "screens/stack/booster_view.h"

namespace {

constexpr const char* TAG = "SpellPuzzle";

// Letters are matched by object identity, not by character, so of two tiles showing the same
// character only the one actually used matches. A null letter never matches, which lets callers
// pass the letter of an empty slot or tile unchecked.
bool Contains(const std::vector<SpellLetterModelPtr>& letters, const SpellLetterModel* letter) {
  return letter && std::any_of(letters.begin(), letters.end(), [letter](const auto& l) { return l.get() == letter; });
}

}  // namespace

// ---- touch ------------------------------------------------------------------------------------------

SpellLetterView* BaseSpellPuzzleDialog::GetCurrentHitLetterView(const engine::PointerEventData& eventData) const {
  // The raycast may hit a child of a tile or slot, so the view is looked up through the parents.
  engine::GameObject* hit = eventData.currentRaycastObject();
  return hit ? hit->GetComponentInParent<SpellLetterView>() : nullptr;
}

// Returns null both for a pointer that pressed no letter and for one whose view has gone since the
// press.
SpellLetterView* BaseSpellPuzzleDialog::GetPressedLetterView(const engine::PointerEventData& eventData) const {
  auto it = pressedLetterViews.find(eventData.pointerId);
  return it == pressedLetterViews.end() ? nullptr : it->second.Get();
}

// Presses are kept per pointer id, so several fingers can each hold their own tile or slot.
// Nothing is typed here; the press takes effect in OnPointerUp.
void BaseSpellPuzzleDialog::OnPointerDown(engine::PointerEventData& eventData) {
  if (state == State::Play) {
    // Dropped before the hit test, so a press on empty space can't leave this pointer tied to an
    // earlier view.
    pressedLetterViews.erase(eventData.pointerId);
    SpellLetterView* view = GetCurrentHitLetterView(eventData);
    if (!view) return;
    view->SetTouchState(SpellLetterView::TouchState::Pressed);
    pressedLetterViews[eventData.pointerId] = view;
  } else if (state == State::WaitSelectTarget) {
    SpellLetterView* view = GetCurrentHitLetterView(eventData);
    // Any tap ends the waiting; only a tap on a slot reveals (and pays).
    ResumeHint2();
    if (auto* slot = dynamic_cast<SpellLetterTargetView*>(view)) DoHint2(slot);
  }
}

// Sliding off a view only changes how it looks. Its entry in pressedLetterViews stays, so sliding
// back presses it again and lifting there still counts. The touch state is set only when it
// differs, not on every drag event.
void BaseSpellPuzzleDialog::OnDrag(engine::PointerEventData& eventData) {
  if (state != State::Play) return;
  SpellLetterView* view = GetPressedLetterView(eventData);
  if (!view) return;
  const bool over = GetCurrentHitLetterView(eventData) == view;
  if (over && view->GetTouchState() != SpellLetterView::TouchState::Pressed) {
    view->SetTouchState(SpellLetterView::TouchState::Pressed);
  } else if (!over && view->GetTouchState() != SpellLetterView::TouchState::Released) {
    view->SetTouchState(SpellLetterView::TouchState::Released);
  }
}

// A press counts only if the finger lifts over the view it started on while the board is in Play.
// If another finger typed the last letter meanwhile and the board is in WaitAnim, this one types
// nothing, but its view is still released.
void BaseSpellPuzzleDialog::OnPointerUp(engine::PointerEventData& eventData) {
  SpellLetterView* view = GetPressedLetterView(eventData);
  if (!view) return;
  // Typing or taking back runs a lot of code before the release below, so the view is fetched
  // again through this reference rather than through the raw pointer.
  engine::Ref<SpellLetterView> keep(view);
  if (state == State::Play && GetCurrentHitLetterView(eventData) == view) {
    if (auto* tile = dynamic_cast<SpellLetterSelectView*>(view)) {
      // A tile whose letter is already in the word is ignored here; such letters are taken back
      // through the slots.
      if (tile->GetLetter() && tile->GetLetter()->GetState() == SpellLetterModel::State::Unselect) TypeLetter(tile);
    } else if (auto* slot = dynamic_cast<SpellLetterTargetView*>(view)) {
      BackLetterTill(slot);
    }
  }
  if (SpellLetterView* v = keep.Get()) v->SetTouchState(SpellLetterView::TouchState::Released);
  pressedLetterViews.erase(eventData.pointerId);
}

// ---- typing and taking back --------------------------------------------------------------------------

void BaseSpellPuzzleDialog::TypeLetter(SpellLetterSelectView* tile) {
  SpellPuzzleModel* m = Model();
  // CanSpell asks the model whether the word can take a letter, CanSelect asks the tile whether it
  // can be used now; both must agree.
  if (!m || !tile || !m->CanSpell() || !tile->CanSelect() || !tile->GetLetter()) {
    engine::Log::Info(TAG, "can't spell");
    return;
  }
  // The model picks the blank and returns its index, and the slot view follows. The model
  // therefore goes first, and it keeps the letter even if no slot view is found at that index.
  const int position = m->PushLetter(tile->GetLetter());
  if (SpellLetterTargetView* slot = TargetViewAt(position)) {
    slot->SetLetter(tile->GetLetter());
    slot->BeSpelled(true);
  }
  UpdateCursor();
  UpdateBackspaceButton();
  tile->BeSpelled();
  PlayLetterSelectSound();
  // Judging comes after the slot, tile, cursor and button are up to date, because it may start an
  // outcome at once. OnTypeLetter can thus already find the board in WaitAnim or Finish.
  JudgeIfSettled();
  OnTypeLetter(tile);
}

// Empties the given slot and every slot after it, leaving fixed blanks alone. With five slots,
// slot 2 fixed and slot 1 tapped, it frees 4, 3 and 1. Tapping an empty slot still takes back the
// letters behind it.
void BaseSpellPuzzleDialog::BackLetterTill(SpellLetterTargetView* targetView) {
  SpellPuzzleModel* m = Model();
  if (!m || !CanBackspace() || !targetView) return;
  const auto it = std::find(targetViews.begin(), targetViews.end(), engine::Ref<SpellLetterTargetView>(targetView));
  if (it == targetViews.end()) return;
  const int a = static_cast<int>(it - targetViews.begin());
  bool any = false;
  for (int i = static_cast<int>(targetViews.size()) - 1; i >= a; --i) {
    if (m->IsBlankFixed(i) || !m->IsBlankFilled(i)) continue;
    // The model gives up the letter first and hands it back; that letter is then the key for
    // finding the tile to release.
    SpellLetterModelPtr letter = m->UnfillLetter(i);
    if (SpellLetterTargetView* slot = TargetViewAt(i)) {
      slot->SetLetter(nullptr);
      slot->BeEmpty();
    }
    if (SpellLetterSelectView* tile = SelectViewOf(letter.get())) tile->BeReleased();
    any = true;
  }
  // One sound for the whole run, however many letters came back, and none if nothing was freed.
  if (any) PlaySound("e_game_char_revert");
  RestoreSoundDeltaIndex();
  UpdateCursor();
  UpdateBackspaceButton();
}

// Finds the last blank that is filled and not fixed, then lets BackLetterTill work from there.
// Everything behind it is empty or fixed, so exactly one letter can come back. For C, A, empty,
// fixed T, that is the A.
void BaseSpellPuzzleDialog::BackPrevLetter() {
  SpellPuzzleModel* m = Model();
  if (!m) return;
  for (int i = static_cast<int>(targetViews.size()) - 1; i >= 0; --i) {
    if (!m->IsBlankFixed(i) && m->IsBlankFilled(i)) {
      BackLetterTill(TargetViewAt(i));
      return;
    }
  }
}

void BaseSpellPuzzleDialog::OnBackspaceButtonClick() {
  if (state != State::Play) return;
  PlaySound("click");
  BackPrevLetter();
}

// The model decides which letters go and fills the unfilled list; the views are then matched
// against it. Returns the model's start index, or 0 without a model. The outcomes here pass false
// and 0.
int BaseSpellPuzzleDialog::ClearSpelledLetters(bool keepRightLetters, int maxKeepLetters) {
  SpellPuzzleModel* m = Model();
  if (!m) return 0;
  std::vector<SpellLetterModelPtr> unfilled;
  const int start = m->ClearSpelledLetters(keepRightLetters, maxKeepLetters, unfilled);
  // The start index may be negative, so it is clamped before it is used as a slot index.
  for (int i = std::max(0, start); i < static_cast<int>(targetViews.size()); ++i) {
    SpellLetterTargetView* slot = TargetViewAt(i);
    if (!slot) continue;
    slot->ResumeNormalColor();
    // A slot is emptied only if its letter was taken back and the model now has the blank open.
    // Other slots from the start index on just get their normal colour back.
    if (Contains(unfilled, slot->GetLetter().get()) && !m->IsBlankFilled(i)) {
      slot->SetLetter(nullptr);
      slot->BeEmpty();
    }
  }
  UpdateCursor();
  UpdateBackspaceButton();
  for (const auto& ref : selectViews) {
    SpellLetterSelectView* tile = ref.Get();
    if (tile && Contains(unfilled, tile->GetLetter().get())) tile->BeReleased();
  }
  return start;
}

// ---- judging ------------------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::JudgeIfSettled() {
  // A word is judged once: when its last blank is settled, not while a hint letter is still flying in.
  SpellPuzzleModel* m = Model();
  // The Finish check keeps a solved board from being judged again. The model's complete word and
  // the views' settled letters are separate conditions, and both are required.
  if (state == State::Finish || !m || !m->IsSpellingComplete() || !IsAllSpelled()) return;
  ClearSoundTimingAndCount();
  CheckResult();
}

void BaseSpellPuzzleDialog::CheckResult() {
  SpellPuzzleModel* m = Model();
  if (!m) return;
  // Both kinds of extra word share one handler; the flag only tells whether the word is new.
  const SpellResult result = m->CheckResult();
  switch (result.type) {
    case SpellResultType::Right: OnFoundRight(result.word); break;
    case SpellResultType::Extra: OnFoundExtra(result.word, false); break;
    case SpellResultType::DuplicateExtra: OnFoundExtra(result.word, true); break;
    case SpellResultType::Error: OnWordError(); break;
  }
}

// Records the word, drops the saved snapshot and enters Finish at once; the two delays only time
// the slot animations and the call to OnPuzzleClear. Touch is not turned on again here.
void BaseSpellPuzzleDialog::OnFoundRight(const std::string& word) {
  if (SpellPuzzleModel* m = Model()) m->TryAddFoundWord(word);
  SetTouchEnabledAll(false);
  InterruptContinusMisspelling();
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  Delay(RIGHT_ANIM_DELAY, [self] {
    BaseSpellPuzzleDialog* d = self.Get();
    if (!d) return;
    for (int i = 0; i < static_cast<int>(d->targetViews.size()); ++i) {
      if (SpellLetterTargetView* slot = d->TargetViewAt(i)) {
        slot->DoRightAnim();
        // Staggers the win animation from left to right: slot 0 gets 0.1, slot 1 gets 0.25, slot 4
        // gets 0.7.
        slot->DoWinAnim(0.1f + 0.15f * static_cast<float>(i));
      }
    }
    d->ShowDictionaryButton();
  });
  if (SpellPuzzleData* data = PuzzleData()) PuzzleManager::Instance()->ClearSnapshot(data->GetPuzzleType());
  state = State::Finish;
  PlaySound("e_link_right");
  // stateWait_ holds the one pending step that ends the current state. Cancelling it first keeps
  // an older delay, such as that of a shuffle, from putting the board back to Play later.
  stateWait_.Cancel();
  stateWait_ = Delay(RIGHT_CLEAR_DELAY, [self] {
    if (BaseSpellPuzzleDialog* d = self.Get()) d->OnPuzzleClear();
  });
}

// A repeated word is not added again and gets a prompt and a shaking button instead of the flight.
// In both cases the letters that ExcludeExtra returns leave the board after the pause.
void BaseSpellPuzzleDialog::OnFoundExtra(const std::string& word, bool duplicate) {
  SpellPuzzleModel* m = Model();
  if (!m) return;
  InterruptContinusMisspelling();
  if (!duplicate) {
    m->AddExtraWord(word);
    PlaySound("e_game_word_bonus");
  }
  // Taken while the letters are still in the blanks, since the word is cleared after the pause.
  // The result travels with the delayed call to pick the tiles to remove.
  std::vector<SpellLetterModelPtr> removed = m->ExcludeExtra(m->GetSpelledLettersNoFixed());
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  Delay(COLOR_DELAY, [self] {
    if (BaseSpellPuzzleDialog* d = self.Get()) {
      for (auto& ref : d->targetViews) {
        if (SpellLetterTargetView* slot = ref.Get()) slot->DoExtraAnim();
      }
    }
  });
  state = State::WaitAnim;
  SetTouchEnabledAll(false);
  stateWait_.Cancel();
  stateWait_ = Delay(EXTRA_PAUSE, [self, removed = std::move(removed), duplicate] {
    BaseSpellPuzzleDialog* d = self.Get();
    if (!d) return;
    d->state = State::Play;
    d->SetTouchEnabledAll(true);
    // The word must be cleared before tiles are excluded, because clearing releases its tiles, and
    // an excluded tile must not be released afterwards.
    d->ClearSpelledLetters(false, 0);
    d->ExcludeSelectLetters(removed, false);
    if (duplicate) {
      d->ShowPrompt("TID_UI_BONUS_WORD_FOUND");
      BaseSpellPuzzleView* v = d->PuzzleView();
      if (v && v->extraButtonShakeAnim) v->extraButtonShakeAnim->Play();
      d->PlaySound("e_game_word_repeat");
      return;
    }
    // The counter on screen changes only when the flight arrives, although the model has had the
    // word since before the pause.
    d->PlayFlyExtraAnim(
        [self] {
          if (BaseSpellPuzzleDialog* dd = self.Get()) {
            dd->UpdateExtraWordCount();
            dd->ShowDictionaryButton();
          }
        },
        nullptr);
    d->PlaySound("e_game_word_piggybank");
  });
}

// Takes the tiles of the given letters out of play, either at once or each under its own flying
// bomb. The typed word is cleared first, so no removed letter is left standing in a slot.
void BaseSpellPuzzleDialog::ExcludeSelectLetters(const std::vector<SpellLetterModelPtr>& letters, bool withFly) {
  ClearSpelledLetters(false, 0);
  BaseSpellPuzzleView* v = PuzzleView();
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  bool first = true;
  for (const auto& ref : selectViews) {
    SpellLetterSelectView* tile = ref.Get();
    if (!tile || !Contains(letters, tile->GetLetter().get())) continue;
    tile->WaitRecycle();
    if (!withFly) {
      tile->BeExcluded(false);
      continue;
    }
    // The bomb flies from the Hint1 button; its tile leaves play the moment it is launched.
    SpellHint2View* bomb =
        v && v->flyRoot ? SpellHint2View::Create(v->flyRoot.Get(), WorldPositionOf(v->hint1.Get())) : nullptr;
    // Only the first bomb makes sounds: three tiles give one launch sound and one explosion, not
    // three of each.
    const bool sounded = first;
    first = false;
    if (sounded) PlaySound("e_boom_fly");
    engine::Ref<SpellLetterSelectView> tileRef(tile);
    // Without a bomb to fly, the tile is still excluded, at once, so the result doesn't depend on
    // the animation.
    if (!bomb) {
      tile->BeExcluded(false);
      if (sounded) PlaySound("e_boom");
      continue;
    }
    bomb->Reset();
    hint2Views.push_back(bomb);
    engine::Ref<SpellHint2View> bombRef(bomb);
    bomb->FlyTo(0.0f, selectScale, bomb->transform()->position(), WorldPositionOf(tile), HINT_FLY_TIME, 0.0f,
                [self, bombRef, tileRef, sounded] {
                  BaseSpellPuzzleDialog* d = self.Get();
                  if (!d) return;
                  d->RecycleHint2View(bombRef.Get());
                  if (SpellLetterSelectView* t = tileRef.Get()) t->BeExcluded(false);
                  if (sounded) d->PlaySound("e_boom");
                });
  }
}

// The wrong word stays visible for WRONG_PAUSE while the slots and the row show the error; then
// the blanks are cleared and typing resumes. Letters are cleared before touch and Play return, so
// no new letter lands in the old word.
void BaseSpellPuzzleDialog::OnWordError() {
  AddContinusMisspellingCount();
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  Delay(COLOR_DELAY, [self] {
    BaseSpellPuzzleDialog* d = self.Get();
    if (!d) return;
    for (auto& ref : d->targetViews) {
      if (SpellLetterTargetView* slot = ref.Get()) slot->DoWrongAnim();
    }
    d->DoErrorAnim();
  });
  state = State::WaitAnim;
  SetTouchEnabledAll(false);
  PlaySound("e_game_word_failed");
  stateWait_.Cancel();
  stateWait_ = Delay(WRONG_PAUSE, [self] {
    BaseSpellPuzzleDialog* d = self.Get();
    if (!d) return;
    d->ClearSpelledLetters(false, 0);
    d->SetTouchEnabledAll(true);
    d->state = State::Play;
  });
}

void BaseSpellPuzzleDialog::DoErrorAnim() {
  // A shake still running is stopped first, so two sequences never move the row at once.
  GameUtils::SafeKillTween(tween, false);
  BaseSpellPuzzleView* v = PuzzleView();
  if (!v || !v->targetRoot) return;
  engine::Transform* row = v->targetRoot.Get();
  engine::Sequence shake = engine::Tweens::CreateSequence(gameObject());
  // Five moves of 0.1 each, 0.5 in all; the last one brings the row to local x 0, which is taken
  // as its resting place.
  for (float x : {-20.0f, 20.0f, -20.0f, 20.0f, 0.0f}) shake.Append(engine::Tweens::LocalMoveX(row, x, 0.1f));
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  shake.OnComplete([self] {
    if (BaseSpellPuzzleDialog* d = self.Get()) d->tween = engine::Tween();
  });
  tween = shake;
}

// ---- the extra-word counter and flight ------------------------------------------------------------------

void BaseSpellPuzzleDialog::UpdateExtraWordCount() {
  BaseSpellPuzzleView* v = PuzzleView();
  SpellPuzzleData* data = PuzzleData();
  if (!v || !v->extraWordCountText) return;
  // The text's parent is switched on if there is one, so whatever surrounds the number appears
  // with it. Without puzzle data the count reads 0.
  engine::Transform* parent = v->extraWordCountText->transform()->parent();
  (parent ? parent->gameObject() : v->extraWordCountText->gameObject())->SetActive(true);
  v->extraWordCountText->SetText(std::to_string(data ? data->ExtraFound().size() : 0));
}

void BaseSpellPuzzleDialog::ShowDictionaryButton() {
  BaseSpellPuzzleView* v = PuzzleView();
  if (v && v->dictionaryButton) v->dictionaryButton->gameObject()->SetActive(true);
}

// Flies a pooled effect from the word row to the extra-word button. onFlyEnd runs on arrival,
// onComplete after a further wait of 1.0 for the burst. If the dialog is gone by then, neither
// runs.
void BaseSpellPuzzleDialog::PlayFlyExtraAnim(std::function<void()> onFlyEnd, std::function<void()> onComplete) {
  RecycleExtraFlyView();
  BaseSpellPuzzleView* v = PuzzleView();
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  engine::GameObject* go = v && v->flyRoot && pool ? pool->Fetch(ReusableGameObjectType::SpellExtraFly, 0) : nullptr;
  auto* flyer = go ? go->GetComponent<ExtraFlyView>() : nullptr;
  if (!flyer) {
    // Nothing to show the flight with: what it ends with still happens.
    if (onFlyEnd) onFlyEnd();
    if (onComplete) onComplete();
    return;
  }
  engine::RectTransform* fly = v->flyRoot.Get();
  // FlyObject moves in local coordinates, so both ends are converted into the space of flyRoot,
  // which becomes the parent below.
  const engine::Vector3 from = fly->InverseTransformPoint(WorldPositionOf(v->targetRoot.Get()));
  const engine::Vector3 to = fly->InverseTransformPoint(WorldPositionOf(v->extraWordButton.Get()));
  go->transform()->SetParent(fly, false);
  go->transform()->SetLocalScale(engine::Vector3::One());
  // The object comes from a pool and may still hold particles from its last flight.
  for (auto* ps : {flyer->flyPs.Get(), flyer->explodePs.Get()}) {
    if (ps) ps->Clear();
  }
  if (flyer->flyPs) {
    flyer->flyPs->gameObject()->SetActive(true);
    flyer->flyPs->Play();
  }
  if (flyer->explodePs) flyer->explodePs->gameObject()->SetActive(false);
  extraFlyView = flyer;
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  engine::Ref<ExtraFlyView> flyerRef(flyer);
  FlyObject(go->transform(), from, to, EXTRA_FLY_TIME,
            [self, flyerRef, onFlyEnd = std::move(onFlyEnd), onComplete = std::move(onComplete)] {
              BaseSpellPuzzleDialog* d = self.Get();
              if (!d) return;
              if (onFlyEnd) onFlyEnd();
              if (ExtraFlyView* f = flyerRef.Get()) {
                if (f->explodePs) {
                  f->explodePs->gameObject()->SetActive(true);
                  f->explodePs->Play();
                }
                if (f->flyPs) f->flyPs->gameObject()->SetActive(false);
              }
              d->Delay(1.0, [self, flyerRef, onComplete] {
                BaseSpellPuzzleDialog* dd = self.Get();
                if (!dd) return;
                // A later flight may have taken its place; only this one is returned here.
                if (dd->extraFlyView == flyerRef) dd->RecycleExtraFlyView();
                if (onComplete) onComplete();
              });
            });
}

// The two axes use opposite easing, which bends the path. Going from (0, 0) to (100, 100), at half
// time x is about 29 and y about 71. Only x and y are animated; z stays as in from.
void BaseSpellPuzzleDialog::FlyObject(engine::Transform* obj, engine::Vector3 from, engine::Vector3 to, float duration,
                                      std::function<void()> onComplete) {
  if (!obj) return;
  obj->SetLocalPosition(from);
  engine::Sequence path = engine::Tweens::CreateSequence(obj->gameObject());
  path.Append(engine::Tweens::LocalMoveX(obj, to.x, duration).SetEase(engine::Ease::InSine));
  path.Join(engine::Tweens::LocalMoveY(obj, to.y, duration).SetEase(engine::Ease::OutSine));
  path.OnComplete([done = std::move(onComplete)] {
    if (done) done();
  });
}

void BaseSpellPuzzleDialog::RecycleExtraFlyView() {
  ExtraFlyView* flyer = extraFlyView.Get();
  // The field is emptied before the object is returned, so a second call finds nothing and can't
  // recycle it twice.
  extraFlyView = engine::Ref<ExtraFlyView>();
  if (!flyer) return;
  // The flight's sequence belongs to this object; left running, it would go on moving it after its
  // return to the pool.
  engine::Tweens::Kill(flyer->gameObject(), false);
  if (ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance()) {
    pool->Recycle(ReusableGameObjectType::SpellExtraFly, flyer->gameObject(), 0);
  }
}

// ---- side buttons -------------------------------------------------------------------------------------

void BaseSpellPuzzleDialog::Shuffle() {
  if (state != State::Play) return;
  PlaySound("click");
  // A copy is shuffled, so selectLetterPositions keeps its own order. Tiles take distinct entries
  // of the copy, so no two are sent to the same entry.
  std::vector<engine::Vector3> places = selectLetterPositions;
  GameUtils::Shuffle(places);
  for (std::size_t i = 0; i < selectViews.size() && i < places.size(); ++i) {
    if (SpellLetterSelectView* tile = selectViews[i].Get()) tile->BeShuffledTo(places[i]);
  }
  state = State::WaitAnim;
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  stateWait_.Cancel();
  stateWait_ = Delay(SHUFFLE_TIME, [self] {
    if (BaseSpellPuzzleDialog* d = self.Get()) d->state = State::Play;
  });
  PlaySound("e_game_shuffle");
}

void BaseSpellPuzzleDialog::OnExtraWordButtonClick() {
  if (state != State::Play) return;
  PlaySound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::EXTRA_BTN));
  if (SpellPuzzleData* data = PuzzleData())
    EventManager::GlobalSend(SceneEvents::OpenExtraWordDialog::Create(data->ExtraFound()));
}

// Unlike the extra-word button, this one opens its dialog even without puzzle data, with an empty
// list.
void BaseSpellPuzzleDialog::OnDictionaryButtonClick() {
  PlaySound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::DIC));
  SpellPuzzleData* data = PuzzleData();
  EventManager::GlobalSend(SceneEvents::OpenDictionaryDialog::Create(
      data ? data->WordFound() : std::vector<std::string>{}, DictionaryType::Multi));
}

void BaseSpellPuzzleDialog::OnRewardedAdButtonClick() {
  EventManager::GlobalSend(BIEvents::LogTapRvCoinGameBtn::Create());
  PlaySound("click");
  AdManager* ads = AdManager::InstanceIfExists();
  // Leaves before touch is locked, so a tap with no ad ready doesn't block the board.
  if (!ads || !ads->RewardedAdAvaliable()) return;
  SetTouchEnabledAll(false);
  engine::Ref<BaseSpellPuzzleDialog> self(this);
  Delay(VIDEO_TOUCH_LOCK, [self] {
    if (self) self->SetTouchEnabledAll(true);
  });
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // The amount is read at the tap and carried into the callback; a missing config row gives 0
  // coins.
  const int coins = row ? row->LevelRvCoin() : 0;
  ads->ShowRewardedAd([self, coins] { RewardWatchedCoinVideo(self, coins); });
}
