/*
 * Runs the daily gift: the player opens one of three shuffled boxes, sees the prize and collects
 * it. Init prepares the boxes, OpenRewardBox draws the prize and marks it as waiting, and the
 * collect or close button pays it through CollectReward before ExitDialog pops the dialog. The
 * flags opened, isWaitCollect, isCollected and exiting move this sequence forward and keep a
 * repeated tap from drawing, paying or closing twice.
 */
#include "screens/meta/daily_bonus_dialog.h"

#include <algorithm>

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/string_format.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

namespace {

// Pushed under the dialog's name by InitTopBar and popped under the same name by ExitDialog; the
// two must stay paired.
constexpr int kTopBarState = TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE;

// Formats with the current language's digit grouping: 1500 becomes "+1,500" where the comma
// separates thousands. If formatting fails, the result is the ungrouped "+1500".
std::string CoinText(int num) {
  const LocalizationManager* texts = LocalizationManager::Instance();
  const NumberCulture culture = texts->CurrentCulture().value_or(NumberCulture());
  CompositeFormatResult r = CompositeFormat("+{0:N0}", {num}, culture);
  return r.ok ? r.text : "+" + std::to_string(num);
}

}  // namespace

void DailyBonusDialog::SetView(ViewBase* view) { view_ = dynamic_cast<DailyBonusView*>(view); }

void DailyBonusDialog::OnSceneRouted(const GameEvent& request) {
  if (dynamic_cast<const SceneEvents::OpenDailyBonusDialog*>(&request)) Init();
}

void DailyBonusDialog::Init() {
  InitTopBar();
  ShuffleBoxes();
  DailyBonusView* v = view_.Get();
  QM_ENSURE(v);
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (v->reward1Button) v->reward1Button->onClick().AddListener(this, [this] { OnReward1ButtonClick(); });
  if (v->reward2Button) v->reward2Button->onClick().AddListener(this, [this] { OnReward2ButtonClick(); });
  if (v->reward3Button) v->reward3Button->onClick().AddListener(this, [this] { OnReward3ButtonClick(); });
  if (v->collectButton) v->collectButton->onClick().AddListener(this, [this] { OnCollectButtonClick(); });
  // A table that cannot give a prize offers no box to open: the player can only close, which
  // records nothing.
  if (!AnythingToDraw()) {
    engine::Log::Warning("DailyBonus", "the daily gift table has no prize to draw; the boxes stay shut");
    SetBoxesInteractable(false);
    if (v->coinText) v->coinText->SetText(CoinText(0));
  }
}

void DailyBonusDialog::InitTopBar() { CommonTopLayer::PushState(DialogName(), kTopBarState); }

// Swaps only the places of the boxes; each keeps its index, button and sprites. Both loops skip
// missing boxes in the same way, so there is exactly one position for each box that is moved.
void DailyBonusDialog::ShuffleBoxes() {
  DailyBonusView* v = view_.Get();
  QM_ENSURE(v);
  std::vector<engine::Vector3> positions;
  for (const auto& box : v->boxesTrans) {
    if (box) positions.push_back(box->localPosition());
  }
  GameUtils::Shuffle(positions);
  std::size_t next = 0;
  for (const auto& box : v->boxesTrans) {
    if (box) box->SetLocalPosition(positions[next++]);
  }
}

void DailyBonusDialog::SetBoxesInteractable(bool interactable) {
  DailyBonusView* v = view_.Get();
  QM_ENSURE(v);
  for (engine::Button* b : {v->reward1Button.Get(), v->reward2Button.Get(), v->reward3Button.Get()}) {
    if (b) b->SetInteractable(interactable);
  }
}

// True as soon as one row has a positive weight, the same condition under which DrawReward has
// something to pick.
bool DailyBonusDialog::AnythingToDraw() {
  for (const auto& row : TableManager::Instance().GetDailyGift().entries()) {
    if (row && row->Weight() > 0) return true;
  }
  return false;
}

// Picks a row by weight, or null when the pick is out of range. Missing rows keep a place with
// weight 0, so the drawn index still matches the table: weights 5, -2 and a missing row become 5,
// 0, 0, and only row 0 can be drawn.
TableDailyGift::EntryPtr DailyBonusDialog::DrawReward() {
  const auto& rows = TableManager::Instance().GetDailyGift().entries();
  std::vector<int> weights;
  weights.reserve(rows.size());
  // A negative weight would make the running sum meaningless: it counts as never drawn.
  for (const auto& row : rows) weights.push_back(row ? std::max(0, row->Weight()) : 0);
  const int index = GameUtils::RandomWithWeight(weights);
  if (index < 0 || index >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(index)];
}

