/*
 * Runs a ring of letters that the player links by dragging. Prepare works out the ring's geometry
 * and shuffled slots, SetUpLetter fills one view per letter, and views and slots are then paired
 * by index for hit tests and shuffles. A press starts a chain, each drag event extends it or takes
 * back its last letter, and the release hands the word to the controller. During a drag linePoints
 * holds one point per linked letter plus the finger's point at the end, so the pushes and pops
 * must stay in balance.
 */
#include "modes/wordlink/select_area_view.h"

#include <cmath>

#include "core/mono_behaviour_ext.h"
#include "data/letter_block.h"
#include "engine/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "runtime/audio_manager.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Length(engine::Vector2 p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The unsigned angle between two directions, in degrees.
float AngleBetween(engine::Vector2 a, engine::Vector2 b) {
  const float la = Length(a);
  const float lb = Length(b);
  // A zero-length vector has no direction, and dividing by its length would give no usable number.
  if (la <= 0.0f || lb <= 0.0f) return 0.0f;
  float c = (a.x * b.x + a.y * b.y) / (la * lb);
  // Rounding can push the cosine slightly past 1, where acos gives NaN and the comparison in
  // HitLetterAt would fail.
  c = std::fmax(-1.0f, std::fmin(1.0f, c));
  return std::acos(c) * 180.0f / kPi;
}

}  // namespace

// ---- BaseLetterSelectView ----

void BaseLetterSelectView::SetState(State value, bool immediately) {
  state = value;
  DoSelectAnim(value == State::Linked, immediately);
}

void BaseLetterSelectView::SetThemeColor(engine::Color themeColor) {
  if (bgImage) bgImage->SetColor(themeColor);
}

void BaseLetterSelectView::SetRawScale(float value) {
  rawScale = value;
  transform()->SetLocalScale({value, value, value});
}

void BaseLetterSelectView::DoSelectAnim(bool linked, bool immediately) {
  // Linking and unlinking can follow each other faster than the tween lasts, so the old one must
  // stop before a new one pulls at the same scale.
  GameUtils::SafeKillTween(scaleTween, false);
  const float to = linked ? LINKED_SCALE : 1.0f;
  const char* suffix = linked ? "_select" : "_unselect";
  engine::Transform* root = animRoot.Get();
  if (immediately) {
    // No tween is left to finish the job here, so the end scale is written directly.
    if (root) root->SetLocalScale({to, to, to});
    GameUtils::PlayAnimWithSuffix(gameObject(), suffix, false, true);
    return;
  }
  if (root) {
    engine::Ref<BaseLetterSelectView> self(this);
    scaleTween = engine::Tweens::Scale(root, to, SELECT_DURATION);
    scaleTween.OnComplete([self] {
      if (BaseLetterSelectView* view = self.Get()) view->scaleTween = engine::Tween();
    });
  }
  GameUtils::PlayAnimWithSuffix(gameObject(), suffix);
}

// The scale tween is left out, so a shuffle does not cut off a selection animation.
void BaseLetterSelectView::ClearAllTween() {
  GameUtils::SafeKillTween(moveTween, false);
  GameUtils::SafeKillTween(rotateTween, false);
}

void BaseLetterSelectView::BeShuffledTo(engine::Vector3 position) {
  engine::Transform* t = transform();
  // An inactive view takes its final place and angle at once, as there is no movement to show.
  if (!gameObject()->activeInHierarchy()) {
    t->SetLocalPosition(position);
    t->SetLocalRotationZ(0.0f);
    return;
  }
  ClearAllTween();
  engine::Ref<BaseLetterSelectView> self(this);
  // In to the centre, a short rest and out again: 0.2 + 0.1 + 0.2 seconds, the same 0.5 as the
  // turn below and SHUFFLE_SECONDS.
  engine::Sequence move = engine::Tweens::CreateSequence(gameObject());
  move.Append(engine::Tweens::LocalMove(t, engine::Vector3{0, 0, 0}, 0.2f));
  move.AppendInterval(0.1f);
  move.Append(engine::Tweens::LocalMove(t, position, 0.2f));
  move.OnComplete([self] {
    if (BaseLetterSelectView* view = self.Get()) view->moveTween = engine::Tween();
  });
  moveTween = move;
  // Two full turns on every shuffle: the angle left by the last one is folded back first, so the
  // turn never ends where it starts.
  const float from = std::fmod(t->localRotationZ(), 360.0f);
  // A reading of 720 becomes 0, so the target is 720 again and the full turn is played.
  t->SetLocalRotationZ(from);
  rotateTween = engine::Tweens::RotateZ(t, from + 720.0f, 0.5f);
  rotateTween.OnComplete([self] {
    if (BaseLetterSelectView* view = self.Get()) view->rotateTween = engine::Tween();
  });
}

