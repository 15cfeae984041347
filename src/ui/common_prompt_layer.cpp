#include "ui/common_prompt_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "core/game_dialog_base.h"
#include "core/game_event_component.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/ui_system.h"
#include "runtime/audio_manager.h"
#include "ui/fly_templates.h"

namespace {

// A rectangle in the layer's space.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Crosses(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  float Area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
  Box Cut(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Shares of the canvas: a picture larger than a fifth is a background, a panel or a shade, which a
// toast may lie on; one larger than a fiftieth (a thumbnail, a card such as the hall's title card)
// it may cover when nothing else is left; a smaller one (a badge, an icon, a lock, a pill) it never
// covers if it can help it. A picture over a tenth drawn later hides what lies under it.
constexpr float kLargestCard = 0.2f;
constexpr float kLargestMark = 0.1f;
constexpr float kLargestSmallMark = 0.02f;

bool TakesTouches(const engine::Graphic& g) {
  const auto* button = g.gameObject()->GetComponent<engine::Button>();
  return button && button->isActiveAndEnabled() && button->interactable() && g.raycastTarget();
}

float AreaShare(const engine::Rect& world, float canvasUnit) {
  return world.width * world.height / (1080.0f * 1920.0f * canvasUnit * canvasUnit);
}

// What a graphic shows that a toast must leave free, in world units: a label's letters, a button's face, a
// picture up to a card's size; none for a backdrop.
std::optional<engine::Rect> KeptClear(const engine::Graphic& g, float canvasUnit) {
  if (const auto* text = dynamic_cast<const engine::Text*>(&g)) {
    if (text->text().empty()) return std::nullopt;
    const engine::Affine m = text->transform()->LocalToWorld();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const engine::CharacterQuad& q : text->characterQuads()) {
      if (!q.visible) continue;
      for (const engine::Vector3& c : q.corners) {
        const engine::Vector3 w = m.Point(c);
        x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
      }
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
  }
  const engine::RectTransform* rt = g.rectTransform();
  if (!rt) return std::nullopt;
  const engine::Rect r = rt->worldRect();
  if (!TakesTouches(g) && AreaShare(r, canvasUnit) > kLargestCard) return std::nullopt;
  return r;
}

// A dialog on its way out: what it shows now is gone by the time the toast is read.
bool OnAClosingDialog(const engine::GameObject* go) {
  for (const engine::Transform* t = go->transform(); t; t = t->parent()) {
    if (const auto* dialog = t->gameObject()->GetComponent<GameDialogBase>()) return dialog->IsClosing;
  }
  return false;
}

}  // namespace

void CommonPromptLayer::Load() {
  FlyTemplates::RegisterPools();
  if (UIManager* ui = UIManager::Instance()) ui->LoadFloatLayer(PATH, SORTING_ORDER);
}

void CommonPromptLayer::Awake() {
  FloatLayerBase::Awake();
  if (promptTextRoot) promptTextRoot->gameObject()->SetActive(false);
  if (taskPromptGroup) taskPromptGroup->gameObject()->SetActive(false);
  // The caller's text, never markup: a word in angle brackets shows as typed.
  if (promptLabel) promptLabel->SetSupportRichText(false);

  EventRegistrar events = GetEventComp();
  events->Listen<UIEvents::ShowPromptText>([this](const UIEvents::ShowPromptText& e) { ShowPromptText(e.text); });
  events->Listen<UIEvents::ShowTaskCompletePrompt>([this](const UIEvents::ShowTaskCompletePrompt& e) {
    if (e.data) taskPromptDatas.push_back(*e.data);
  });
  events->Listen<UIEvents::PlayFlyLetterCoinAnim>([this](const UIEvents::PlayFlyLetterCoinAnim& e) {
    PlayFlyLetterCoinAnim(e.fromScale, e.toScale, e.fromPos, e.delay, e.flyTime, e.onCoinFlyEnd);
  });
  events->Listen<UIEvents::PlayFlyCoinAnim>([this](const UIEvents::PlayFlyCoinAnim& e) {
    StartCoroutine(PlayFlyCoinAnim(e.num, e.from, e.to, e.flyTime, e.onFlyEnd, e.onComplete, e.repeat, e.explode));
  });
  events->Listen<UIEvents::PlayFlyEnergyAnim>([this](const UIEvents::PlayFlyEnergyAnim& e) {
    PlayFlyEnergyAnim(e.fromScale, e.toScale, e.fromPos, e.toPos, e.delay, e.flyTime, e.onFlyEnd);
  });
  events->Listen<UIEvents::PlayFlyHintAnim>([this](const UIEvents::PlayFlyHintAnim& e) {
    const engine::Vector3 to = hintFlyTarget ? hintFlyTarget->position() : engine::Vector3{};
    StartCoroutine(PlayFlyHintAnim(e.type, e.from, to, e.flyTime, e.onFlyEnd, e.onComplete, e.repeat));
  });
  events->Listen<UIEvents::ShowHintReceiver>([this](const UIEvents::ShowHintReceiver&) { ShowHintReceiver(); });
  events->Listen<UIEvents::HideHintReceiver>([this](const UIEvents::HideHintReceiver&) { HideHintReceiver(); });
  StartCoroutine(CheckTaskPrompts());
}

void CommonPromptLayer::OnDestroy() {
  promptTween.Kill(false);
  taskPromptTween.Kill(false);
}

// ---- toast ---------------------------------------------------------------------------------------

void CommonPromptLayer::ShowPromptText(const std::string& text) {
  promptTween.Kill(false);
  promptTween = {};
  engine::RectTransform* root = promptTextRoot.Get();
  if (!root) return;
  if (promptLabel) promptLabel->SetText(text);
  FitPromptCard();
  root->gameObject()->SetActive(true);
  SetPromptOffset(root, 1);

  engine::Ref<CommonPromptLayer> self = this;
  auto ratio = [self] { return self ? self->promptOffsetRatio : 0.0f; };
  // The landing place is chosen on the toast's first frame, above the edge still: by then the sender
  // has done what it does beside the toast (a waiting overlay hidden, a pop-up on its way out).
  auto placed = std::make_shared<bool>(false);
  auto setRatio = [self, placed](float r) {
    if (!self || !self->promptTextRoot) return;
    engine::RectTransform* strip = self->promptTextRoot.Get();
    if (!*placed) {
      *placed = true;
      if (const float depth = self->ToastDepth(); depth > 0)
        strip->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, 0, depth);
    }
    self->SetPromptOffset(strip, r);
  };
  engine::Sequence seq = engine::Tweens::CreateSequence(this);
  seq.Append(engine::Tweens::Float(this, ratio, setRatio, 0.0f, TOAST_IN).SetEase(engine::Ease::OutBack))
      .AppendInterval(TOAST_HOLD)
      .Append(engine::Tweens::Float(this, ratio, setRatio, 1.0f, TOAST_OUT).SetEase(engine::Ease::OutSine))
      .AppendCallback([self] {
        if (self && self->promptTextRoot) self->promptTextRoot->gameObject()->SetActive(false);
      });
  seq.OnKill([self] {
    if (self) self->promptTween = {};
  });
  promptTween = seq;
}

