/*
 * Builds the object trees of the Spell screens in code and attaches the view and dialog components
 * that run them. Register hands each screen's builder to the resource registry under its path,
 * after the board's own templates, because BuildPuzzle loads those by path while it runs. The
 * puzzle and how-to-play builders make the children first, then a view component that holds
 * references to them, and the dialog component last. The puzzle screen nests one blank from
 * BuildBlankView inside its sentence, while the level-clear screen and the map come from the
 * MainStack builders.
 */
#include "modes/spell/spell_screen_templates.h"

#include <memory>
#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/spell/blank_view.h"
#include "modes/spell/main_spell_puzzle_dialog.h"
#include "modes/spell/main_spell_shells.h"
#include "modes/spell/spell_board_templates.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/main_stack_map_dialog_template.h"
#include "screens/stack/main_stack_settlement_dialog_template.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "ui/area_mask.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using kit::Rect;

// Shared by the sentence and the answers laid over it, so a word in a blank has the size of the
// text around it. The blank's height follows from it too: 52 * 1.25 = 65.
constexpr int SENTENCE_FONT_SIZE = 52;

// Automatic play is off, so a clip runs when code asks for it and not as soon as the object
// appears.
engine::Animation* ClipPlayer(GameObject* go) {
  auto* player = go->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  return player;
}

// The caption is centred 78 below the button's centre and is 40 high, so it spans -58 to -98, just
// under the edge of a 110-wide button at -55. Its child name "Caption" is part of the contract:
// BuildPuzzle finds the video button's label by it.
engine::Button* SideButton(const std::string& name, engine::Transform* parent, Vector2 position,
                           const std::string& icon, const std::string& caption) {
  engine::Button* button = kit::IconButton(name, parent, position, 110, icon, "button_round_blue");
  kit::Label(Rect("Caption", button->transform(), {0, -78}, {170, 40}), "caption", caption, "cream");
  return button;
}

}  // namespace

void SpellScreenTemplates::Register() {
  SpellBoardTemplates::Register();
  engine::Resources::RegisterTemplate(PUZZLE_PATH, &BuildPuzzle);
  engine::Resources::RegisterTemplate(SETTLEMENT_PATH, &BuildSettlement);
  engine::Resources::RegisterTemplate(MAP_PATH, &BuildMap);
  engine::Resources::RegisterTemplate(HOW_TO_PLAY_PATH, &BuildHowToPlay);
}