// ---- SelectAreaView ----

float SelectAreaView::LetterScaleFor(int count) {
  // Crowded rings get smaller letters. Counts without a case, such as 4, 5 or 9, keep full size.
  switch (count) {
    case 3: return 1.2f;
    case 6: return 0.9f;
    case 7: return 0.8f;
    case 8: return 0.5f;
    default: return 1.0f;
  }
}

// Sets up all the geometry before a view exists and returns the 16-bit units, so that Init can
// pair unit i with slot i.
std::u16string SelectAreaView::Prepare(const std::string& lettersValue, ReusableGameObjectType type,
                                       engine::Color themeColorValue, ISelectAreaController* controllerValue) {
  letters = lettersValue;
  letterReusableType = type;
  themeColor = themeColorValue;
  controller = controllerValue;
  const std::u16string units = ToLetterUnits(lettersValue);
  lettersCount = static_cast<int>(units.size());
  // Each letter owns an equal sector, 60 degrees for six letters. The check keeps an empty string
  // from dividing by zero.
  fanAngle = lettersCount > 0 ? 360.0f / static_cast<float>(lettersCount) : 360.0f;
  letterScale = LetterScaleFor(lettersCount);
  letterRealRadius = LETTER_RADIUS * letterScale;
  maxTouchRadius = MAX_RADIUS;
  // Six letters have scale 0.9 and radius 51.3, so their centres lie 220 - 10 - 51.3 = 158.7 from
  // the middle and touches count from 220 - 10 - 102.6 = 107.4 outwards.
  letterToCenterDistance = MAX_RADIUS - LETTER_TO_BORDER - letterRealRadius;
  minTouchRadius = MAX_RADIUS - LETTER_TO_BORDER - 2.0f * letterRealRadius;
  selectAreaLetterPositions.clear();
  for (int i = 0; i < lettersCount; ++i) {
    // Slot 0 starts at 90 degrees, on the positive y axis. Four letters sit at 90, 180, 270 and
    // 360 degrees.
    const float angle = (90.0f + static_cast<float>(i) * fanAngle) * kPi / 180.0f;
    selectAreaLetterPositions.push_back(
        {letterToCenterDistance * std::cos(angle), letterToCenterDistance * std::sin(angle)});
  }
  // Just the slots are mixed. The views keep the order of the string, so view i still shows letter
  // i.
  GameUtils::Shuffle(selectAreaLetterPositions);
  return units;
}

void SelectAreaView::SetUpLetter(BaseLetterSelectView* view, char16_t ch, engine::Vector2 slot) {
  view->SetThemeColor(themeColor);
  view->SetLetter(ch);
  view->transform()->SetLocalPosition({slot.x, slot.y, 0});
  view->transform()->SetLocalRotationZ(0.0f);
  // Applied without a tween, so a pooled view drops any linked look from its last use before it is
  // seen.
  view->SetState(BaseLetterSelectView::State::Unlinked, true);
  view->SetRawScale(letterScale);
  // The index in this list is what ties a view to its slot in HitLetterAt and Shuffle, so views
  // must be added in letter order.
  selectAreaLetterViews.emplace_back(view);
}

void SelectAreaView::FinishInit() {
  if (linkLine) linkLine->SetColor(themeColor);
  HideTail();
}

std::vector<BaseLetterSelectView*> SelectAreaView::LetterViews() const {
  std::vector<BaseLetterSelectView*> out;
  for (const auto& ref : selectAreaLetterViews) out.push_back(ref.Get());
  return out;
}

std::vector<BaseLetterSelectView*> SelectAreaView::LinkedLetterViews() const {
  std::vector<BaseLetterSelectView*> out;
  for (const auto& ref : linkedLetterViews) out.push_back(ref.Get());
  return out;
}

void SelectAreaView::PlayEnterAnim() {
  for (const auto& ref : selectAreaLetterViews)
    if (BaseLetterSelectView* view = ref.Get()) view->DoEnterAnim();
}

void SelectAreaView::PlayExitAnim() {
  for (const auto& ref : selectAreaLetterViews)
    if (BaseLetterSelectView* view = ref.Get()) view->DoExitAnim();
}

