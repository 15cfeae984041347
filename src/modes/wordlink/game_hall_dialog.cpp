/*
 * Sets up the four-mode hall and leads from it into a puzzle screen. The MODES table ties each
 * puzzle type to its dialog and view members, so the setup loops treat the modes alike. Init works
 * out the levels before the texts that show them, and sets the guide up last because it replaces
 * the listener that InitButtons gave the Cross button. A tap runs the mode's click method and then
 * EnterMode, which logs it, fades the hall and sends the switch event that carries the level and
 * the skin's colours.
 */
#include "modes/wordlink/game_hall_dialog.h"

#include <algorithm>
#include <array>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "runtime/bg_manager.h"
#include "runtime/feature_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "screens/base/stack_screen_services.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/top_flags.h"

namespace {

constexpr const char* TAG = "GameHall";

using Reason = BIEvents::LogTapBtn::Reason;

// One mode's row of the hall: where its level, view parts and rules live.
struct ModeSlot {
  PuzzleType type;
  // These are pointers to members, not to objects, so the constant table can be applied to
  // whichever dialog and view are at hand, as in this->*mode.level or v->*mode.button.
  int GameHallDialog::*level;
  engine::Ref<engine::Button> GameHallView::*button;
  engine::Ref<engine::Text> GameHallView::*levelText;
  engine::Ref<engine::GameObject> GameHallView::*lockGo;
  engine::Ref<engine::Text> GameHallView::*conditionText;
  engine::Ref<engine::GameObject> GameHallView::*levelGo;
  // Compared with the total of passed levels, not with the progress in this mode.
  int unlockAt;
  Reason reason;
  void (GameHallDialog::*click)();
};

// In the order the hall lists them.
constexpr std::array<ModeSlot, 4> MODES = {{
    {PuzzleType::MainCross, &GameHallDialog::wordCrossLevel, &GameHallView::wordCrossButton,
     &GameHallView::wordCrossLevelText, &GameHallView::wordCrossLockGo, &GameHallView::wordCrossConditionText,
     &GameHallView::wordCrossLevelGo, GameHallDialog::CROSS_UNLOCK, Reason::CROSS_LEVELS,
     &GameHallDialog::OnWordCrossButtonClick},
    {PuzzleType::MainConnect, &GameHallDialog::wordConnectLevel, &GameHallView::wordConnectButton,
     &GameHallView::wordConnectLevelText, &GameHallView::wordConnectLockGo, &GameHallView::wordConnectConditionText,
     &GameHallView::wordConnectLevelGo, GameHallDialog::CONNECT_UNLOCK, Reason::CONNECT_LEVELS,
     &GameHallDialog::OnWordConnectButtonClick},
    {PuzzleType::MainSpell, &GameHallDialog::wordSpellLevel, &GameHallView::wordSpellButton,
     &GameHallView::wordSpellLevelText, &GameHallView::wordSpellLockGo, &GameHallView::wordSpellConditionText,
     &GameHallView::wordSpellLevelGo, GameHallDialog::SPELL_UNLOCK, Reason::SPELL_LEVELS,
     &GameHallDialog::OnWordSpellButtonClick},
    {PuzzleType::MainStack, &GameHallDialog::wordStackLevel, &GameHallView::wordStackButton,
     &GameHallView::wordStackLevelText, &GameHallView::wordStackLockGo, &GameHallView::wordStackConditionText,
     &GameHallView::wordStackLevelGo, GameHallDialog::STACK_UNLOCK, Reason::STACK_LEVELS,
     &GameHallDialog::OnWordStackButtonClick},
}};

// The type must be listed in MODES, because the search result is dereferenced as it is; the click
// methods pass only those four.
const ModeSlot& SlotOf(PuzzleType type) {
  return *std::find_if(MODES.begin(), MODES.end(), [type](const ModeSlot& m) { return m.type == type; });
}

void HideNormalBackground() {
  if (BGManager* bg = BGManager::InstanceIfExists()) bg->HideNormalBackground();
}

}  // namespace

void GameHallDialog::Init(bool fade) {
  InitTopBar();
  InitModel();
  InitUI();
  InitButtons();
  InitHallLock();
  InitGuider();

  if (fade) {
    // The hall starts invisible, and the normal background is hidden only when the fade completes,
    // so there is something behind the hall while it is still translucent.
    SetAlpha(0.0f);
    FadeTo(1.0f, 0.3f, [] { HideNormalBackground(); });
  } else {
    HideNormalBackground();
    // Loaded now, so entering a mode shows the skin's background without a wait.
    BGManager* bg = BGManager::InstanceIfExists();
    std::shared_ptr<BGInfo> used = bg ? StackScreenServices::UsedSkinInfo() : nullptr;
    // A non-null skin implies a non-null bg, as the line above asks for the skin only when the
    // manager exists. Nothing is loaded when that skin is already the current background.
    if (used && bg->CurrentBgInfo().id != used->id) bg->PreloadBG(*used);
  }

  // Counted from Init in both branches; with a fade, the checks come about 0.2 s after it ends.
  MonoBehaviourExt::Delay(this, 0.5, [] {
    GameRuntime::Instance()->CheckDailyBonus();
    PayManager::Instance()->CheckReplenishment();
  });
}