// The nesting decides what each clip moves. The box and its letter count sit under Rect, which has
// its own player, while the underline and the answer are siblings of Rect and stay put when the
// box opens or closes. The answer has a second player, so both can run at once.
GameObject* SpellScreenTemplates::BuildBlankView(engine::Transform* parent) {
  // A blank is as tall as a sentence line; its width is set from the answer it covers.
  const float height = SENTENCE_FONT_SIZE * 1.25f;
  GameObject* root = Rect("BlankView", parent, {0, 0}, {100, height});
  GameObject* offset = kit::Stretch("Offset", root->transform());
  GameObject* rect = Rect("Rect", offset->transform(), {0, 0}, {100, height + 8});
  // First on the object, so the clips' alpha fades the box with its letter count.
  rect->AddComponent<engine::CanvasGroup>();
  kit::Sprite(rect, "cell", kit::Theme::Get().color("sunLight", 0.35f));
  // With a height of 65 the underline's centre lies at -32.5 + 4 = -28.5, so the 6-high bar stays
  // just inside the bottom edge of the blank.
  GameObject* underline = Rect("Underline", offset->transform(), {0, -height * 0.5f + 4}, {100, 6});
  kit::Fill(underline, "cream", 0.85f);
  engine::Text* answer = kit::Label(Rect("Answer", offset->transform(), {0, 0}, {600, height}), "body", "", "sunLight",
                                    engine::TextAnchor::MiddleCenter, false);
  answer->SetFontSize(SENTENCE_FONT_SIZE);
  // The answer's rect stays 600 wide whatever the blank's width is; overflow keeps a longer word
  // on one line instead of wrapping it.
  answer->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  engine::Text* count =
      kit::Label(Rect("LettersNum", rect->transform(), {0, height * 0.5f + 18}, {80, 32}), "caption", "", "cream");
  count->SetFontSize(24);

  auto* rectClips = ClipPlayer(rect);
  // The box grows past its size to 1.08 at 0.2 s and settles at 1 by 0.3 s. It is fully opaque at
  // 0.15 s, before that peak, so the overshoot can be seen. The empty path addresses the object
  // that carries the player.
  auto rectOpen = kit::Clip(BlankView::RECT_OPEN_ANIM, 0.3f);
  rectOpen->Scale("", {{0.0f, {0.6f, 0.6f, 1}}, {0.2f, {1.08f, 1.08f, 1}}, {0.3f, {1, 1, 1}}},
                  engine::KeyInterpolation::Smooth);
  rectOpen->Alpha("", {{0.0f, 0.0f}, {0.15f, 1.0f}});
  rectOpen->Active("", {{0.0f, true}});
  rectClips->AddClip(rectOpen);
  // Ends out of sight: the box stays active when it plays.
  auto rectClose = kit::Clip(BlankView::RECT_CLOSE_ANIM, 0.25f);
  rectClose->Scale("", {{0.0f, {1, 1, 1}}, {0.25f, {0.6f, 0.6f, 1}}}, engine::KeyInterpolation::Smooth);
  rectClose->Alpha("", {{0.0f, 1.0f}, {0.25f, 0.0f}});
  rectClips->AddClip(rectClose);

  auto* answerClips = ClipPlayer(answer->gameObject());
  // Scale only: the answer has no alpha key, so it is visible from the first frame at 0.4 of its
  // size, peaks at 1.12 and ends at exactly 1.
  auto answerOpen = kit::Clip(BlankView::ANSWER_OPEN_ANIM, 0.35f);
  answerOpen->Scale("", {{0.0f, {0.4f, 0.4f, 1}}, {0.25f, {1.12f, 1.12f, 1}}, {0.35f, {1, 1, 1}}},
                    engine::KeyInterpolation::Smooth);
  answerClips->AddClip(answerOpen);

  auto* view = root->AddComponent<BlankView>();
  view->offsetTrans = offset->transform();
  view->answerText = answer;
  // The Image looked up here is the one kit::Fill put on the underline, and the next line reads
  // the one from kit::Sprite, so both lookups must stay after those calls.
  view->underline = underline->GetComponent<engine::Image>();
  view->rect = rect->GetComponent<engine::Image>();
  view->lettersNumText = count;
  view->rectAnim = rectClips;
  view->answerAnim = answerClips;
  return root;
}