void SelectAreaView::Shuffle(std::function<void()> onCompleted) {
  // The slots change at once while the letters take half a second to arrive, so during the flight
  // hit tests already answer for the new places.
  GameUtils::Shuffle(selectAreaLetterPositions);
  for (std::size_t i = 0; i < selectAreaLetterViews.size() && i < selectAreaLetterPositions.size(); ++i) {
    if (BaseLetterSelectView* view = selectAreaLetterViews[i].Get()) {
      const engine::Vector2 p = selectAreaLetterPositions[i];
      view->BeShuffledTo({p.x, p.y, 0});
    }
  }
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound(SHUFFLE_SOUND, 1.0f);
  // The delay equals the length of the letters' move, so the callback comes about when they land.
  // The handle is kept in shuffleDone, and without a callback no delay is started.
  if (onCompleted) shuffleDone = MonoBehaviourExt::Delay(this, SHUFFLE_SECONDS, std::move(onCompleted));
}

void SelectAreaView::ClearSelected() {
  for (const auto& ref : linkedLetterViews)
    if (BaseLetterSelectView* view = ref.Get()) view->SetState(BaseLetterSelectView::State::Unlinked, false);
  linkedLetterViews.clear();
  linePoints.clear();
  // Passing on the emptied list is what removes the drawn line; clearing linePoints alone would
  // leave it on screen.
  UpdateLine(linePoints);
}

void SelectAreaView::Clear() {
  for (const auto& ref : selectAreaLetterViews)
    if (BaseLetterSelectView* view = ref.Get()) view->Recycle();
  selectAreaLetterViews.clear();
}

engine::Vector2 SelectAreaView::GetCurrentHitPosition(const engine::PointerEventData& eventData) const {
  const engine::Vector3 world = engine::ScreenToWorldPoint(eventData.position);
  // Slots are stored in local coordinates, so the touch has to be brought from screen to world to
  // the wheel's own space before they can be compared.
  const engine::Vector3 local = transform()->InverseTransformPoint(world);
  return {local.x, local.y};
}

BaseLetterSelectView* SelectAreaView::GetCurrentHitLetterView(const engine::PointerEventData& eventData) const {
  return HitLetterAt(GetCurrentHitPosition(eventData));
}

BaseLetterSelectView* SelectAreaView::HitLetterAt(engine::Vector2 point) const {
  const float distance = Length(point);
  // With six letters, distances from 107.4 to 220 count. The middle of the wheel hits nothing, so
  // a finger can cross it without picking up letters.
  if (distance < minTouchRadius || distance > maxTouchRadius) return nullptr;
  for (std::size_t i = 0; i < selectAreaLetterPositions.size() && i < selectAreaLetterViews.size(); ++i) {
    // With six letters a slot answers for 30 degrees to either side. On a border shared by two
    // slots the lower index wins.
    if (AngleBetween(selectAreaLetterPositions[i], point) <= fanAngle / 2.0f) return selectAreaLetterViews[i].Get();
  }
  return nullptr;
}

bool SelectAreaView::IsSecondToLastSelected(const BaseLetterSelectView* view) const {
  // The size is checked first because it is unsigned: subtracting 2 from 0 or 1 would wrap to a
  // huge index.
  return linkedLetterViews.size() >= 2 && linkedLetterViews[linkedLetterViews.size() - 2].Get() == view;
}

bool SelectAreaView::IsLastSelected(const BaseLetterSelectView* view) const {
  return !linkedLetterViews.empty() && linkedLetterViews.back().Get() == view;
}

bool SelectAreaView::IsTouchEnabled() const { return controller && controller->IsSelectAreaTouchEnabled(); }

void SelectAreaView::OnPointerDown(engine::PointerEventData& eventData) {
  engine::Log::Info("SelectAreaView", "OnTouchDown");
  // A second finger is ignored while a drag is running.
  if (!IsTouchEnabled() || isSelecting) return;
  // OnPointerUp leaves the chain and its line in place, so the last word is cleared here, even
  // when this press misses all the letters.
  ClearSelected();
  BaseLetterSelectView* view = GetCurrentHitLetterView(eventData);
  if (!view) return;
  isSelecting = true;
  currentPointerId = eventData.pointerId;
  // Sent before PushSelected, so the controller hears of the start before it hears of the first
  // letter.
  if (controller) controller->OnLinkStart();
  PushSelected(view);
  const engine::Vector2 finger = GetCurrentHitPosition(eventData);
  // The finger's point goes on after the letter's, as the loose end that OnDrag takes off again.
  PushTouchPoint(finger);
  SetTailPosition(finger);
  UpdateLine(linePoints);
  ShowTail();
}

