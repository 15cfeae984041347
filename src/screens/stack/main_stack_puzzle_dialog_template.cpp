#include "screens/stack/main_stack_puzzle_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/main_stack_puzzle_dialog.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "screens/stack/stack_puzzle_layout.h"
#include "ui/ads_waiting_button_view.h"
#include "ui/theme_comp.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using kit::Rect;

// The side buttons stand left and right of the answer area, above the tallest desk the layout
// allows; the hint buttons along the bottom, their tops on the desk's floor and their price pills
// above the screen's bottom edge.
constexpr float SIDE_X = 445.0f;
constexpr float SENTENCE_Y = 722.0f;
constexpr float ANSWER_Y = StackPuzzleLayout::ANSWER_AREA_Y;
constexpr float DESK_FLOOR_Y = -790.0f;
constexpr float HINT_DIAMETER = 130.0f;
constexpr float HINT_Y = DESK_FLOOR_Y - HINT_DIAMETER / 2.0f;
constexpr Vector2 LEVEL_PILL_SIZE{170, 90};

// A round side button with a small caption under it.
engine::Button* SideButton(const std::string& name, engine::Transform* parent, Vector2 position,
                           const std::string& icon) {
  return kit::IconButton(name, parent, position, 110, icon, "button_round_blue");
}

// A count badge at a button's upper right; its text is the badge's only child.
engine::Text* Badge(engine::Button* button) {
  GameObject* badge = Rect("Badge", button->gameObject()->transform(), {42, 42}, {64, 64});
  kit::Sprite(badge, "button_round_pink");
  return kit::Label(Rect("Count", badge->transform(), {0, 2}, {60, 56}), "badge", "0");
}

}  // namespace

void MainStackPuzzleDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(std::string("Dialogs/") + MainStackPuzzleDialog::TEMPLATE_NAME, &Build);
}