void GameHallDialog::InitTopBar() {
  StackScreenServices::SwitchTopBar(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SETTING_BTN_SHOW);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>([this](const TopButtonEvents::SettingButtonClick& e) {
    // The hall gave its own name to SwitchTopBar, and a tap tagged with another dialog's name is
    // ignored here.
    if (e.tag != DialogName()) return;
    EventManager::GlobalSend(BIEvents::LogTapBtn::Create(Reason::SETTING));
    EventManager::GlobalSend<SceneEvents::OpenSettingDialog>();
  });
}

void GameHallDialog::InitModel() {
  UserData& userData = GameRuntime::Instance()->GetUserData();
  const PuzzleManager* puzzles = PuzzleManager::Instance();
  for (const ModeSlot& mode : MODES) {
    const PuzzleRecord* record = userData.GetPuzzleRecord(mode.type);
    const int count = puzzles->GetMaxLevel(mode.type);
    // A mode without levels still shows and enters level 1; its puzzle screen reports the missing level.
    if (count < 1) {
      engine::Log::Warning(TAG, "puzzle type " + std::to_string(static_cast<int>(mode.type)) + " has no levels");
    }
    // No record gives level 1, and a record of 57 in a mode with 40 levels gives 40. The inner max
    // keeps the upper bound at 1 when count is 0, because std::clamp needs a range whose low end
    // does not exceed its high end.
    this->*mode.level = std::clamp(record ? record->MaxLevel() : 1, 1, std::max(1, count));
  }
}

void GameHallDialog::InitUI() {
  GameHallView* v = View();
  QM_ENSURE(v);
  const LocalizationManager* strings = LocalizationManager::Instance();
  for (const ModeSlot& mode : MODES) {
    if (engine::Text* text = (v->*mode.levelText).Get()) {
      text->SetText(strings->TranslateFormat("TID_CODE_LEVEL", {this->*mode.level}));
    }
  }
}

void GameHallDialog::InitButtons() {
  GameHallView* v = View();
  QM_ENSURE(v);
  for (const ModeSlot& mode : MODES) {
    engine::Button* button = (v->*mode.button).Get();
    if (!button) continue;
    // Cleared first, so that running the setup again does not make one tap enter the mode twice.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this, click = mode.click] { (this->*click)(); });
  }
}

void GameHallDialog::InitHallLock() {
  GameHallView* v = View();
  QM_ENSURE(v);
  // With the feature off only the locks are hidden; the level pills and the buttons keep the state
  // the template gave them.
  if (!FeatureManager::HasLock()) {
    for (const ModeSlot& mode : MODES) {
      if (engine::GameObject* lock = (v->*mode.lockGo).Get()) lock->SetActive(false);
    }
    return;
  }
  // One total decides all four modes: with 12 passed levels Cross (0) and Connect (10) are open,
  // while Spell (15) and Stack (20) stay locked. Reaching the threshold exactly is enough.
  const int passed = GameRuntime::Instance()->GetUserData().GetTotalPassedLevel();
  const LocalizationManager* strings = LocalizationManager::Instance();
  for (const ModeSlot& mode : MODES) {
    const bool open = passed >= mode.unlockAt;
    // The lock and the level pill are set to opposite states because they occupy the same place on
    // the card.
    if (engine::GameObject* lock = (v->*mode.lockGo).Get()) lock->SetActive(!open);
    if (engine::GameObject* level = (v->*mode.levelGo).Get()) level->SetActive(open);
    if (engine::Button* button = (v->*mode.button).Get()) button->SetInteractable(open);
    if (engine::Text* condition = (v->*mode.conditionText).Get()) {
      condition->SetText(strings->TranslateFormat("TID_CODE_UNLOCK", {mode.unlockAt}));
    }
  }
}

