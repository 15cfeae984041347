#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "core/bi_events.h"
#include "core/dialog_view_base.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/game_view_dialog_base.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/base_puzzle_data.h"
#include "data/localization_manager.h"
#include "data/map_data.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/tables/table_level_bg_reward.h"
#include "data/tables/table_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/ad_manager.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/level_clear_rewards.h"
#include "screens/base/settlement_reward_views.h"
#include "screens/base/stack_screen_services.h"

// The references every mode's level-clear screen has, set by its template.
class BaseSettlementView : public DialogViewBase {
 public:
  engine::Ref<engine::RectTransform> levelClearTextTrans;
  engine::Ref<GiftBoxRewardView> giftBoxRewardView;
  engine::Ref<SkinRewardView> skinRewardView;
  engine::Ref<engine::Text> levelText;
  // Its clips end in "_open" and "_daiji" (the idle loop).
  engine::Ref<engine::GameObject> continueRootGo;
  engine::Ref<engine::Button> continueButton;
  engine::Ref<engine::Button> cashButton;
  engine::Ref<engine::Animation> cashIdleAnim;
  engine::Ref<engine::GameObject> energyGo;
  engine::Ref<engine::GameObject> energyOnGo;
};

// The level-clear screen every mode derives from, over its view holder TView (a BaseSettlementView).
// Scene routing pushes the mode's template and calls Init. A first clear advances the section's gift
// box (paying its coins when the section completes) and the background-skin reward, and may offer
// the cash reward, the rate-us prompt and an interstitial; every clear then shows the continue
// button, whose action is the mode's.
//
// The rewards are granted and saved when the clear happens (LevelClearRewards), or in Init for a clear
// that did not grant them; the enter sequence only shows them, so a run that ends before or during
// the sequence loses nothing.
//
// Lifetime: the enter sequence is a task of the dialog and ends with it; later callbacks (cash
// reward closed, pops) hold a weak handle and do nothing once the screen is gone.
template <class TView>
class BaseSettlementDialog : public GameViewDialogBase<TView> {
 public:
  static constexpr const char* ENTER_OPEN_SUFFIX = "_open";
  static constexpr const char* HIDE_SUFFIX = "_hide";
  static constexpr const char* IDLE_SUFFIX = "_daiji";
  static constexpr int SECTION_COIN_FLY_COUNT = 10;
  static constexpr int RATE_US_LEVEL = 10;

  void OnSceneRouted(const GameEvent& request) override {
    if (const auto* clear = dynamic_cast<const SceneEvents::SwitchToSettlementDialog*>(&request)) {
      Init(clear->puzzleType, clear->level, clear->firstPass, clear->combo);
    }
  }

  virtual void Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo);
  int GetNextLevel(int value) const;
  void InitTopBar();
  virtual void InitButtons();
  virtual void InitUI();
  // Plays the mode's display of the solved puzzle; returns how long to wait for it.
  virtual float PlayPuzzleAnim() { return 0.0f; }
  bool CheckPopRateUs();
  virtual void OnContinueButtonClick() {}
  void OnCashButtonClick();
  void DoAIStep(const std::string& command) override {
    if (nextLevel != level) OnContinueButtonClick();
  }
  // The enter sequence has reached its idle end.
  bool EnterAnimFinished() const { return enterAnimFinished; }
  // The cash reward service's answer (popCash: a cash reward dialog was shown and has closed):
  // rate-us after a cash reward, then the interstitial check.
  void AfterCash(bool popCash);

  PuzzleType puzzleType{};
  int level = 0;
  int nextLevel = 0;
  bool firstPass = false;
  std::shared_ptr<const SectionData> boxRewardSection;
  int oldBoxRewardProgress = 0;
  int newBoxRewardProgress = 0;
  bool canOpenBoxReward = false;
  TableLevelBgReward::EntryPtr bgRewardEntry;
  int oldBgRewardProgress = 0;
  int newBgRewardProgress = 0;
  bool canOpenBgReward = false;
  bool isEnergyMode = false;

 protected:
  engine::Task DoEnterAnim();
  // Continue's last step, after the mode's energy gate if it has one: the screen pops, then
  // `nextLevel` of its mode opens with the colours of the background shown now. Once per screen.
  void PopThenEnterNextLevel();

 private:
  static engine::WaitAwaiter Wait(double seconds) { return engine::WaitForSeconds(seconds); }

  // The balance before and after the section's coins were paid, for the flight that shows them.
  int sectionCoinFrom = 0;
  int sectionCoinTo = 0;
  bool enterAnimFinished = false;
  bool leaving = false;
};

// ---- implementation ----------------------------------------------------------------------------