void SelectAreaView::OnDrag(engine::PointerEventData& eventData) {
  if (!isSelecting || eventData.pointerId != currentPointerId) return;
  // The finger's point must come off first. With A and B linked the list is A, B, finger; a third
  // letter has to follow B, and an undo has to remove B and not the finger.
  PopTouchPoint();
  if (BaseLetterSelectView* view = GetCurrentHitLetterView(eventData)) {
    // A letter already linked is not added again, so each view appears in the word at most once.
    // Staying on the last letter changes nothing.
    if (view->GetState() == BaseLetterSelectView::State::Unlinked) {
      PushSelected(view);
    } else if (IsSecondToLastSelected(view)) {
      // With C, A, T linked, going back to A removes T. One drag event takes back one letter at
      // most.
      PopSelected();
    }
  }
  const engine::Vector2 finger = GetCurrentHitPosition(eventData);
  PushTouchPoint(finger);
  SetTailPosition(finger);
  UpdateLine(linePoints);
}

void SelectAreaView::OnPointerUp(engine::PointerEventData& eventData) {
  if (!isSelecting || eventData.pointerId != currentPointerId) return;
  std::u16string word;
  for (const auto& ref : linkedLetterViews)
    if (BaseLetterSelectView* view = ref.Get()) word.push_back(view->GetLetter());
  // Called while isSelecting is still true and the chain is intact, so the controller can still
  // read the linked views. A chain of a single letter is reported too.
  if (controller) controller->OnLinkEnd(FromLetterUnits(word));
  HideTail();
  isSelecting = false;
}

void SelectAreaView::PushSelected(BaseLetterSelectView* view) {
  view->SetState(BaseLetterSelectView::State::Linked, false);
  linkedLetterViews.emplace_back(view);
  // The point is where the view is now, which differs from its slot while a shuffle is moving it.
  const engine::Vector3 p = view->transform()->localPosition();
  linePoints.push_back({p.x, p.y});
  // Told last, when the chain and the line points already include this letter.
  if (controller) controller->OnSelectLetter(view);
}

void SelectAreaView::PopSelected() {
  if (linkedLetterViews.empty()) return;
  // The point is dropped before the view is looked up, so chain and line stay equally long even if
  // the view is gone.
  if (!linePoints.empty()) linePoints.pop_back();
  BaseLetterSelectView* view = linkedLetterViews.back().Get();
  linkedLetterViews.pop_back();
  if (!view) return;
  view->SetState(BaseLetterSelectView::State::Unlinked, false);
  if (controller) controller->OnDeselectLetter(view);
}

void SelectAreaView::PushTouchPoint(engine::Vector2 point) { linePoints.push_back(point); }

void SelectAreaView::PopTouchPoint() {
  if (!linePoints.empty()) linePoints.pop_back();
}

void SelectAreaView::UpdateLine(const std::vector<engine::Vector2>& points) {
  if (linkLine) linkLine->SetPoints(points);
}

void SelectAreaView::ShowTail() {
  if (touchPointTrans) touchPointTrans->gameObject()->SetActive(true);
}

void SelectAreaView::HideTail() {
  if (touchPointTrans) touchPointTrans->gameObject()->SetActive(false);
}

void SelectAreaView::SetTailPosition(engine::Vector2 point) {
  if (touchPointTrans) touchPointTrans->SetLocalPosition({point.x, point.y, 0});
}

// Turns a path into control points for a smooth curve through the same points. Each inner point
// gets a handle before and after it, parallel to the line between its neighbours, and each end
// gets one handle. n points give 3n - 2, the count a chain of n - 1 cubic Bezier pieces needs: 3
// become 7.
std::vector<engine::Vector2> SelectAreaView::CalcCtrlPoints(const std::vector<engine::Vector2>& points) {
  // Shorter paths have no inner point, so they come back unchanged, and inner.front() below can
  // rely on an entry.
  if (points.size() < 3) return points;
  constexpr float k = 0.18f;
  std::vector<engine::Vector2> inner;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const engine::Vector2 prev = points[i - 1];
    const engine::Vector2 p = points[i];
    const engine::Vector2 next = points[i + 1];
    // For (0,0), (100,0), (100,100) the middle point gets the handles (82,-18) and (118,18), which
    // lie on one straight line through it, so the curve has no corner there.
    inner.push_back({p.x + k * (prev.x - next.x), p.y + k * (prev.y - next.y)});
    inner.push_back(p);
    inner.push_back({p.x + k * (next.x - prev.x), p.y + k * (next.y - prev.y)});
  }
  const engine::Vector2 first = points.front();
  const engine::Vector2 last = points.back();
  std::vector<engine::Vector2> out;
  out.push_back(first);
  // The end handles lean towards the nearest inner handle: in the same example (14.76,-3.24) at
  // the start and (103.24,85.24) at the end.
  out.push_back({first.x + k * (inner.front().x - first.x), first.y + k * (inner.front().y - first.y)});
  out.insert(out.end(), inner.begin(), inner.end());
  out.push_back({last.x + k * (inner.back().x - last.x), last.y + k * (inner.back().y - last.y)});
  out.push_back(last);
  return out;
}
