/*
 * Builds the daily bonus popup in code and registers that builder under the template path. Build
 * puts two scenes side by side on the same panel, the boxes to pick from and the opened box with
 * its prize, and stores references to their parts in DailyBonusView as it goes. The opened scene
 * is left inactive and its clips do not start by themselves, so the dialog decides when to switch
 * and what to play. The dialog component is added last, once the view has been filled.
 */
#include "screens/meta/daily_bonus_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/meta/daily_bonus_dialog.h"

using engine::GameObject;
using kit::Rect;

namespace {

// The order is shared by the box buttons, boxesTrans and the three sprite lists. A name must
// complete both "gift_box_" and "gift_box_open_": index 1 gives Box2 with gift_box_blue when
// closed and gift_box_open_blue when opened.
constexpr const char* kBoxLooks[3] = {"pink", "blue", "purple"};

engine::Animation* ClipPlayer(GameObject* go, std::shared_ptr<engine::AnimationClip> clip) {
  auto* player = go->AddComponent<engine::Animation>();
  // Without this the clip could start as soon as its object is shown, before the dialog asks for
  // it.
  player->playAutomatically = false;
  player->SetClip(std::move(clip));
  return player;
}

}  // namespace

void DailyBonusDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* DailyBonusDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(DailyBonusDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {960, 1180}, texts->Translate("TID_UI_DAILY_BONUS_TITLE"));
  engine::Transform* panel = popup.panel->transform();
  engine::Button* rule = kit::IconButton("RuleButton", panel, {-450, 560}, 100, "icon_help", "button_round_blue");

  auto* view = root->AddComponent<DailyBonusView>();
  view->closeButton = popup.close;

  // Choosing: the three closed boxes.
  GameObject* state1 = kit::Stretch("State1", panel);
  kit::Label(Rect("Pick", state1->transform(), {0, 330}, {800, 90}), "body",
             texts->Translate("TID_UI_DAILY_BONUS_PICK"));
  engine::Button* boxes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string look = kBoxLooks[i];
    // x runs -290, 0, 290; with boxes 260 wide that leaves a gap of 30 between neighbours.
    boxes[i] = kit::SpriteButton("Box" + std::to_string(i + 1), state1->transform(), {-290.0f + 290.0f * i, 40},
                                 {260, 260}, "gift_box_" + look);
    view->boxesTrans.emplace_back(boxes[i]->gameObject()->transformAs<engine::RectTransform>());
    // Bound by reference, so the assignment below fills the view's own list rather than a copy.
    auto& sprites = i == 0 ? view->reward1Sprites : i == 1 ? view->reward2Sprites : view->reward3Sprites;
    // Opened box first, coins second: the same order as rewardImages below, so a sprite and its
    // image share an index. Change both together.
    sprites = {engine::SpriteAtlas::Find("gift_box_open_" + look), engine::SpriteAtlas::Find("coin_pile")};
  }
  view->state1Go = state1;
  view->reward1Button = boxes[0];
  view->reward2Button = boxes[1];
  view->reward3Button = boxes[2];

  // Opened: the glow, the box that jumps in from the chosen place, the prize and collect.
  GameObject* state2 = kit::Stretch("State2", panel);
  GameObject* glow = Rect("Glow", state2->transform(), {0, 90}, {560, 560});
  kit::Sprite(glow, "glow_rays");
  GameObject* box = Rect("BoxAnim", state2->transform(), {0, -10}, {320, 320});
  GameObject* openBox = Rect("OpenBox", box->transform(), {0, 0}, {300, 300});
  // Pink is only the initial look; the image is exposed through rewardImages so that the chosen
  // box's sprites can replace it.
  engine::Image* openBoxImage = kit::Sprite(openBox, "gift_box_open_pink");
  openBoxImage->SetPreserveAspect(true);
  GameObject* coins = Rect("Coins", box->transform(), {0, 130}, {220, 160});
  engine::Image* coinsImage = kit::Sprite(coins, "coin_pile");
  coinsImage->SetPreserveAspect(true);
  auto boxClip = kit::Clip("anim_box_open", 0.5f);
  // The key names the child of BoxAnim created above, so renaming that child breaks the clip. The
  // coins grow from 0.2 to 1.15 at 0.35 s, then settle at full size at 0.5 s.
  boxClip->Scale("Coins", {{0.0f, {0.2f, 0.2f, 1}}, {0.35f, {1.15f, 1.15f, 1}}, {0.5f, {1, 1, 1}}});
  view->boxAnim = ClipPlayer(box, boxClip);
  view->rewardImages = {openBoxImage, coinsImage};

  GameObject* coinRow = Rect("Prize", state2->transform(), {0, -260}, {520, 120});
  kit::Fill(coinRow, "night", 0.45f);
  kit::Sprite(Rect("Coin", coinRow->transform(), {-170, 0}, {96, 96}), "icon_coin")->SetPreserveAspect(true);
  view->coinText = kit::Label(Rect("CoinText", coinRow->transform(), {50, 0}, {340, 100}), "counter", "+0");
  // Has no image of its own; it only marks a position for the flying coins.
  GameObject* flyFrom = Rect("FlyCoinFrom", state2->transform(), {0, 120}, {10, 10});
  view->flyCoinFrom = flyFrom->transformAs<engine::RectTransform>();

  engine::Button* collect = kit::SpriteButton("CollectButton", state2->transform(), {0, -440}, {440, 130},
                                              "button_green", texts->Translate("TID_UI_COLLECT"));
  auto pulse = kit::Clip("anim_collect_pulse", 0.6f);
  // Starts and ends at scale 1 with the peak of 1.08 halfway, so a finished pulse leaves the
  // button at its normal size.
  pulse->Scale("", {{0.0f, {1, 1, 1}}, {0.3f, {1.08f, 1.08f, 1}}, {0.6f, {1, 1, 1}}});
  ClipPlayer(collect->gameObject(), pulse);
  view->collectButton = collect;

  auto scene = kit::Clip("anim_bonus_opened", 0.6f);
  scene->Scale("Glow", {{0.0f, {0.3f, 0.3f, 1}}, {0.6f, {1, 1, 1}}});
  scene->RotationZ("Glow", {{0.0f, -30.0f}, {0.6f, 0.0f}});
  // Two zero keys keep the prize row hidden for the first 0.3 s while the glow is still growing;
  // it then overshoots to 1.1 at 0.5 s and rests at 1 at 0.6 s. "Glow" and "Prize" must match the
  // names of the children of State2.
  scene->Scale("Prize", {{0.0f, {0, 0, 1}}, {0.3f, {0, 0, 1}}, {0.5f, {1.1f, 1.1f, 1}}, {0.6f, {1, 1, 1}}});
  ClipPlayer(state2, scene);
  view->state2Go = state2;
  state2->SetActive(false);

  auto* dialog = root->AddComponent<DailyBonusDialog>();
  // Wired here because the view has no field for the rule button.
  rule->onClick().AddListener(dialog, [dialog] { dialog->OnRuleButtonClick(); });
  return root;
}
