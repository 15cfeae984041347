/*
 * Fades, pulses and shakes the linked-letters panel and lays its letters out, either as pooled
 * blocks or as one label. Show and Hide share fadeTween and flip isShowing at once, so a call that
 * reverses a running fade is accepted and replaces it. The pulse and the shake share animTween in
 * the same way. Both SetChars variants upper-case the letters, place them and then fit the board
 * to them through SetBoardWidth. GetLetterPositions reads the layout left by the last SetChars, so
 * it must be called after it.
 */
#include "screens/stack/linked_area_view.h"

#include "core/game_utils.h"
#include "data/letter_block.h"
#include "engine/ascii.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "runtime/reusable_game_object_manager.h"

namespace {

// Both variants go through this, so blocks and label show the same letter case. The units are
// appended one by one and the whole string is upper-cased at the end.
std::string UpperLetters(const std::vector<char16_t>& chars) {
  std::string text;
  for (char16_t ch : chars) AppendLetterUnit(text, ch);
  return engine::AsciiUpper(text);
}

}  // namespace

// ---- the panel ----

void LinkedAreaView::Init(engine::Color) {
  // Starting at 0 gives the first Show a full fade-in. isShowing is left alone.
  if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

// Without a canvas group nothing can fade, so the panel counts as fully opaque.
float LinkedAreaView::Alpha() const { return canvasGroup ? canvasGroup->alpha() : 1.0f; }

// Only the width changes; the height stays as the template set it.
void LinkedAreaView::SetBoardWidth(float width) {
  if (engine::RectTransform* board = linkedAreaBoard.Get()) board->SetSizeDelta({width, board->sizeDelta().y});
}

void LinkedAreaView::Show() {
  if (isShowing) return;
  isShowing = true;
  // Stopping a running fade-out without completing it also drops its final step, which would
  // otherwise deactivate the panel that is being shown again.
  GameUtils::SafeKillTween(fadeTween, false);
  gameObject()->SetActive(true);
  if (!canvasGroup) return;
  // The tween can outlast the panel, so its handler holds a weak handle and checks it before
  // touching the panel.
  engine::Ref<LinkedAreaView> self(this);
  fadeTween = engine::Tweens::Fade(canvasGroup.Get(), 1.0f, SHOW_DURATION).OnComplete([self] {
    if (LinkedAreaView* panel = self.Get()) panel->fadeTween = engine::Tween();
  });
}

void LinkedAreaView::Hide() {
  if (!isShowing) return;
  // Cleared before the fade ends, so a Show during the fade-out is not turned away by its guard.
  isShowing = false;
  GameUtils::SafeKillTween(fadeTween, false);
  engine::Ref<LinkedAreaView> self(this);
  // Shared by both ways out: run at the end of the fade, or directly when there is no canvas group
  // to fade.
  auto done = [self] {
    if (LinkedAreaView* panel = self.Get()) {
      panel->fadeTween = engine::Tween();
      panel->gameObject()->SetActive(false);
    }
  };
  if (!canvasGroup) {
    done();
    return;
  }
  fadeTween = engine::Tweens::Fade(canvasGroup.Get(), 0.0f, HIDE_DURATION).OnComplete(done);
}

void LinkedAreaView::DoSpelledAnim() {
  GameUtils::SafeKillTween(animTween, false);
  engine::Transform* t = transform();
  // A pulse stopped halfway leaves the panel enlarged, by up to 1.3 times, so each pulse starts
  // again from normal size.
  t->SetLocalScale(engine::Vector3::One());
  engine::Sequence pulse = engine::Tweens::CreateSequence(gameObject());
  pulse.Append(engine::Tweens::Scale(t, 1.3f, 0.1f));
  pulse.Append(engine::Tweens::Scale(t, 1.0f, 0.1f));
  engine::Ref<LinkedAreaView> self(this);
  pulse.OnComplete([self] {
    if (LinkedAreaView* panel = self.Get()) panel->animTween = engine::Tween();
  });
  animTween = pulse;
}

void LinkedAreaView::DoErrorAnim() {
  GameUtils::SafeKillTween(animTween, false);
  engine::Transform* t = transform();
  engine::Sequence shake = engine::Tweens::CreateSequence(gameObject());
  // Five moves of 0.1 s make 0.5 s, as long as HIDE_DURATION, so the shake and the fade-out end
  // together. The last move brings the panel back to local x 0.
  for (float x : {-20.0f, 20.0f, -20.0f, 20.0f, 0.0f}) shake.Append(engine::Tweens::LocalMoveX(t, x, 0.1f));
  engine::Ref<LinkedAreaView> self(this);
  shake.OnComplete([self] {
    if (LinkedAreaView* panel = self.Get()) panel->animTween = engine::Tween();
  });
  animTween = shake;
  // Hide touches only fadeTween, so it does not stop the shake just stored in animTween.
  Hide();
}

void LinkedAreaView::OnDestroy() {
  GameUtils::SafeKillTween(animTween, false);
  GameUtils::SafeKillTween(fadeTween, false);
  ComponentBase::OnDestroy();
}

// ---- the letter block ----

LinkedAreaLetterView* LinkedAreaLetterView::Create(engine::RectTransform* parent, int themeId) {
  engine::GameObject* go =
      ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::LinkedAreaLetterView, themeId);
  if (!go) return nullptr;
  auto* view = go->GetComponent<LinkedAreaLetterView>();
  if (!view) return nullptr;
  go->transform()->SetParent(parent, false);
  // Recycle hands this id back to the pool, so it must be the one the block was fetched with.
  view->themeId = themeId;
  return view;
}