void CommonPromptLayer::FitPromptCard() {
  engine::Text* label = promptLabel.Get();
  engine::RectTransform* box = label ? label->rectTransform() : nullptr;
  auto* card = box ? dynamic_cast<engine::RectTransform*>(box->parent()) : nullptr;
  if (!card) return;
  if (promptCardHeight <= 0) {
    promptCardHeight = card->rect().height;
    promptTextInset = (card->rect().height - box->rect().height) / 2;
  }
  const float cardWidth = card->rect().width, full = cardWidth - 2 * promptTextInset;
  if (full <= 0) return;
  engine::TextGenerationSettings s = label->GetGenerationSettings({full, 0});
  s.scaleFactor = 1.0f;
  s.resizeTextForBestFit = false;
  engine::TextGenerator probe;
  auto heightAt = [&](float width) {
    s.generationExtents = {width, 0};
    return probe.GetPreferredHeight(label->text(), s);
  };
  const float height = heightAt(full);
  engine::TextGenerationSettings oneLine = s;
  oneLine.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  const float lineHeight = probe.GetPreferredHeight(label->text(), oneLine);
  const float lines = lineHeight > 0 ? std::max(1.0f, std::round(height / lineHeight)) : 1.0f;
  // The narrowest box that keeps as few lines evens them out; none is narrower than the text over them.
  float lo = std::max(1.0f, std::min(full, probe.GetPreferredWidth(label->text(), oneLine) / lines) - 1), hi = full;
  while (hi - lo > 2) {
    const float mid = (lo + hi) / 2;
    (heightAt(mid) <= height + 0.5f ? hi : lo) = mid;
  }
  box->SetSizeDelta({hi - cardWidth, box->sizeDelta().y});
  card->SetSizeDelta({card->sizeDelta().x, std::max(promptCardHeight, height + 2 * promptTextInset)});
}

