/*
 * Default behaviour of a dialog on the UI stack: waking with the parts it needs, blocking touches,
 * playing sounds, and opening, closing and sliding. Awake finds or adds the view, raycaster and
 * canvas, and the later calls read them through weak references and tolerate their absence.
 * Opening stores a delayed completion in _openCompletion, and closing cancels it before it plays
 * the close clip and schedules the destroy. Slides share the single shiftTween, so a new one
 * replaces the one under way.
 */
#include "core/game_dialog_base.h"

#include <algorithm>
#include <utility>

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/ui_manager.h"
#include "core/ui_order.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"

namespace {

// Built on first use, so a player can be installed at any point of start-up.
GameDialogBase::SoundPlayer& SoundPlayerSlot() {
  static GameDialogBase::SoundPlayer player;
  return player;
}

// The name getters return references, so without a view they need a string that outlives the call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

void GameDialogBase::SetSoundPlayer(SoundPlayer player) { SoundPlayerSlot() = std::move(player); }

void GameDialogBase::Awake() {
  auto* v = GetComponent<DialogViewBase>();
  if (!v) v = gameObject()->AddComponent<DialogViewBase>();
  _view = v;
  // The controller gets its view before InitAnimation runs; a dialog that is no IViewController
  // skips both steps.
  if (auto* controller = dynamic_cast<IViewController*>(this)) {
    controller->SetView(v);
    v->InitAnimation();
  }
  auto* caster = GetComponent<engine::GraphicRaycaster>();
  if (!caster) caster = gameObject()->AddComponent<engine::GraphicRaycaster>();
  _raycaster = caster;
  auto* canvas = GetComponent<engine::Canvas>();
  if (!canvas) canvas = gameObject()->AddComponent<engine::Canvas>();
  _canvas = canvas;
}

void GameDialogBase::OnDestroy() {
  if (!isQuit) OnDialogDestroy();
}

bool GameDialogBase::IsTouchEnabled() const {
  auto* caster = raycaster();
  return caster && caster->enabled();
}

const std::string& GameDialogBase::OpenAnimationName() const { return view() ? view()->openAnimName : EmptyText(); }

const std::string& GameDialogBase::CloseAnimationName() const { return view() ? view()->closeAnimName : EmptyText(); }

int GameDialogBase::SortingOrder() const {
  auto* canvas = Canvas();
  return canvas ? canvas->sortingOrder() : 0;
}

void GameDialogBase::SetSortingOrder(int order) {
  auto* canvas = Canvas();
  if (!canvas || canvas->sortingOrder() == order) return;
  canvas->SetOverrideSorting(true);
  // The canvas takes the new order before the refresh, so anything that reads SortingOrder()
  // during it sees the new value.
  canvas->SetSortingOrder(order);
  UIOrder::RefreshUIOrder(transform());
}

void GameDialogBase::SetSortingLayer(int layerId) {
  auto* canvas = Canvas();
  if (!canvas) return;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingLayerID(layerId);
}

void GameDialogBase::SetTouchEnabled(bool enabled) {
  // A refused call returns before OnTouchEnabled, so the hook hears only of changes that were let
  // through.
  if (IsClosing && enabled) return;
  if (auto* caster = raycaster()) caster->SetEnabled(enabled);
  if (DialogViewBase* v = view()) {
    for (const auto& other : v->otherRaycasters) {
      if (auto* c = other.Get()) c->SetEnabled(enabled);
    }
  }
  OnTouchEnabled(enabled);
}

void GameDialogBase::PlayPopSound() {
  if (DialogViewBase* v = view(); v && !v->closeSound.empty()) PlaySound(v->closeSound, 1.0f);
}

void GameDialogBase::PlayPushSound() {
  if (DialogViewBase* v = view(); v && !v->openSound.empty()) PlaySound(v->openSound, 1.0f);
}

void GameDialogBase::PlaySound(const std::string& sound, float /*volume*/) {
  if (const SoundPlayer& player = SoundPlayerSlot()) player(sound, 1.0f);
}

void GameDialogBase::CloseDialog() {
  if (UIManager* manager = UIManager::InstanceIfExists()) manager->PopDialog(this, nullptr, ShiftDir::None);
}

float GameDialogBase::ShowWithAnimation(Completion completion) {
  gameObject()->SetActive(true);
  DialogViewBase* v = view();
  float length = v ? v->openAnimLength : 0.0f;
  // The dialog takes input before a long open clip has finished, unless it came up by itself.
  const float hold = OpensByItself() ? UnbiddenTapHold(length) : std::min(maxTouchBlockDuration, length);
  if (length > 0.0f) GameUtils::PlayAnim(this, v->openAnimName);
  // Without a hold the hook and the completion run inside this call, before the caller gets the
  // return value.
  if (hold <= 0.0f) {
    OnAppearFinished();
    if (completion) completion();
    return 0.0f;
  }
  _openCompletion = MonoBehaviourExt::Delay(this, hold, [this, completion] {
    // Cleared first: the hook or the completion may close the dialog, and HideWithAnimation must
    // not kill the call that is running.
    _openCompletion = {};
    OnAppearFinished();
    if (completion) completion();
  });
  return length;
}

float GameDialogBase::HideWithAnimation(Completion completion) {
  MonoBehaviourExt::SafeKillCoroutine(this, _openCompletion);
  DialogViewBase* v = view();
  float length = v ? v->closeAnimLength : 0.0f;
  const std::string clipName = v ? v->closeAnimName : std::string();
  auto destroyAfter = [this](float seconds) {
    MonoBehaviourExt::Delay(this, seconds, [this] { engine::Destroy(gameObject()); });
  };
  if (length <= 0.0f) {
    OnDisappearFinished();
    // A clip can have a name but no recorded length; it still plays, and the destroy waits for the
    // length PlayAnim reports.
    float clip = clipName.empty() ? 0.0f : GameUtils::PlayAnim(this, clipName);
    destroyAfter(std::max(clip, length));
    if (completion) completion();
    return length;
  }
  float clip = GameUtils::PlayAnim(this, clipName);
  // PlayAnim returns 0 when it finds no clip. Taking the larger value keeps the object for the
  // length the completion waits for: 0 and 0.4 give 0.4 s.
  destroyAfter(std::max(clip, length));
  MonoBehaviourExt::Delay(this, length, [this, completion] {
    OnDisappearFinished();
    if (completion) completion();
  });
  return length;
}

engine::Vector2 GameDialogBase::ShiftOffset(ShiftDir dir) {
  // Asking must not make a UI manager: without one there is no screen to shift across.
  UIManager* manager = UIManager::InstanceIfExists();
  engine::Vector2 size = manager ? manager->GetScreenSize() : engine::Vector2{};
  switch (dir) {
    case ShiftDir::BottomToTop: return {0, -size.y};
    case ShiftDir::TopToBottom: return {0, size.y};
    case ShiftDir::LeftToRight: return {-size.x, 0};
    case ShiftDir::RightToLeft: return {size.x, 0};
    default: return {0, 0};
  }
}

void GameDialogBase::ShiftIn(ShiftDir dir) {
  if (dir == ShiftDir::None) return;
  engine::Vector2 offset = ShiftOffset(dir);
  Shift(offset, {0, 0});
}

void GameDialogBase::ShiftOut(ShiftDir dir) {
  if (dir == ShiftDir::None) return;
  engine::Vector2 offset = ShiftOffset(dir);
  // The negated offset keeps the movement in one direction. On a 1080 x 1920 screen BottomToTop
  // enters from (0, -1920) and leaves to (0, 1920).
  Shift({0, 0}, {-offset.x, -offset.y});
}

void GameDialogBase::Shift(engine::Vector2 from, engine::Vector2 to) {
  // Two live tweens would both drive the position. The interrupted slide is dropped and the dialog
  // jumps to `from`; only z is kept.
  if (shiftTween.IsActive()) shiftTween.Kill(false);
  engine::Transform* t = transform();
  float z = t->localPosition().z;
  t->SetLocalPosition({from.x, from.y, z});
  shiftTween = engine::Tweens::LocalMove(t, {to.x, to.y, z}, SHIFT_DURATION);
  shiftTween.OnComplete([this] { shiftTween = engine::Tween(); });
}