template <class TView>
void BaseSettlementDialog<TView>::Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) {
  GameRuntime* runtime = GameRuntime::Instance();
  TView* v = this->View();
  isEnergyMode = runtime->IsEnergyMode();
  if (v && v->energyGo) v->energyGo->SetActive(isEnergyMode);
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->ActionBGMVolume(1.0f, 0.7f);
  InitTopBar();
  puzzleType = type;
  level = clearedLevel;
  firstPass = isFirstPass;
  nextLevel = GetNextLevel(level);

  if (firstPass) {
    const LevelClearRewards rewards = LevelClearRewards::Take(type, level, firstPass);
    boxRewardSection = rewards.section;
    oldBoxRewardProgress = rewards.oldSectionProgress;
    newBoxRewardProgress = rewards.newSectionProgress;
    canOpenBoxReward = rewards.sectionComplete;
    sectionCoinFrom = rewards.sectionCoinFrom;
    sectionCoinTo = rewards.sectionCoinTo;
    bgRewardEntry = rewards.bgEntry;
    oldBgRewardProgress = rewards.oldBgProgress;
    newBgRewardProgress = rewards.newBgProgress;
    canOpenBgReward = rewards.bgComplete;
    EventManager::GlobalSend(
        UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  }

  InitUI();
  InitButtons();

  if (v) {
    if (v->giftBoxRewardView) v->giftBoxRewardView->gameObject()->SetActive(false);
    if (v->skinRewardView) v->skinRewardView->gameObject()->SetActive(false);
    if (!firstPass) {
      if (v->levelClearTextTrans) v->levelClearTextTrans->SetLocalPosition({0, -180, 0});
      if (v->continueRootGo) v->continueRootGo->transform()->SetLocalPosition({0, -300, 0});
    }
    if (v->continueRootGo) v->continueRootGo->SetActive(false);
  }
  this->StartCoroutine(DoEnterAnim());
}

template <class TView>
int BaseSettlementDialog<TView>::GetNextLevel(int value) const {
  const int next = value + 1;
  if (next < 1) return 1;
  return std::min(next, PuzzleManager::Instance()->GetMaxLevel(puzzleType));
}

template <class TView>
void BaseSettlementDialog<TView>::InitTopBar() {
  StackScreenServices::SwitchTopBar(this->DialogName(),
                                    TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  this->GetEventComp()->template Listen<TopButtonEvents::BackButtonClick>(
      [this](const TopButtonEvents::BackButtonClick& e) {
        if (e.tag != this->DialogName() || !this->IsTouchEnabled()) return;
        EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
      });
}

template <class TView>
void BaseSettlementDialog<TView>::InitButtons() {
  TView* v = this->View();
  QM_ENSURE(v);
  if (v->continueButton) {
    v->continueButton->onClick().RemoveAllListeners();
    v->continueButton->onClick().AddListener(this, [this] { OnContinueButtonClick(); });
  }
  if (v->cashButton) {
    v->cashButton->onClick().RemoveAllListeners();
    v->cashButton->onClick().AddListener(this, [this] { OnCashButtonClick(); });
    v->cashButton->gameObject()->SetActive(ProjectConfig::IS_RICE_MODE);
  }
}

template <class TView>
void BaseSettlementDialog<TView>::InitUI() {
  TView* v = this->View();
  QM_ENSURE(v);
  if (v->levelText) v->levelText->SetText(LocalizationManager::Instance()->Translate("TID_CODE_LEVEL", level));
  const PuzzleRecord* record = GameRuntime::Instance()->GetUserData().GetPuzzleRecord(puzzleType);
  if (v->energyOnGo) v->energyOnGo->SetActive(record && nextLevel == record->LastPlayLevel());
}

template <class TView>
bool BaseSettlementDialog<TView>::CheckPopRateUs() {
  UserData& data = GameRuntime::Instance()->GetUserData();
  if (level != RATE_US_LEVEL || data.IsAlreadyShowRateUs()) return false;
  data.SetIsAlreadyShowRateUs(true);
  EventManager::GlobalSend<SceneEvents::OpenRateUsDialog>();
  return true;
}

template <class TView>
void BaseSettlementDialog<TView>::OnCashButtonClick() {
  this->PlaySound("click");
  EventManager::GlobalSend<SceneEvents::OpenCashBalanceDialog>();
}

template <class TView>
void BaseSettlementDialog<TView>::AfterCash(bool popCash) {
  UserData& data = GameRuntime::Instance()->GetUserData();
  if (popCash) {
    data.SetCashRewardedTimes(data.CashRewardedTimes() + 1);
    CheckPopRateUs();
  }
  if (!GameRuntime::HasIntertAfterAd(level)) return;
  // The count belongs to the player, not to this screen: it is kept also when the ad ends after
  // the screen has gone.
  AdManager::Instance()->CheckShowInterstitialAd([](bool started) {
    if (!started) return;
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    if (!runtime) return;
    runtime->GetUserData().GetStatistics().AddInsertAdCount();
    runtime->GetUserData().MarkDirty();
    EventManager::GlobalSend(BIEvents::LogInsertAd::Create(BIEvents::LogInsertAd::Reason::LVOUT));
  });
}

template <class TView>
void BaseSettlementDialog<TView>::PopThenEnterNextLevel() {
  if (leaving) return;
  leaving = true;
  LevelClearRewards::ScreenShown(puzzleType);
  const std::shared_ptr<BGInfo> bg = StackScreenServices::CurrentBgInfo();
  const engine::Color theme = bg ? bg->themeColor : engine::Color{};
  const int square = bg ? bg->squareColorIndex : 0;
  const PuzzleType type = puzzleType;
  const int next = nextLevel;
  UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return;
  ui->PopDialog(this, [type, next, theme, square] {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(type, next, theme, square));
  });
}

template <class TView>
engine::Task BaseSettlementDialog<TView>::DoEnterAnim() {
  this->SetTouchEnabled(false);
  if (const float t = PlayPuzzleAnim(); t > 0) co_await Wait(t);

  TView* v = this->View();
  if (!v) co_return;
  GiftBoxRewardView* gift = v->giftBoxRewardView.Get();
  if (boxRewardSection && gift) {
    const int count = boxRewardSection->GetLevelCount();
    co_await Wait(0.5);
    gift->gameObject()->SetActive(true);
    gift->SetProgress(oldBoxRewardProgress, count, false);
    const float appear = GameUtils::PlayAnimWithSuffix(gift->gameObject(), ENTER_OPEN_SUFFIX);
    this->PlaySound("e_box_appear");
    if (appear > 0) co_await Wait(appear);
    co_await Wait(gift->ActionProgress(oldBoxRewardProgress, newBoxRewardProgress, count));
    if (canOpenBoxReward) {
      gift->SetCoinNum(boxRewardSection->rewardCount);
      const float open = gift->PlayBoxOpenAnim();
      GameUtils::PlayAnimWithSuffix(gift->gameObject(), HIDE_SUFFIX);
      co_await Wait(open);
      // The emptied row closes up: the skin bar and the continue block below it, still to come,
      // move up into its place rather than leave a gap.
      if (SkinRewardView* below = v->skinRewardView.Get()) {
        const engine::Vector3 up = gift->transform()->localPosition() - below->transform()->localPosition();
        below->transform()->SetLocalPosition(below->transform()->localPosition() + up);
        if (v->continueRootGo)
          v->continueRootGo->transform()->SetLocalPosition(v->continueRootGo->transform()->localPosition() + up);
      }
      // Paid in Init: the flight only shows the balance rising.
      if (sectionCoinTo > sectionCoinFrom) {
        GameRuntime::Instance()->FlyCoinCommon(sectionCoinFrom, sectionCoinTo, SECTION_COIN_FLY_COUNT,
                                               gift->GetCoinPosition(), nullptr, true);
      }
    }
  }

  SkinRewardView* skin = v->skinRewardView.Get();
  if (bgRewardEntry && skin) {
    const int count = bgRewardEntry->LevelCount();
    skin->gameObject()->SetActive(true);
    skin->SetProgress(oldBgRewardProgress, count, false);
    const float appear = GameUtils::PlayAnimWithSuffix(skin->gameObject(), ENTER_OPEN_SUFFIX);
    if (appear > 0) co_await Wait(appear);
    co_await Wait(skin->ActionProgress(oldBgRewardProgress, newBgRewardProgress, count));
    if (canOpenBgReward) {
      const int used = GameRuntime::Instance()->GetUserData().GetSkinRecord().GetUsedSkin();
      const std::shared_ptr<BGInfo> info = GameRuntime::Instance()->GetBackgroundInfo(used);
      if (info) skin->SetThumb(StackScreenServices::LoadThumb(info->resourceName));
      GameUtils::PlayAnimWithSuffix(skin->gameObject(), HIDE_SUFFIX);
      skin->PlaySkinOpenAnim();
      co_await Wait(1.0);
      if (info) StackScreenServices::FadeToBackground(*info);
      this->PlaySound("e_skinchange");
      co_await Wait(0.5);
    } else {
      co_await Wait(0.5);
    }
  } else {
    co_await Wait(0.5);
  }

  if (v->continueRootGo) {
    v->continueRootGo->SetActive(true);
    GameUtils::PlayAnimWithSuffix(v->continueRootGo.Get(), ENTER_OPEN_SUFFIX);
  }
  co_await Wait(0.8333333);

  if (v->levelText) v->levelText->SetText(LocalizationManager::Instance()->Translate("TID_CODE_LEVEL", nextLevel));
  this->PlaySound("e_game_next_level");
  co_await Wait(0.5);

  if (firstPass) {
    LevelClearRewards::ScreenShown(puzzleType);
    engine::Ref<BaseSettlementDialog> self(this);
    GameRuntime::Instance()->CheckPopCashReward(level, [self](bool popCash) {
      if (BaseSettlementDialog* d = self.Get()) d->AfterCash(popCash);
    });
  }
  this->SetTouchEnabled(true);
  co_await Wait(0.5);

  if (v->continueRootGo) GameUtils::PlayAnimWithSuffix(v->continueRootGo.Get(), IDLE_SUFFIX);
  if (v->cashIdleAnim) v->cashIdleAnim->Play();
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->ActionBGMVolume(1.0f, 1.0f);
  enterAnimFinished = true;
}