void CommonPromptLayer::SetPromptOffset(engine::RectTransform* trans, float ratio) {
  promptOffsetRatio = ratio;
  if (!trans) return;
  const float h = trans->rect().height;
  trans->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, -(h * ratio), h);
}

float CommonPromptLayer::ToastDepth() const {
  engine::RectTransform* strip = promptTextRoot.Get();
  auto* layer = strip ? dynamic_cast<engine::RectTransform*>(strip->parent()) : nullptr;
  auto* card = promptLabel ? dynamic_cast<engine::RectTransform*>(promptLabel->transform()->parent()) : nullptr;
  if (!layer || !card || !card->IsChildOf(strip)) return 0;
  // The card keeps its place at the strip's foot: its height and the gap under it are the template's.
  auto toLayer = [layer](const engine::Rect& world) {
    const engine::Vector3 a = layer->InverseTransformPoint({world.xMin(), world.yMin(), 0});
    const engine::Vector3 b = layer->InverseTransformPoint({world.xMax(), world.yMax(), 0});
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  const Box stripBox = toLayer(strip->worldRect()), cardBox = toLayer(card->worldRect());
  const float gap = cardBox.y0 - stripBox.y0, height = cardBox.y1 - cardBox.y0;
  const engine::Rect area = layer->rect();
  const float top = area.yMax(), bottom = area.yMin();
  const engine::Vector3 unitA = layer->TransformPoint({0, 0, 0}), unitB = layer->TransformPoint({1, 0, 0});
  const float canvasUnit = std::max(1e-6f, std::abs(unitB.x - unitA.x));

  struct Kept {
    Box box;
    bool shown = true;     // not under a pop-up's opaque panel or picture for now
    bool picture = false;  // a thumbnail or a card, not a label, a button or a small mark
  };
  std::vector<engine::DrawEntry> list = engine::UISystem::BuildDrawList();
  std::erase_if(list, [this](const engine::DrawEntry& e) {
    return e.sortingOrder >= SORTING_ORDER || e.graphic->transform()->IsChildOf(transform()) ||
           OnAClosingDialog(e.graphic->gameObject());
  });
  std::vector<Kept> kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const engine::DrawEntry& e = list[i];
    // By its own colour, not its group's fade: a bar fading back in after a pop-up is there to stay.
    if (e.graphic->color().a < 0.3f) continue;
    const std::optional<engine::Rect> r = KeptClear(*e.graphic, canvasUnit);
    if (!r) continue;
    Kept k{toLayer(*r)};
    if (e.clip) k.box = k.box.Cut(toLayer(*e.clip));
    if (k.box.Area() <= 0) continue;
    k.picture = !dynamic_cast<const engine::Text*>(e.graphic) && !TakesTouches(*e.graphic) &&
                AreaShare(*r, canvasUnit) > kLargestSmallMark;
    const engine::Vector2 centre = r->center();
    for (std::size_t j = i + 1; j < list.size() && k.shown; ++j) {
      const engine::Graphic* over = list[j].graphic;
      if (dynamic_cast<const engine::Text*>(over) || over->drawColor().a < 0.9f || !over->rectTransform() ||
          over->transform()->IsChildOf(e.graphic->transform()))
        continue;
      engine::Rect o = over->rectTransform()->worldRect();
      if (AreaShare(o, canvasUnit) <= kLargestMark) continue;
      if (list[j].clip) {
        const engine::Rect& c = *list[j].clip;
        const float x0 = std::max(o.xMin(), c.xMin()), y0 = std::max(o.yMin(), c.yMin());
        o = engine::Rect::MinMax(x0, y0, std::max(x0, std::min(o.xMax(), c.xMax())),
                                 std::max(y0, std::min(o.yMax(), c.yMax())));
      }
      if (o.Contains(centre)) k.shown = false;
    }
    kept.push_back(k);
  }

  // From just under the top edge down, in steps of a few units, the first place free of: everything,
  // the hidden too; what shows now; what shows now but pictures; else the least covered place.
  constexpr float kMargin = 6.0f, kStep = 8.0f;
  enum class Free { Everything, Shown, ShownButPictures };
  float best = stripBox.y1 - stripBox.y0, bestCover = std::numeric_limits<float>::max();
  for (const Free free : {Free::Everything, Free::Shown, Free::ShownButPictures}) {
    for (float y1 = top - kMargin; y1 - height - gap - kMargin >= bottom; y1 -= kStep) {
      const Box place{cardBox.x0 - kMargin, y1 - height - kMargin, cardBox.x1 + kMargin, y1 + kMargin};
      float cover = 0, pictures = 0;
      for (const Kept& k : kept) {
        if ((free == Free::Everything || k.shown) && place.Crosses(k.box)) {
          (k.picture ? pictures : cover) += place.Cut(k.box).Area();
        }
      }
      const float depth = top - (y1 - height - gap);
      if (cover == 0 && (pictures == 0 || free == Free::ShownButPictures)) return depth;
      if (free == Free::Shown && cover + pictures < bestCover) bestCover = cover + pictures, best = depth;
    }
  }
  return best;
}