void LinkedAreaLetterView::Recycle() {
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::LinkedAreaLetterView, gameObject(), themeId);
}

void LinkedAreaLetterView::SetLetter(char16_t ch) {
  if (letterText) letterText->SetText(UpperLetters({ch}));
}

// ---- block variant ----

void LinkedAreaWithPrefab::SetChars(const std::vector<char16_t>& chars) {
  const std::size_t n = chars.size();
  // Blocks already held are reused, and only the difference in count is fetched or returned. If
  // the pool yields no block the loop stops, leaving fewer blocks than letters.
  while (letterViews.size() < n) {
    LinkedAreaLetterView* block = LinkedAreaLetterView::Create(content.Get(), 0);
    if (!block) break;
    letterViews.emplace_back(block);
  }
  while (letterViews.size() > n) {
    if (LinkedAreaLetterView* block = letterViews.back().Get()) block->Recycle();
    letterViews.pop_back();
  }
  // The pitch is the block template's own width, read from a probe block each time.
  float w = 0.0f;
  if (LinkedAreaLetterView* probe = LinkedAreaLetterView::Create(content.Get(), 0)) {
    if (engine::RectTransform* rt = probe->rectTransfrom()) w = rt->rect().width;
    probe->Recycle();
  }
  // Counts the blocks really held, not the letters asked for, so a short row is still centred. The
  // count never exceeds n, which keeps chars[i] in range below.
  const float count = static_cast<float>(letterViews.size());
  for (std::size_t i = 0; i < letterViews.size(); ++i) {
    LinkedAreaLetterView* block = letterViews[i].Get();
    if (!block) continue;
    block->SetLetter(chars[i]);
    // Centres the row on x 0: with w = 100 and three blocks the positions are -100, 0 and 100, and
    // the board becomes 300 + 80 = 380 wide. With no letters only the padding of 80 remains.
    block->transform()->SetLocalPosition({w * static_cast<float>(i) - w * (count - 1) * 0.5f, 0, 0});
  }
  SetBoardWidth(w * count + BOARD_PADDING);
}

std::vector<engine::Vector3> LinkedAreaWithPrefab::GetLetterPositions() {
  std::vector<engine::Vector3> positions;
  positions.reserve(letterViews.size());
  for (const auto& block : letterViews) {
    // A block that no longer exists is skipped, so the result can be shorter than letterViews and
    // later entries move up.
    if (LinkedAreaLetterView* view = block.Get()) positions.push_back(view->transform()->position());
  }
  return positions;
}

void LinkedAreaWithPrefab::OnDestroy() {
  LinkedAreaView::OnDestroy();
  // Asks for the pool only if it still exists, so teardown works without one; the handles are
  // dropped either way.
  auto* pool = ReusableGameObjectManager::InstanceIfExists();
  for (auto& block : letterViews) {
    if (LinkedAreaLetterView* view = block.Get(); view && pool) view->Recycle();
  }
  letterViews.clear();
}

// ---- text variant ----

void LinkedAreaWithText::SetChars(const std::vector<char16_t>& chars) {
  if (!linkedText) return;
  linkedText->SetText(UpperLetters(chars));
  // The width is measured after the new text is set, since it depends on that text.
  SetBoardWidth(linkedText->preferredWidth() + BOARD_PADDING);
}

std::vector<float> LinkedAreaWithText::GetLetterOffsetX() const {
  std::vector<float> offsets;
  if (!linkedText) return offsets;
  for (const engine::CharacterQuad& quad : linkedText->characterQuads()) {
    // The mean of two corners' x: corners at 10 and 30 give a centre of 20.
    offsets.push_back((quad.corners[0].x + quad.corners[1].x) * 0.5f);
  }
  return offsets;
}

std::vector<engine::Vector3> LinkedAreaWithText::GetLetterPositions() {
  std::vector<engine::Vector3> positions;
  if (!linkedText) return positions;
  engine::Transform* t = linkedText->transform();
  // Each point lies on the label's local y = 0 line, whatever the glyph's height, and is then
  // turned into world space.
  for (float x : GetLetterOffsetX()) positions.push_back(t->TransformPoint({x, 0, 0}));
  return positions;
}