// The prize is drawn at the tap and does not depend on the box; the index only decides where the
// animation starts, and the sprites how the prize looks.
void DailyBonusDialog::OpenRewardBox(int index, const std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
  DailyBonusView* v = view_.Get();
  if (!v || opened || exiting) return;
  reward = DrawReward();
  // With no prize, isWaitCollect stays false, so closing the dialog pays and records nothing.
  if (!reward) {
    SetBoxesInteractable(false);
    if (v->coinText) v->coinText->SetText(CoinText(0));
    return;
  }
  opened = true;
  SetBoxesInteractable(false);
  if (v->state1Go) v->state1Go->SetActive(false);
  if (v->state2Go) {
    v->state2Go->SetActive(true);
    if (auto* clip = v->state2Go->GetComponent<engine::Animation>()) clip->Play();
  }
  // The shorter list sets the limit: three sprites for two images fill two, and images beyond the
  // sprites keep what they had.
  const std::size_t shown = std::min(sprites.size(), v->rewardImages.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (v->rewardImages[i]) v->rewardImages[i]->SetSprite(sprites[i]);
  }
  if (engine::Animation* box = v->boxAnim.Get()) {
    engine::Transform* boxT = box->gameObject()->transform();
    if (index >= 0 && index < static_cast<int>(v->boxesTrans.size()) &&
        v->boxesTrans[static_cast<std::size_t>(index)]) {
      // World positions are used because the animated box and the tapped one need not share a
      // parent. The jump afterwards ends at a local position.
      boxT->SetPosition(v->boxesTrans[static_cast<std::size_t>(index)]->position());
    }
    // An earlier jump is stopped first, so that two tweens never move the box together.
    GameUtils::SafeKillTween(jumpTween, false);
    jumpTween = engine::Tweens::LocalJump(boxT, {0, -10, 0}, 100, 1, 0.5f);
    box->Play();
  }
  if (v->coinText) v->coinText->SetText(CoinText(reward->Num()));
  isWaitCollect = true;
  PlaySound("e_ui_box_open", 1.0f);
  engine::Ref<DailyBonusView> viewRef(v);
  // The view is checked again when the delay ends, since it may have been destroyed meanwhile.
  collectClipCall = MonoBehaviourExt::Delay(this, 2.0, [viewRef] {
    DailyBonusView* view = viewRef.Get();
    if (!view || !view->collectButton) return;
    if (auto* clip = view->collectButton->gameObject()->GetComponent<engine::Animation>()) clip->Play();
  });
}

void DailyBonusDialog::OnReward1ButtonClick() {
  if (DailyBonusView* v = view_.Get()) OpenRewardBox(0, v->reward1Sprites);
}
void DailyBonusDialog::OnReward2ButtonClick() {
  if (DailyBonusView* v = view_.Get()) OpenRewardBox(1, v->reward2Sprites);
}
void DailyBonusDialog::OnReward3ButtonClick() {
  if (DailyBonusView* v = view_.Get()) OpenRewardBox(2, v->reward3Sprites);
}

// Pays at most once, as the flag is set before anything else happens. Without a runtime there is
// no payment, no recorded time and no event. The collect time comes from the server clock, not the
// device's.
void DailyBonusDialog::CollectReward() {
  if (isCollected || !reward) return;
  isCollected = true;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  runtime->GetUserData().UpdateCollectDailyBonusTime(runtime->ServerNowSeconds());
  engine::Vector3 from;
  if (DailyBonusView* v = view_.Get(); v && v->flyCoinFrom) from = v->flyCoinFrom->position();
  runtime->RewardAndPlayCoinAnim(from, reward->Num(), COIN_FLY_COUNT, "daily_bouns", nullptr, true);
  GetEventComp()->Send(BIEvents::LogDailyReward::Create(reward->Id()));
  GetEventComp()->Send(BIEvents::LogCoinGet::Create(reward->Num(), BIEvents::LogCoinGet::Reason::DAILY_REWARD));
}

void DailyBonusDialog::OnCollectButtonClick() {
  if (exiting) return;
  PlaySound("click", 1.0f);
  // A waiting prize is paid on the way out, and since the close button also lands here, closing an
  // opened box does not lose it.
  if (isWaitCollect) {
    isWaitCollect = false;
    CollectReward();
  }
  ExitDialog();
}

void DailyBonusDialog::OnCloseButtonClick() { OnCollectButtonClick(); }

void DailyBonusDialog::OnBackKey() {
  // Before a box is opened the back key does nothing; afterwards it acts as the close button and
  // so collects.
  if (isWaitCollect || isCollected) OnCloseButtonClick();
}

void DailyBonusDialog::ExitDialog() {
  if (exiting) return;
  exiting = true;
  UIManager::Instance()->PopDialog(this, nullptr, ShiftDir::None);
  CommonTopLayer::PopState(DialogName());
}

// Sends the title and text already translated, because the rule dialog shows them exactly as they
// arrive.
void DailyBonusDialog::OnRuleButtonClick() {
  PlaySound("click", 1.0f);
  const LocalizationManager* texts = LocalizationManager::Instance();
  GetEventComp()->Send(SceneEvents::OpenCommonRuleDialog::Create(
      texts->Translate("TID_CODE_RULES"), texts->Translate("TID_CODE_GP_DAILYREWARD_RULE_TEXT")));
}