void GameHallDialog::InitGuider() {
  GameHallView* v = View();
  QM_ENSURE(v);
  // The guide leads a new player into Cross and swallows every other tap; once Cross has been entered
  // (scene routing keeps the level last played in its record) the hall is left free.
  const PuzzleRecord* cross = GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainCross);
  // A missing record counts as never entered, so the guide runs for it too.
  if (cross && (cross->LastPlayLevel() > 0 || cross->MaxClearLevel() > 0)) return;
  // The hole is placed once, where the Cross button stands now.
  if (engine::ScrollRect* scroll = v->scrollRect.Get()) scroll->SetVertical(false);

  guider = std::make_unique<Guider>();
  // The step keeps its own Ref to the button and looks it up when it begins; if the button is gone
  // by then, the hole falls back to the zero position.
  engine::Ref<engine::Button> crossButton = v->wordCrossButton;
  guider->CreateGuideStep(
      GUIDE_ENTER_CROSS,
      [crossButton](GuideStep&) {
        GuideLayer::Show();
        GuideLayer::HideAll();
        // Without a mask the hole and the hand are skipped, but the message box still appears.
        if (DynamicMask* mask = GuideLayer::GetDynamicMask()) {
          mask->Show();
          mask->SetAlpha(1);
          const engine::Button* button = crossButton.Get();
          // The hole and the hand are placed in the mask's local space, so the button's world
          // position is converted once and used for both.
          const engine::Vector3 hole =
              button ? mask->WorldToLocalPos(button->transform()->position()) : engine::Vector3{};
          mask->SetCircleMask(hole.x, hole.y, GUIDE_HOLE_RADIUS, true);
          GuideLayer::ShowGuideHand(hole.x, hole.y, 0, false);
        }
        GuideLayer::ShowMsgBox(0, -200, "Tap to enter level!");
        // Set to 0 before the fade starts, so the layer comes in gradually over half a second.
        GuideLayer::SetAlpha(0);
        GuideLayer::FadeTo(1, 0.5f, nullptr);
      },
      [](GuideStep&) { GuideLayer::FadeTo(0, 0.25f, [] { GuideLayer::Hide(); }); });

  if (engine::Button* button = crossButton.Get()) {
    // Replaces the listener from InitButtons; keeping both would call EnterMode twice for one tap.
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(this, [this] {
      // The guide is ended before the hall starts to leave. The pointer is tested because
      // OnDialogDestroy empties it.
      if (guider) guider->TriggerGuideEnd(GUIDE_ENTER_CROSS);
      OnWordCrossButtonClick();
    });
  }
  // Begun last, when the step exists and the Cross button is already able to end it.
  guider->TriggerGuideBegin(GUIDE_ENTER_CROSS);
}

void GameHallDialog::OnWordCrossButtonClick() { EnterMode(PuzzleType::MainCross, wordCrossLevel); }

void GameHallDialog::OnWordConnectButtonClick() { EnterMode(PuzzleType::MainConnect, wordConnectLevel); }

void GameHallDialog::OnWordSpellButtonClick() { EnterMode(PuzzleType::MainSpell, wordSpellLevel); }

void GameHallDialog::OnWordStackButtonClick() { EnterMode(PuzzleType::MainStack, wordStackLevel); }

void GameHallDialog::EnterMode(PuzzleType type, int level) {
  PlaySound("click");
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(SlotOf(type).reason));
  // May yield no skin; the switch event then carries a default colour and square colour index 0.
  const std::shared_ptr<BGInfo> bg = StackScreenServices::ShowUsedSkin();
  StackScreenServices::HideTabBar();
  FadeTo(0.0f, 0.25f);
  const engine::Color themeColor = bg ? bg->themeColor : engine::Color{};
  const int squareColorIndex = bg ? bg->squareColorIndex : 0;
  // The switch waits for the pop; it must not reach back into the hall, which is gone by then.
  auto then = [type, level, themeColor, squareColorIndex] {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(type, level, themeColor, squareColorIndex));
  };
  if (UIManager* ui = UIManager::InstanceIfExists()) {
    ui->PopDialog(this, then, ShiftDir::None);
  } else {
    // With no UI manager there is no pop to wait for, so the switch is sent at once.
    then();
  }
}

void GameHallDialog::SetAlpha(float alpha) {
  if (GameHallView* v = View(); v && v->canvasGroup) v->canvasGroup->SetAlpha(alpha);
}

void GameHallDialog::FadeTo(float endValue, float duration, std::function<void()> onComplete) {
  GameHallView* v = View();
  GameUtils::RestartFade(fadeTween, v ? v->canvasGroup.Get() : nullptr, endValue, duration, std::move(onComplete));
}

void GameHallDialog::OnDialogDestroy() {
  // The fade that EnterMode starts can still be running when the pop destroys the hall, so it is
  // stopped here, as is a guide that was never finished.
  fadeTween.Kill(false);
  if (guider) {
    guider->Clear();
    guider.reset();
  }
}