GameObject* SpellScreenTemplates::BuildPuzzle(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainSpellPuzzleDialog::TEMPLATE_NAME, parent);
  // The background takes the touches that miss a tile or a slot.
  kit::Backdrop(kit::Stretch("Background", root->transform()), "night");

  engine::Text* name = kit::Label(Rect("Name", root->transform(), {0, 790}, {600, 80}), "title", "", "sunLight");
  name->SetFontSize(56);

  // The sentence panel: the sentence, its blanks laid over it, the author line and the progress bar.
  GameObject* panel = Rect("SentencePanel", root->transform(), {0, SENTENCE_Y}, {SENTENCE_SIZE.x + 80, 400});
  kit::Sprite(panel, "panel_dark");
  // The sentence is raised by 40 to leave room below it. In the 400-high panel it spans 155 down
  // to -75, the author line -96 to -140 and the progress bar -150 to -186, above the panel's edge
  // at -200. A taller sentence would run into the author line.
  GameObject* sentenceGo = Rect("Sentence", panel->transform(), {0, 40}, SENTENCE_SIZE);
  engine::Text* sentence = kit::Label(sentenceGo, "body", "", "cream", engine::TextAnchor::MiddleCenter, false);
  sentence->SetFontSize(SENTENCE_FONT_SIZE);
  sentence->SetSupportRichText(true);
  sentence->SetLineSpacing(1.3f);
  // The blanks are measured in the sentence's own frame: their parent is the sentence itself.
  GameObject* blank = BuildBlankView(sentenceGo->transform());

  GameObject* author = Rect("Author", panel->transform(), {150, -118}, {520, 44});
  engine::Text* authorText = kit::Label(author, "caption", "", "cream", engine::TextAnchor::MiddleRight);
  GameObject* rule = Rect("AuthorLine", panel->transform(), {-250, -118}, {120, 4});
  kit::Fill(rule, "cream", 0.6f);

  // The track spans x from -340 to 220 and the counter beside it from 240 to 380, which leaves a
  // gap of 20 between them.
  GameObject* track = Rect("Progress", panel->transform(), {-60, -168}, {560, 36});
  kit::Sprite(track, "progress_track");
  engine::Image* fill = kit::Fill(kit::Stretch("Fill", track->transform(), 5), "leaf");
  // A filled image shows a share of itself set by the fill amount, from 0 to 1, so progress needs
  // no resizing. It starts empty to match the "0/0" of the counter.
  fill->SetType(engine::Image::Type::Filled);
  fill->SetFillMethod(engine::Image::FillMethod::Horizontal);
  fill->SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
  fill->SetFillAmount(0.0f);
  engine::Text* progress =
      kit::Label(Rect("ProgressText", panel->transform(), {310, -168}, {140, 44}), "counter", "0/0");
  progress->SetFontSize(36);

  // The board.
  GameObject* target = Rect("TargetRoot", root->transform(), {0, TARGET_Y}, {1080, SpellBoardTemplates::SLOT_SIZE.y});
  // One group over the whole row of slots lets the row fade as a unit, apart from the groups the
  // slots carry themselves.
  auto* targetGroup = target->AddComponent<engine::CanvasGroup>();
  GameObject* select = Rect("SelectRoot", root->transform(), {0, SELECT_Y}, {600, 400});

  // The side buttons stand at 445 from the centre. Their 170-wide captions reach from 360 to 530,
  // which clears the 600-wide rack ending at 300 and stays within half of the 1080-wide target
  // row, 540. The steps of 200 between buttons leave room for each caption, which ends 98 below
  // its button's centre.
  engine::Button* extra = SideButton("ExtraWordButton", root->transform(), {-SIDE_X, -250}, "icon_booster", "Bonus");
  // The badge is a child of the button, so it swings along when the shake clip turns the button.
  GameObject* badge = Rect("Badge", extra->transform(), {40, 40}, {60, 60});
  kit::Sprite(badge, "button_round_pink");
  engine::Text* extraCount = kit::Label(Rect("Count", badge->transform(), {0, 2}, {54, 50}), "badge", "0");
  auto* shake = ClipPlayer(extra->gameObject());
  auto shakeClip = kit::Clip("extra_shake", 0.4f);
  // The swings shrink from 12 to 8 degrees and the last key is 0, so the button is left upright.
  shakeClip->RotationZ("", {{0.0f, 0.0f}, {0.1f, 12.0f}, {0.2f, -12.0f}, {0.3f, 8.0f}, {0.4f, 0.0f}});
  // Set as the player's default clip, so it can be played without giving a name.
  shake->SetClip(shakeClip);
  engine::Button* shuffle = SideButton("ShuffleButton", root->transform(), {-SIDE_X, -450}, "icon_hint3", "Shuffle");
  engine::Button* video = SideButton("RewardedAdButton", root->transform(), {-SIDE_X, -650}, "icon_video", "");
  // The video button is built with an empty caption because this label shows a count, which the
  // view receives as rewardedAdCountText. The result of Find is used directly, so the child must
  // keep the name SideButton gives it.
  engine::Text* videoCount = video->transform()->Find("Caption")->gameObject()->GetComponent<engine::Text>();
  videoCount->SetColor(kit::Theme::Get().color("gold"));
  engine::Button* backspace = SideButton("BackspaceButton", root->transform(), {SIDE_X, -250}, "icon_back", "Undo");
  engine::Button* dictionary = SideButton("DictionaryButton", root->transform(), {SIDE_X, -450}, "icon_book", "Words");

  BoosterView* hint1 =
      PuzzleFrameTemplates::BoosterButton("Hint1Button", root->transform(), {-150, HINT_Y}, "icon_bomb");
  BoosterView* hint2 =
      PuzzleFrameTemplates::BoosterButton("Hint2Button", root->transform(), {150, HINT_Y}, "icon_hint2");

  // The Hint2 mask: a dark backdrop over the board that lifts the slots the player may choose.
  GameObject* maskGo = kit::Stretch("AreaMask", root->transform());
  kit::Backdrop(maskGo, "night", 0.72f);
  auto* mask = maskGo->AddComponent<AreaMask>();
  // The node is a child of the mask, so what is moved into it is drawn over the dark backdrop. It
  // stretches over the same area as the mask.
  GameObject* node = kit::Stretch("HighLight", maskGo->transform());
  node->AddComponent<HighLightNode>();
  mask->highLightNode = node->transform();
  // The mask starts inactive; otherwise its backdrop would darken the board and cover it from the
  // start.
  maskGo->SetActive(false);

  // Made after the board, the buttons and the mask, so pieces in flight pass over all of them.
  GameObject* fly = PuzzleFrameTemplates::FlyRoot(root->transform());

  auto* view = root->AddComponent<MainSpellPuzzleView>();
  view->openSound.clear();
  view->closeSound.clear();
  view->selectLetterPrefab = engine::Resources::Load(SpellBoardTemplates::SELECT_LETTER_PATH);
  view->targetLetterPrefab = engine::Resources::Load(SpellBoardTemplates::TARGET_LETTER_PATH);
  view->extraFlyPrefab = engine::Resources::Load(SpellBoardTemplates::EXTRA_FLY_PATH);
  view->hint1ViewPrefab = engine::Resources::Load(SpellBoardTemplates::HINT1_PATH);
  view->hint2ViewPrefab = engine::Resources::Load(SpellBoardTemplates::HINT2_PATH);
  view->hint3ViewPrefab = engine::Resources::Load(SpellBoardTemplates::HINT3_PATH);
  view->flyRoot = fly->transformAs<engine::RectTransform>();
  view->targetRoot = target->transformAs<engine::RectTransform>();
  view->targetGroup = targetGroup;
  view->selectRoot = select->transformAs<engine::RectTransform>();
  view->areaMask = mask;
  view->shuffleButton = shuffle;
  view->extraWordButton = extra;
  view->extraWordCountText = extraCount;
  view->extraButtonShakeAnim = shake;
  view->hint1 = hint1;
  view->hint2 = hint2;
  view->rewardedAdButton = video;
  view->rewardedAdCountText = videoCount;
  view->dictionaryButton = dictionary;
  view->backspaceButton = backspace;
  view->blankViewTemp = blank->GetComponent<BlankView>();
  view->progressBarFg = fill;
  view->progressBarText = progress;
  view->nameText = name;
  view->sentenceText = sentence;
  view->authorText = authorText;
  view->authorLine = rule;

  // Added once the view has all its references, so the dialog never meets a half-wired view on
  // this object.
  root->AddComponent<MainSpellPuzzleDialog>();
  return root;
}

