#include "ui/common_prompt_layer.h"

#include "core/game_event_component.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "ui/fly_templates.h"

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
  root->gameObject()->SetActive(true);
  SetPromptOffset(root, 1);

  engine::Ref<CommonPromptLayer> self = this;
  auto ratio = [self] { return self ? self->promptOffsetRatio : 0.0f; };
  auto setRatio = [self](float r) {
    if (self && self->promptTextRoot) self->SetPromptOffset(self->promptTextRoot.Get(), r);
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

void CommonPromptLayer::SetPromptOffset(engine::RectTransform* trans, float ratio) {
  promptOffsetRatio = ratio;
  if (!trans) return;
  const float h = trans->rect().height;
  trans->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, -(h * ratio), h);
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
