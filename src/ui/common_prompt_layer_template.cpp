#include "ui/common_prompt_layer_template.h"

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/common_prompt_layer.h"
#include "ui/fly_templates.h"

namespace {

using engine::GameObject;
using kit::Rect;

}  // namespace

void CommonPromptLayerTemplate::Register() {
  engine::Resources::RegisterTemplate(CommonPromptLayer::PATH, &Build);
  FlyTemplates::Register();
}

GameObject* CommonPromptLayerTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch("Common_Prompt_Layer", parent);
  root->SetActive(false);

  // The toast: a strip hung from the top edge with its card at its foot; the layer sizes the strip at each
  // toast so that the card lands where it covers nothing of the screen, and moves it above the edge and
  // back.
  GameObject* toast = kit::Band("PromptText", root->transform(), 1.0f, 0.0f, 480);
  GameObject* toastPanel = kit::Pinned("Panel", toast->transform(), {0.5f, 0}, {0, 10}, {940, 115});
  kit::Sprite(toastPanel, "panel");
  GameObject* toastText = kit::Stretch("Label", toastPanel->transform(), 22);
  engine::Text* label = kit::Label(toastText, "body", "", "ink");

  // The task-complete card.
  GameObject* card = Rect("TaskPrompt", root->transform(), {0, 560}, {860, 200});
  auto* cardGroup = card->AddComponent<engine::CanvasGroup>();
  kit::Sprite(card, "panel");
  GameObject* icon = Rect("Icon", card->transform(), {-330, 0}, {130, 130});
  engine::Image* iconImage = kit::Sprite(icon, "icon_gift");
  iconImage->SetPreserveAspect(true);
  GameObject* content = Rect("Content", card->transform(), {10, 0}, {460, 140});
  engine::Text* contentText = kit::Label(content, "body", "", engine::TextAnchor::MiddleLeft);
  GameObject* reward = Rect("Reward", card->transform(), {320, 0}, {180, 80});
  kit::Sprite(Rect("Coin", reward->transform(), {-70, 0}, {64, 64}), "icon_coin")->SetPreserveAspect(true);
  GameObject* rewardNum = Rect("Num", reward->transform(), {30, 0}, {130, 64});
  engine::Text* rewardText = kit::Label(rewardNum, "counter", "", "ink");

  // The parent of every flight, at the layer's origin.
  GameObject* effect = kit::Stretch("Effect", root->transform());

  // The coin-amount tip, at the foot of the top bar's coin display and above the screen's title.
  GameObject* tip = kit::Pinned("TipCoinNum", root->transform(), {1, 1}, {-70, -140}, {200, 70});
  tip->transform()->SetLocalScale({0, 0, 0});
  kit::Sprite(tip, "currency_pill");
  GameObject* tipNum = kit::Stretch("Num", tip->transform(), 8);
  engine::Text* tipText = kit::Label(tipNum, "counter", "", "goldLight");
  auto* tipClips = tip->AddComponent<engine::Animation>();
  auto tipOpen = kit::Clip("anim_TipCoinNum_open", 0.25f);
  tipOpen->Scale("", {{0.0f, {0, 0, 1}}, {0.18f, {1.1f, 1.1f, 1}}, {0.25f, {1, 1, 1}}});
  auto tipClose = kit::Clip("anim_TipCoinNum_close", 0.2f);
  tipClose->Scale("", {{0.0f, {1, 1, 1}}, {0.2f, {0, 0, 1}}});
  tipClips->AddClip(tipOpen);
  tipClips->AddClip(tipClose);

  // The hint receiver: a round target low on the screen that the bought hints fly into.
  GameObject* receiver = kit::Pinned("HintReceiver", root->transform(), {0.5f, 0}, {0, 420}, {200, 200});
  GameObject* receiverFace = Rect("Face", receiver->transform(), {0, 0}, {200, 200});
  receiverFace->transform()->SetLocalScale({0, 0, 0});
  kit::Sprite(receiverFace, "button_round_orange");
  kit::Sprite(Rect("Icon", receiverFace->transform(), {0, 6}, {120, 120}), "icon_booster")->SetPreserveAspect(true);
  auto* receiverClips = receiver->AddComponent<engine::Animation>();
  auto appear = kit::Clip("anim_HintReceiver_appear", 0.3f);
  appear->Scale("Face", {{0.0f, {0, 0, 1}}, {0.22f, {1.1f, 1.1f, 1}}, {0.3f, {1, 1, 1}}});
  auto jump = kit::Clip("anim_HintReceiver_jump", 0.3f);
  jump->Scale("Face", {{0.0f, {1, 1, 1}}, {0.12f, {1.25f, 0.85f, 1}}, {0.3f, {1, 1, 1}}});
  auto disappear = kit::Clip("anim_HintReceiver_disappear", 0.25f);
  disappear->Scale("Face", {{0.0f, {1, 1, 1}}, {0.25f, {0, 0, 1}}});
  receiverClips->AddClip(appear);
  receiverClips->AddClip(jump);
  receiverClips->AddClip(disappear);

  auto* layer = root->AddComponent<CommonPromptLayer>();
  layer->promptTextRoot = toast->transformAs<engine::RectTransform>();
  layer->promptLabel = label;
  layer->taskPromptGroup = cardGroup;
  layer->taskIcon = iconImage;
  layer->taskContentText = contentText;
  layer->taskRewardNumText = rewardText;
  layer->effect = effect->transform();
  layer->tipCoinNumGo = tip;
  layer->coinNumText = tipText;
  layer->hintReceiverAnim = receiverClips;
  layer->hintFlyTarget = receiverFace->transformAs<engine::RectTransform>();
  root->SetActive(true);
  return root;
}