// The layout is shared; the two template arguments supply the Spell view and dialog types that go
// on it.
GameObject* SpellScreenTemplates::BuildSettlement(engine::Transform* parent) {
  return MainStackSettlementDialogTemplate::BuildFreeMode<MainSpellSettlementView, MainSpellSettlementDialog>(parent);
}

GameObject* SpellScreenTemplates::BuildMap(engine::Transform* parent) {
  return MainStackMapDialogTemplate::BuildMode<MainSpellMapView, MainSpellMapDialog>(parent);
}

// The clear fill covers the whole screen, and the popup stands over it with a column of steps
// whose text is fixed here.
GameObject* SpellScreenTemplates::BuildHowToPlay(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainSpellHowToPlayDialog::TEMPLATE_NAME, parent);
  // The group first: the open clip fades it, not the clear fill that keeps touches off the board.
  root->AddComponent<engine::CanvasGroup>();
  kit::Fill(root, "ink", 0.0f, true);
  kit::Popup popup = kit::PopupFrame(root, {900, 1000}, "How to Play");
  GameObject* body = Rect("Steps", popup.panel->transform(), {0, -20}, {760, 760});
  // The column places the steps, which is why each is created at 0, 0. Three steps of 200 with two
  // gaps of 40 take 680 of the 760 available, so a fourth step would not fit without smaller rows.
  kit::Column(body, 40.0f);
  const char* steps[] = {
      "Each blank of the sentence is a word to spell.",
      "Tap letter tiles to type them into the empty boxes; tap a box to take its letters back.",
      "The bomb clears letters you do not need, then reveals one; the bulb reveals the box you tap.",
  };
  for (const char* step : steps) {
    kit::Label(Rect("Step", body->transform(), {0, 0}, {760, 200}), "body", step, "ink",
               engine::TextAnchor::MiddleLeft);
  }
  auto* view = root->AddComponent<MainSpellHowToPlayView>();
  // The frame makes its own close button, and the view only needs a reference to it.
  view->closeButton = popup.close;
  root->AddComponent<MainSpellHowToPlayDialog>();
  return root;
}
