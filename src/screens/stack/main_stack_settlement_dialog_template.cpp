/*
 * Builds the level-clear screen as a tree of objects in code and hands its parts to the view.
 * Build makes the root, the sentence and the answer block, then calls BuildFrame for the title,
 * the two reward bars, the continue block and the cash button. BuildFrame returns pointers to
 * these in a Frame, and Wire copies them into a view of the base type, so the frame is not tied to
 * this screen's view. The clips are only attached here and wait to be played by name or suffix,
 * which makes their names part of the contract with the code that plays them.
 */
#include "screens/stack/main_stack_settlement_dialog_template.h"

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
#include "screens/stack/main_stack_settlement_dialog.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "ui/theme_comp.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using kit::Rect;
using T = MainStackSettlementDialogTemplate;

// Adds one player holding the given clips. Automatic play is off, so an opening or idle clip does
// not start as soon as the object exists.
engine::Animation* Clips(GameObject* go, std::initializer_list<std::shared_ptr<engine::AnimationClip>> clips) {
  auto* player = go->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  for (const auto& clip : clips) player->AddClip(clip);
  return player;
}

// A bar's appearing and hiding clips: it grows in with its group fading in, and fades out.
void BarClips(GameObject* bar, const std::string& prefix) {
  // The Alpha tracks below use an empty path, meaning the bar itself, so the group they fade has
  // to sit on this object.
  bar->AddComponent<engine::CanvasGroup>();
  // The prefix becomes the clip's name: "anim_gift" gives "anim_gift_open" and "anim_gift_hide".
  auto open = kit::Clip(prefix + "_open", T::BAR_OPEN_CLIP_LENGTH);
  open->Alpha("", {{0.0f, 0.0f}, {T::BAR_OPEN_CLIP_LENGTH, 1.0f}});
  open->Scale("", {{0.0f, {0.7f, 0.7f, 1}}, {T::BAR_OPEN_CLIP_LENGTH, {1, 1, 1}}}, engine::KeyInterpolation::Smooth);
  auto hide = kit::Clip(prefix + "_hide", 0.6f);
  // The bar stays fully visible up to 0.4 and fades only in the last 0.2.
  hide->Alpha("", {{0.0f, 1.0f}, {0.4f, 1.0f}, {0.6f, 0.0f}});
  Clips(bar, {open, hide});
}

// The fill, glint and count of a bar 560 wide; the glint rides on the track, its parent.
void Track(SettlementProgressView* view, engine::Transform* parent, float x) {
  // Both bars pass x = 90, so the track spans -190 to 370 inside a bar reaching from -430 to 430.
  // That leaves the left end free for the gift box or the skin picture.
  GameObject* track = Rect("Track", parent, {x, -14}, {560, 48});
  kit::Sprite(track, "progress_track");
  ThemeComp::Attach(track, ThemeComp::SlotType::BG3);
  GameObject* fillGo = kit::Stretch("Fill", track->transform(), 6);
  engine::Image* fill = kit::Fill(fillGo, "sun");
  // A filled image shows a share of itself from the left, so progress is set with an amount from 0
  // to 1 and the rectangle keeps its size. It starts empty.
  fill->SetType(engine::Image::Type::Filled);
  fill->SetFillMethod(engine::Image::FillMethod::Horizontal);
  fill->SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
  fill->SetFillAmount(0.0f);
  GameObject* glint = Rect("Glint", track->transform(), {0, 0}, {64, 64});
  kit::Sprite(glint, "star_1")->SetPreserveAspect(true);
  // With x = 90 the count is centred at 270 and 200 wide, so its right edge is at 370, level with
  // the end of the track. Right alignment keeps it there whatever the number of digits.
  engine::Text* count = kit::Label(Rect("Count", parent, {x + 180, 44}, {200, 44}), "counter", "0/10", "sunLight",
                                   engine::TextAnchor::MiddleRight);
  view->progressBarEffectGo = glint;
  view->progressBarFg = fill;
  view->progressBarText = count;
}