// ---- task-complete cards -------------------------------------------------------------------------

engine::Task CommonPromptLayer::CheckTaskPrompts() {
  while (true) {
    CheckAndShowNextTaskPrompt();
    co_await engine::WaitForSeconds(0.1);
  }
}

void CommonPromptLayer::CheckAndShowNextTaskPrompt() {
  if (isTaskPromptShowing || taskPromptDatas.empty()) return;
  TaskPromptData next = std::move(taskPromptDatas.front());
  taskPromptDatas.pop_front();
  ShowTaskPrompt(next);
}

void CommonPromptLayer::ShowTaskPrompt(const TaskPromptData& data) {
  taskPromptTween.Kill(false);
  taskPromptTween = {};
  isTaskPromptShowing = true;
  if (taskIcon) taskIcon->SetSprite(data.icon);
  if (taskContentText) taskContentText->SetText(data.text);
  if (taskRewardNumText) {
    LocalizationManager* l10n = LocalizationManager::Instance();
    taskRewardNumText->SetText(l10n ? l10n->TranslateFormat("TID_CODE_PLUS_NUM", {data.coin})
                                    : std::to_string(data.coin));
  }
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("e_game_achievement_upgrade", 1.0f);
  engine::CanvasGroup* group = taskPromptGroup.Get();
  if (!group) {
    isTaskPromptShowing = false;
    return;
  }
  group->gameObject()->SetActive(true);
  group->SetAlpha(0);
  engine::Ref<CommonPromptLayer> self = this;
  engine::Sequence seq = engine::Tweens::CreateSequence(this);
  seq.Append(engine::Tweens::Fade(group, 1.0f, 0.3f))
      .AppendInterval(2.0f)
      .Append(engine::Tweens::Fade(group, 0.0f, 0.5f))
      .AppendCallback([self] {
        if (self && self->taskPromptGroup) self->taskPromptGroup->gameObject()->SetActive(false);
      });
  seq.OnKill([self] {
    if (!self) return;
    self->taskPromptTween = {};
    self->isTaskPromptShowing = false;
  });
  taskPromptTween = seq;
}

// ---- hint receiver -------------------------------------------------------------------------------

void CommonPromptLayer::ShowHintReceiver() {
  if (isHintReceiverShow) return;
  isHintReceiverShow = true;
  if (engine::Animation* anim = hintReceiverAnim.Get()) {
    anim->Rewind();
    anim->Play("anim_HintReceiver_appear");
  }
}

void CommonPromptLayer::HideHintReceiver() {
  if (!isHintReceiverShow) return;
  isHintReceiverShow = false;
  if (engine::Animation* anim = hintReceiverAnim.Get()) {
    anim->Rewind();
    anim->Play("anim_HintReceiver_jump");
    anim->PlayQueued("anim_HintReceiver_disappear");
  }
}
