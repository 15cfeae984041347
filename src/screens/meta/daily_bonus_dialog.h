#pragma once

#include <memory>
#include <vector>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "data/tables/table_daily_gift.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/tween.h"

namespace engine {
class Animation;
class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine

class DailyBonusView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> closeButton;
  // The three closed boxes.
  engine::Ref<engine::GameObject> state1Go;
  // The opened-box scene, with its own default clip.
  engine::Ref<engine::GameObject> state2Go;
  engine::Ref<engine::Button> reward1Button;
  engine::Ref<engine::Button> reward2Button;
  engine::Ref<engine::Button> reward3Button;
  engine::Ref<engine::Text> coinText;
  // With its own default clip, played once the box has opened.
  engine::Ref<engine::Button> collectButton;
  engine::Ref<engine::RectTransform> flyCoinFrom;
  std::vector<engine::Ref<engine::RectTransform>> boxesTrans;
  std::vector<engine::Ref<engine::Image>> rewardImages;
  std::vector<std::shared_ptr<engine::Sprite>> reward1Sprites;
  std::vector<std::shared_ptr<engine::Sprite>> reward2Sprites;
  std::vector<std::shared_ptr<engine::Sprite>> reward3Sprites;
  // The opening box, on its own clip player.
  engine::Ref<engine::Animation> boxAnim;
};

// Once a day: three gift boxes, one of which the player opens for coins drawn by weight from the
// daily gift table. Choosing -> opened (waiting to collect) -> collected -> closed; once a box is
// open, every way out collects exactly once. Closing before opening grants and records nothing.
class DailyBonusDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Daily_Bonus_Dialog";
  static constexpr int COIN_FLY_COUNT = 16;

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;
  float BlackMaskOpacity() const override { return 0.8f; }
  // Raised by the runtime over the hall.
  bool OpensByItself() const override { return true; }
  void OnBackKey() override;

  void Init();
  void InitTopBar();
  void ShuffleBoxes();
  void OpenRewardBox(int index, const std::vector<std::shared_ptr<engine::Sprite>>& sprites);
  void OnReward1ButtonClick();
  void OnReward2ButtonClick();
  void OnReward3ButtonClick();
  void CollectReward();
  void OnCollectButtonClick();
  void OnCloseButtonClick();
  void ExitDialog();
  void OnRuleButtonClick();

  DailyBonusView* bonusView() const { return view_.Get(); }
  bool IsWaitCollect() const { return isWaitCollect; }
  bool IsCollected() const { return isCollected; }
  const TableDailyGift::EntryPtr& Reward() const { return reward; }

 private:
  // The drawn prize, or none when the table offers nothing to draw.
  static TableDailyGift::EntryPtr DrawReward();
  static bool AnythingToDraw();
  void SetBoxesInteractable(bool interactable);

  engine::Ref<DailyBonusView> view_;
  bool isWaitCollect = false;
  bool isCollected = false;
  bool opened = false;
  bool exiting = false;
  TableDailyGift::EntryPtr reward;
  engine::Tween jumpTween;
  engine::TaskHandle collectClipCall;
};