// Builds the section reward's bar and fills in its view; only x and y of the position are used.
GiftBoxRewardView* GiftBar(engine::Transform* parent, Vector3 at) {
  GameObject* bar = Rect("GiftBoxReward", parent, {at.x, at.y}, {860, 150});
  // The panel is a child: the bar's clips fade the group on the bar itself.
  kit::Sprite(kit::Stretch("Back", bar->transform()), "panel_dark");
  auto* view = bar->AddComponent<GiftBoxRewardView>();
  kit::Label(Rect("Caption", bar->transform(), {-10, 44}, {420, 44}), "caption", "Section reward", "cream",
             engine::TextAnchor::MiddleLeft);
  Track(view, bar->transform(), 90);

  // The box swells by a third as it opens: it stands clear above the coins it pays.
  GameObject* box = Rect("Box", bar->transform(), {-340, 24}, {90, 90});
  kit::Sprite(box, "icon_gift")->SetPreserveAspect(true);
  // Named by the view's own constant, so the view and the template cannot drift apart on the name.
  auto boxClip = kit::Clip(GiftBoxRewardView::BOX_CLIP, T::GIFT_BOX_CLIP_LENGTH);
  // The last key is 1.1 and not 1, while the rotation below returns to 0, so the clip ends on an
  // upright box slightly larger than it began.
  boxClip->Scale("",
                 {{0.0f, {1, 1, 1}},
                  {0.25f, {1.35f, 1.35f, 1}},
                  {0.5f, {0.9f, 0.9f, 1}},
                  {T::GIFT_BOX_CLIP_LENGTH, {1.1f, 1.1f, 1}}},
                 engine::KeyInterpolation::Smooth);
  boxClip->RotationZ("", {{0.0f, 0}, {0.2f, -12}, {0.4f, 12}, {0.6f, -6}, {T::GIFT_BOX_CLIP_LENGTH, 0}});
  // The box has a player of its own, separate from the one BarClips puts on the bar, so opening it
  // does not interrupt the bar's clips.
  Clips(box, {boxClip});

  GameObject* coin = Rect("Coin", bar->transform(), {-340, -54}, {130, 44});
  kit::Sprite(Rect("Icon", coin->transform(), {-36, 0}, {40, 40}), "icon_coin")->SetPreserveAspect(true);
  engine::Text* num = kit::Label(Rect("Num", coin->transform(), {16, 0}, {80, 40}), "counter", "");
  // Built inactive, so the amount under the box stays out of sight until the object behind
  // coinTrans is activated.
  coin->SetActive(false);
  view->boxGo = box;
  view->coinTrans = coin->transform();
  view->numText = num;
  BarClips(bar, "anim_gift");
  return view;
}

// Same structure as the gift bar, with a framed picture in place of the box and no coin line.
SkinRewardView* SkinBar(engine::Transform* parent, Vector3 at) {
  GameObject* bar = Rect("SkinReward", parent, {at.x, at.y}, {860, 150});
  // The panel is a child: the bar's clips fade the group on the bar itself.
  kit::Sprite(kit::Stretch("Back", bar->transform()), "panel_dark");
  auto* view = bar->AddComponent<SkinRewardView>();
  kit::Label(Rect("Caption", bar->transform(), {-10, 44}, {420, 44}), "caption", "New background", "cream",
             engine::TextAnchor::MiddleLeft);
  Track(view, bar->transform(), 90);

  GameObject* skin = Rect("Skin", bar->transform(), {-340, 0}, {120, 120});
  kit::Sprite(skin, "panel");
  // This sprite shows until another one is set through skinImage.
  engine::Image* thumb = kit::Sprite(Rect("Thumb", skin->transform(), {0, 0}, {90, 90}), "tab_skin");
  thumb->SetPreserveAspect(true);
  auto skinClip = kit::Clip(SkinRewardView::SKIN_CLIP, T::SKIN_ICON_CLIP_LENGTH);
  // A single pulse: unlike the gift box, the picture ends at the size it started from.
  skinClip->Scale("", {{0.0f, {1, 1, 1}}, {0.3f, {1.4f, 1.4f, 1}}, {T::SKIN_ICON_CLIP_LENGTH, {1, 1, 1}}},
                  engine::KeyInterpolation::Smooth);
  Clips(skin, {skinClip});
  view->skinGo = skin;
  view->skinImage = thumb;
  BarClips(bar, "anim_skin");
  return view;
}

}  // namespace