GameObject* MainStackPuzzleDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainStackPuzzleDialog::TEMPLATE_NAME, parent);
  // The background takes the touches that miss a block, so a drag may start off the desk. It is
  // clear: the chosen skin's picture behind the puzzle is what the player sees.
  kit::Fill(kit::Stretch("Background", root->transform()), "night", 0.0f, true);

  // The title line sits under the top bar and between the side buttons; its ink ring keeps it
  // readable over any skin.
  GameObject* sentence = Rect("Sentence", root->transform(), {0, SENTENCE_Y}, {540, 70});
  engine::Text* sentenceText = kit::Label(sentence, "body", "", "cream");
  sentenceText->SetOutline(kit::Theme::Get().color("ink"), 3.5f);
  GameObject* ready = Rect("ReadySentence", root->transform(), {0, SENTENCE_Y}, {540, 70});
  engine::Text* readyText = kit::Label(ready, "body", "", "cream");
  readyText->SetOutline(kit::Theme::Get().color("ink"), 3.5f);
  ready->SetActive(false);

  // The theme's frame behind the answer rows; the layout fits it around the rows it places.
  GameObject* answerBg = Rect("AnswerBg", root->transform(), {0, ANSWER_Y}, {740, 200});
  kit::Sprite(answerBg, "theme0_answer_bg");
  ThemeComp::Attach(answerBg, ThemeComp::SlotType::AnswerBg);
  GameObject* answers = Rect("TargetArea", root->transform(), {0, ANSWER_Y}, {700, 180});
  GameObject* desk = Rect("Desk", root->transform(), {0, 0}, {1080, 1920});
  // Row 0's bottom edge lies on the letters root's y = 0.
  GameObject* letters = Rect("Letters", desk->transform(), {0, DESK_FLOOR_Y}, {0, 0});
  LinkedAreaView* preview =
      PuzzleFrameTemplates::LinkedAreaWithText(root->transform(), {0, StackPuzzleLayout::PREVIEW_Y});

  // Side buttons.
  // The level pill stays in the side column, the answer frame's top under its bottom: the widest rows
  // reach under its inner end. "Level 3000" keeps to one line by shrinking along it, clear of the pill's
  // round ends.
  engine::Button* levelButton =
      kit::SpriteButton("LevelButton", root->transform(), {-SIDE_X, 700}, LEVEL_PILL_SIZE, "button_blue");
  ThemeComp::Attach(levelButton->gameObject(), ThemeComp::SlotType::BG2);
  engine::Text* levelText =
      kit::Label(Rect("Text", levelButton->gameObject()->transform(), {0, 4},
                      {LEVEL_PILL_SIZE.x - LEVEL_PILL_SIZE.y / 3.0f, LEVEL_PILL_SIZE.y - 16}),
                 "counter", "");
  levelText->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  engine::Button* extra = SideButton("ExtraWordButton", root->transform(), {-SIDE_X, 575}, "icon_booster");
  engine::Text* extraCount = Badge(extra);
  auto* shake = extra->gameObject()->AddComponent<engine::Animation>();
  shake->playAutomatically = false;
  auto clip = kit::Clip("extra_shake", 0.4f);
  clip->RotationZ("", {{0.0f, 0.0f}, {0.1f, 12.0f}, {0.2f, -12.0f}, {0.3f, 8.0f}, {0.4f, 0.0f}});
  shake->AddClip(clip);

  engine::Button* video = SideButton("RewardedAdButton", root->transform(), {SIDE_X, 700}, "icon_video");
  GameObject* videoAds = video->gameObject()->transform()->Find("Icon")
                             ? video->gameObject()->transform()->Find("Icon")->gameObject()
                             : nullptr;
  GameObject* videoLoading = Rect("Loading", video->gameObject()->transform(), {0, 0}, {84, 84});
  kit::Sprite(videoLoading, "icon_loading");
  videoLoading->SetActive(false);
  GameObject* videoPlus = Rect("Plus", video->gameObject()->transform(), {-110, 0}, {110, 44});
  engine::Text* videoCount = kit::Label(videoPlus, "counter", "", "gold");
  auto* waiting = video->gameObject()->AddComponent<AdsWaitingButtonView>();
  waiting->adsGo = videoAds;
  waiting->loadingGo = videoLoading;
  engine::Button* cash = SideButton("CashButton", root->transform(), {SIDE_X, 560}, "icon_cash");

  // Hint buttons.
  BoosterView* shuffle = PuzzleFrameTemplates::BoosterButton("ShuffleButton", root->transform(), {-300, HINT_Y},
                                                             "icon_hint3", HINT_DIAMETER);
  BoosterView* hint1 =
      PuzzleFrameTemplates::BoosterButton("Hint1Button", root->transform(), {0, HINT_Y}, "icon_hint1", HINT_DIAMETER);
  BoosterView* hint2 =
      PuzzleFrameTemplates::BoosterButton("Hint2Button", root->transform(), {300, HINT_Y}, "icon_hint2", HINT_DIAMETER);

  GameObject* fly = PuzzleFrameTemplates::FlyRoot(root->transform());

  auto* view = root->AddComponent<MainStackPuzzleView>();
  view->openSound.clear();
  view->closeSound.clear();
  view->stackLetterSelectPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_LETTER_SELECT_PATH);
  view->stackLetterTargetPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_LETTER_TARGET_PATH);
  view->stackAnswerPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_ANSWER_PATH);
  view->stackHint1ViewPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_HINT1_PATH);
  view->stackHint2ViewPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_HINT2_PATH);
  view->letterFlyPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_LETTER_FLY_PATH);
  view->flyRoot = fly->transformAs<engine::RectTransform>();
  view->sentenceText = sentenceText;
  view->readySentenceText = readyText;
  view->deskRootTrans = desk->transformAs<engine::RectTransform>();
  view->targetAreaRoot = answers->transformAs<engine::RectTransform>();
  view->answerBgTrans = answerBg->transformAs<engine::RectTransform>();
  view->lettersRootTrans = letters->transformAs<engine::RectTransform>();
  view->linkedAreaView = preview;
  view->cashButton = cash;
  view->shuffleButton = shuffle ? shuffle->boosterButton : nullptr;
  view->hint1Button = hint1 ? hint1->boosterButton : nullptr;
  view->hint2Button = hint2 ? hint2->boosterButton : nullptr;
  view->shuffleBooster = shuffle;
  view->hint1Booster = hint1;
  view->hint2Booster = hint2;
  view->shufflePriceText = shuffle ? shuffle->priceText : nullptr;
  view->hint1PriceText = hint1 ? hint1->priceText : nullptr;
  view->hint2PriceText = hint2 ? hint2->priceText : nullptr;
  view->extraWordButton = extra;
  view->extraWordCountText = extraCount;
  view->extraButtonShakeAnim = shake;
  view->rewardedAdButton = video;
  view->rewardedAdCountText = videoCount;
  view->rewardedAdWaiting = waiting;
  view->levelButton = levelButton;
  view->levelText = levelText;

  root->AddComponent<MainStackPuzzleDialog>();
  return root;
}