// Builds the shared part under root. The returned pointers refer to objects in that tree and are
// good only as long as it exists.
MainStackSettlementDialogTemplate::Frame MainStackSettlementDialogTemplate::BuildFrame(engine::Transform* root) {
  // Everything below the answers hangs from one block, so the compact layout (no bars) only moves
  // the title and the continue block within it.
  GameObject* body = Rect("Body", root, {0, 250}, {1080, 1000});
  GameObject* title = Rect("LevelClear", body->transform(), {0, 100}, {760, 220});
  GameObject* ribbon = Rect("Ribbon", title->transform(), {0, 40}, {700, 132});
  kit::Sprite(ribbon, "ribbon");
  ThemeComp::Attach(ribbon, ThemeComp::SlotType::BG0);
  kit::Label(Rect("Text", title->transform(), {0, 50}, {520, 96}), "title", "Level Clear!")->SetFontSize(64);
  engine::Text* levelText =
      kit::Label(Rect("Level", title->transform(), {0, -70}, {600, 80}), "title", "Level 1", "sunLight");
  levelText->SetFontSize(60);

  // Each bar is 150 tall and their centres are 180 apart. The gift bar covers -185 to -35 and the
  // skin bar -365 to -215, which leaves a gap of 30.
  GiftBoxRewardView* gift = GiftBar(body->transform(), {0, -110, 0});
  SkinRewardView* skin = SkinBar(body->transform(), {0, -290, 0});

  // The button hangs 120 below its block: at the compact layout's block position the button and its
  // energy pill then clear the "Level N" line that the title block carries at its foot.
  GameObject* cont = Rect("Continue", body->transform(), {0, -440}, {620, 440});
  // The opening clip fades this group, and with it the button and its energy pill.
  cont->AddComponent<engine::CanvasGroup>();
  // Measured in the body, the button's centre is at -440 - 120 = -560 and its pill's top at -560 +
  // 74 + 38 = -448. The skin bar ends at -365, so 83 units stay free between them.
  engine::Button* continueButton =
      kit::SpriteButton("ContinueButton", cont->transform(), {0, -120}, {560, 170}, "button_green", "Continue");
  ThemeComp::Attach(continueButton->gameObject(), ThemeComp::SlotType::NEXT_LEVEL_BG);
  // A child of the button, so the pill follows the button's idle pulse.
  GameObject* energy = Rect("Energy", continueButton->transform(), {250, 74}, {150, 76});
  kit::Sprite(energy, "currency_pill");
  kit::Sprite(Rect("Icon", energy->transform(), {-36, 2}, {62, 62}), "icon_energy")->SetPreserveAspect(true);
  kit::Label(Rect("Cost", energy->transform(), {28, 2}, {70, 60}), "counter", "-1");
  // Fills the pill's rectangle and is added after the cost, so while active it covers the "-1"
  // with a check mark. TryEnterGame's gate handler switches it on.
  GameObject* energyOn = kit::Stretch("EnergyOn", energy->transform());
  kit::Sprite(energyOn, "currency_pill");
  kit::Sprite(Rect("Icon", energyOn->transform(), {-36, 2}, {62, 62}), "icon_energy")->SetPreserveAspect(true);
  kit::Sprite(Rect("Paid", energyOn->transform(), {30, 2}, {60, 60}), "icon_check")->SetPreserveAspect(true);
  auto open = kit::Clip("anim_continue_open", CONTINUE_OPEN_CLIP_LENGTH);
  open->Alpha("", {{0.0f, 0.0f}, {CONTINUE_OPEN_CLIP_LENGTH, 1.0f}});
  // The block overshoots to 1.06 at seven tenths of the clip and settles at 1: in a clip of length
  // 1.0 the peak is at 0.7.
  open->Scale("",
              {{0.0f, {0.6f, 0.6f, 1}},
               {CONTINUE_OPEN_CLIP_LENGTH * 0.7f, {1.06f, 1.06f, 1}},
               {CONTINUE_OPEN_CLIP_LENGTH, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  // Loops without a jump because the first and last keys are equal. The track finds the button by
  // its object name, so renaming "ContinueButton" would break it. It scales the button while the
  // opening clip scales the block around it, so the two do not write the same scale.
  auto idle = std::make_shared<engine::AnimationClip>("anim_continue_daiji", 1.4f, engine::WrapMode::Loop);
  idle->Scale("ContinueButton", {{0.0f, {1, 1, 1}}, {0.7f, {1.05f, 1.05f, 1}}, {1.4f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  Clips(cont, {open, idle});

  // Hangs from the root and not from the body, so moving things inside the body leaves it in
  // place.
  engine::Button* cash = kit::IconButton("CashButton", root, {-400, -800}, 140, "icon_cash", "button_round_green");
  auto cashLoop = std::make_shared<engine::AnimationClip>("anim_cash_idle", 1.6f, engine::WrapMode::Loop);
  // Only the child named "Icon" pulses; the round button behind it keeps its size.
  cashLoop->Scale("Icon", {{0.0f, {1, 1, 1}}, {0.8f, {1.12f, 1.12f, 1}}, {1.6f, {1, 1, 1}}},
                  engine::KeyInterpolation::Smooth);
  engine::Animation* cashIdle = Clips(cash->gameObject(), {cashLoop});

  Frame frame;
  frame.title = title;
  frame.levelText = levelText;
  frame.gift = gift;
  frame.skin = skin;
  frame.cont = cont;
  frame.continueButton = continueButton;
  frame.energy = energy;
  frame.energyOn = energyOn;
  frame.cash = cash;
  frame.cashIdle = cashIdle;
  return frame;
}

void MainStackSettlementDialogTemplate::Frame::Wire(BaseSettlementView& view) const {
  // The view gets the whole title block, so moving it takes the ribbon and the level line along.
  view.levelClearTextTrans = title->transformAs<engine::RectTransform>();
  view.giftBoxRewardView = gift;
  view.skinRewardView = skin;
  view.levelText = levelText;
  view.continueRootGo = cont;
  view.continueButton = continueButton;
  view.cashButton = cash;
  view.cashIdleAnim = cashIdle;
  view.energyGo = energy;
  view.energyOnGo = energyOn;
}

// For a screen whose continue button costs no energy. Wire has to run first, since it would
// otherwise set the two energy pointers again. Hiding the pill also hides its paid cover, which is
// its child, and code that tests the pointers for null then leaves them alone.
void MainStackSettlementDialogTemplate::Frame::WireWithoutEnergy(BaseSettlementView& view) const {
  Wire(view);
  energy->SetActive(false);
  view.energyGo = nullptr;
  view.energyOnGo = nullptr;
}

void MainStackSettlementDialogTemplate::Register() {
  // The path ties this builder to the dialog: loading the template by it leads to Build.
  engine::Resources::RegisterTemplate(MainStackSettlementDialog::PATH, &Build);
}

GameObject* MainStackSettlementDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainStackSettlementDialog::TEMPLATE_NAME, parent);
  kit::Backdrop(root, "night", 0.35f);

  // The solved level: its sentence and its answers in a 700 x 180 box.
  engine::Text* sentence = kit::Label(Rect("Sentence", root->transform(), {0, 700}, {940, 110}), "title", "", "cream");
  sentence->SetFontSize(60);
  // The same 700 x 180 that AdjustTargetLetterPositions passes to the layout; the two have to
  // change together.
  GameObject* answers = Rect("Answers", root->transform(), {0, 540}, {700, 180});
  // Init looks this group up to set its alpha to 0, and the clip below brings it back to 1.
  answers->AddComponent<engine::CanvasGroup>();
  // PlayPuzzleAnim picks this clip by its ending, so the name has to keep "_open".
  auto answersOpen = kit::Clip("anim_answers_open", ANSWERS_OPEN_CLIP_LENGTH);
  answersOpen->Alpha("", {{0.0f, 0.0f}, {ANSWERS_OPEN_CLIP_LENGTH, 1.0f}});
  Clips(answers, {answersOpen});

  const Frame frame = BuildFrame(root->transform());

  auto* view = root->AddComponent<MainStackSettlementView>();
  frame.Wire(*view);
  view->answersRoot = answers->transformAs<engine::RectTransform>();
  view->stackAnswerPrefab = engine::Resources::Load(PuzzleFrameTemplates::STACK_ANSWER_PATH);
  view->sentenceText = sentence;
  // Added last, when the view it works through is complete.
  root->AddComponent<MainStackSettlementDialog>();
  return root;
}
