/*
 * Builds the object trees of the puzzle screens in code and hands their parts to the view
 * components that drive them. Register ties each pooled view's builder to a resource path, then
 * gives the object pool templates loaded through those same paths, so the order inside it matters.
 * The builders lean on a few helpers for block faces, clip players and clips. Clips find their
 * target by child name, so renaming a child means changing the clip paths too. Later siblings are
 * drawn over earlier ones, which makes the order of creation part of the layout.
 */
#include "screens/stack/puzzle_frame_templates.h"

#include <memory>
#include <string>
#include <string_view>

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
#include "engine/ui/ui_polyline.h"
#include "runtime/reusable_game_object_manager.h"
#include "screens/stack/booster_view.h"
#include "screens/stack/flyer_trail.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/stack_answer_view.h"
#include "screens/stack/stack_hint_views.h"
#include "ui/text_background_filter.h"
#include "ui/theme_comp.h"
#include "screens/stack/stack_letter_fly_view.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_letter_target_view.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using kit::Rect;

// The desk block and the flying letter share this size, so a letter in flight matches the block on
// the desk.
constexpr Vector2 kBlockSize{144, 160};
// Two thirds of the desk block's width (96 of 144) and nearly that of its height; the font follows
// the same ratio, 56 against 84.
constexpr Vector2 kPreviewLetterSize{96, 106};

// Automatic play is off, so a freshly built or newly activated view stays at rest until code asks
// for a clip.
engine::Animation* ClipPlayer(GameObject* go) {
  auto* player = go->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  return player;
}

// The face of a block: the sprite with its letter a little above the centre (the lip takes the
// bottom of the drawing).
engine::Text* BlockFace(GameObject* face, std::string_view sprite, std::string_view letterColour, Vector2 size,
                        int fontSize) {
  // At 144 x 160 the letter box comes to 115.2 x 112, raised by 6.4. The sprite call also puts the
  // Image on the face, which the builders fetch later with GetComponent.
  kit::Sprite(face, sprite);
  GameObject* letter = Rect("Letter", face->transform(), {0, size.y * 0.04f}, {size.x * 0.8f, size.y * 0.7f});
  engine::Text* text = kit::Label(letter, "blockLetter", "", letterColour);
  text->SetFontSize(fontSize);
  return text;
}

// Swells the target to `peak` at 0.1 s and brings it back by 0.24 s. It starts and ends at scale
// 1, so a finished pop leaves nothing to undo.
std::shared_ptr<engine::AnimationClip> PopClip(const std::string& name, const std::string& path, float peak) {
  auto clip = kit::Clip(name, 0.24f);
  clip->Scale(path, {{0.0f, {1, 1, 1}}, {0.1f, {peak, peak, 1}}, {0.24f, {1, 1, 1}}}, engine::KeyInterpolation::Smooth);
  return clip;
}

// `axis` is a unit direction that the offsets multiply: {1, 0, 0} gives 14 right, 14 left, 9
// right, 5 left, then rest. The keys are absolute local positions around zero, so the target must
// have its resting place at its parent's origin, as LetterRoot does.
std::shared_ptr<engine::AnimationClip> ShakeClip(const std::string& name, const std::string& path, Vector3 axis) {
  auto clip = kit::Clip(name, 0.3f);
  auto at = [axis](float k) { return Vector3{axis.x * k, axis.y * k, 0}; };
  clip->LocalPosition(
      path, {{0.0f, at(0)}, {0.05f, at(14)}, {0.12f, at(-14)}, {0.19f, at(9)}, {0.25f, at(-5)}, {0.3f, at(0)}});
  return clip;
}

}  // namespace

// ---- registration ----

void PuzzleFrameTemplates::Register() {
  // The paths go in first, because the pool setup below loads its templates through them.
  engine::Resources::RegisterTemplate(STACK_LETTER_SELECT_PATH, &BuildStackLetterSelect);
  engine::Resources::RegisterTemplate(STACK_LETTER_TARGET_PATH, &BuildStackLetterTarget);
  engine::Resources::RegisterTemplate(STACK_ANSWER_PATH, &BuildStackAnswer);
  engine::Resources::RegisterTemplate(STACK_HINT1_PATH, &BuildStackHint1);
  engine::Resources::RegisterTemplate(STACK_HINT2_PATH, &BuildStackHint2);
  engine::Resources::RegisterTemplate(STACK_LETTER_FLY_PATH, &BuildStackLetterFly);
  engine::Resources::RegisterTemplate(LINKED_AREA_LETTER_PATH, &BuildLinkedAreaLetter);
  // The pool makes the copies of a first level at start-up, so the first puzzle builds no views.
  if (ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance()) {
    using Kind = ReusableGameObjectType;
    // Without a pool instance this block is skipped and only the paths are registered. The two
    // hint flyers have a path but no pool entry here.
    pool->Configure(Kind::StackLetterSelectView, engine::Resources::Load(STACK_LETTER_SELECT_PATH), 30);
    pool->Configure(Kind::StackLetterTargetView, engine::Resources::Load(STACK_LETTER_TARGET_PATH), 20);
    pool->Configure(Kind::StackAnswerView, engine::Resources::Load(STACK_ANSWER_PATH), 5);
    pool->Configure(Kind::StackLetterFly, engine::Resources::Load(STACK_LETTER_FLY_PATH), 8);
    pool->Configure(Kind::LinkedAreaLetterView, engine::Resources::Load(LINKED_AREA_LETTER_PATH), 8);
  }
}

// Needs a living pool, as the instance is used without a null test, and needs Register to have
// run, since the template is loaded by its path.
void PuzzleFrameTemplates::RegisterLinkedAreaPool() {
  ReusableGameObjectManager::Instance()->RegisterReusable(ReusableGameObjectType::LinkedAreaLetterView, 0,
                                                          engine::Resources::Load(LINKED_AREA_LETTER_PATH));
}

// ---- pooled views ----

GameObject* PuzzleFrameTemplates::BuildStackLetterSelect(Transform* parent) {
  // The root keeps the place the board gives it, while everything visible hangs under LetterRoot.
  // The pop, tilt and shake clips move only that child, so they can't disturb the block's position
  // on the desk.
  GameObject* root = Rect("StackLetterSelectView", parent, {0, 0}, kBlockSize);
  GameObject* letterRoot = Rect("LetterRoot", root->transform(), {0, 0}, kBlockSize);

  // Made before the two faces, so the glow lies behind them.
  GameObject* hint = kit::Stretch("HintEffect", letterRoot->transform(), -10.0f);
  kit::Sprite(hint, "block_selected", kit::Theme::Get().color("goldLight", 0.7f));
  auto* hintClips = ClipPlayer(hint);
  auto glow = kit::Clip(StackLetterSelectView::HINT_ANIM, 0.9f);
  // The first and last keys are both 0.35, so the loop joins without a jump in brightness.
  glow->Alpha("", {{0.0f, 0.35f}, {0.45f, 0.9f}, {0.9f, 0.35f}}, engine::KeyInterpolation::Smooth);
  hintClips->AddClip(glow)->wrapMode = engine::WrapMode::Loop;
  hint->SetActive(false);

  GameObject* released = kit::Stretch("Released", letterRoot->transform());
  engine::Text* releasedText = BlockFace(released, "block_0", "ink", kBlockSize, 84);
  // Only the released face gets a theme component here; the selected face keeps the sprite and
  // colours set below.
  ThemeComp::Attach(released, ThemeComp::SlotType::BLOCK);
  GameObject* selected = kit::Stretch("Selected", letterRoot->transform());
  engine::Text* selectedText = BlockFace(selected, "block_selected", "white", kBlockSize, 84);
  // White on the sun face reads only with the ink ring of the white styles.
  selectedText->SetOutline(kit::Theme::Get().color("ink"), 5.0f);
  // Both faces fill the same area, so the block starts with just the released one active.
  selected->SetActive(false);

  // The player sits on the root and its clips name LetterRoot as their target. Clip names come
  // from the view's own constants, which keeps the two sides in step.
  auto* clips = ClipPlayer(root);
  clips->AddClip(PopClip(StackLetterSelectView::SELECTED_ANIM, "LetterRoot", 1.12f));
  auto dup = kit::Clip(StackLetterSelectView::DUP_EXTRA_ANIM, 0.4f);
  // A tilt of 10 degrees one way, 10 the other, then 6, ending at 0 so the block is upright again.
  dup->RotationZ("LetterRoot", {{0.0f, 0}, {0.1f, 10}, {0.2f, -10}, {0.3f, 6}, {0.4f, 0}});
  clips->AddClip(dup);
  clips->AddClip(ShakeClip(StackLetterSelectView::WRONG_V_ANIM, "LetterRoot", {0, 1, 0}));
  clips->AddClip(ShakeClip(StackLetterSelectView::WRONG_H_ANIM, "LetterRoot", {1, 0, 0}));

  // The view has no other source for its parts in this builder: a new child it has to control must
  // be assigned here as well.
  auto* view = root->AddComponent<StackLetterSelectView>();
  view->releasedGo = released;
  view->selectedGo = selected;
  view->hintEffectGo = hint;
  view->releasedLetterText = releasedText;
  view->selectedLetterText = selectedText;
  view->letterRoot = letterRoot->transform();
  view->releaseImg = released->GetComponent<engine::Image>();
  view->selectedImg = selected->GetComponent<engine::Image>();
  return root;
}

// The size comes from the view's constants, the same ones StackAnswerView uses to space the cells,
// so a change there moves both together.
GameObject* PuzzleFrameTemplates::BuildStackLetterTarget(Transform* parent) {
  const Vector2 size{StackLetterTargetView::WIDTH, StackLetterTargetView::HEIGHT};
  GameObject* root = Rect("StackLetterTargetView", parent, {0, 0}, size);
  engine::Image* bg = kit::Sprite(kit::Stretch("Bg", root->transform()), "cell");
  // A fixed size: shrinking to fit starts at the style's 84 and bottoms out above what a 44 cell holds.
  engine::Text* letter = kit::Label(Rect("Letter", root->transform(), {0, 1}, size), "blockLetter", "",
                                    engine::TextAnchor::MiddleCenter, false);
  letter->SetFontSize(30);
  // A cell starts out empty, with its letter hidden.
  letter->gameObject()->SetActive(false);
  auto* view = root->AddComponent<StackLetterTargetView>();
  view->letterBg = bg;
  view->letterText = letter;
  return root;
}

GameObject* PuzzleFrameTemplates::BuildStackAnswer(Transform* parent) {
  // Built one cell wide; StackAnswerView sets the real width once it knows the word, and the
  // stretched children follow it.
  GameObject* root =
      Rect("StackAnswerView", parent, {0, 0}, {StackLetterTargetView::WIDTH, StackLetterTargetView::HEIGHT});
  // The row takes its own clicks (the word's definition once spelled).
  kit::Fill(root, "white", 0.0f, true);
  engine::Button* button = kit::Button(root);

  // The creation order sets the layers: the outline at the back, the letter cells over it, the
  // whole-word plate on top.
  GameObject* outline = kit::Stretch("Outline", root->transform(), -4.0f);
  kit::Sprite(outline, "answer_row", kit::Theme::Get().color("sunLight"));
  outline->SetActive(false);

  // Left empty here. StackAnswerView::Init creates the cells under it, one for each letter.
  GameObject* letters = kit::Stretch("Letters", root->transform());

  GameObject* answer = kit::Stretch("Answer", root->transform(), -2.0f);
  kit::Sprite(answer, "cell_filled");
  engine::Text* word = kit::Label(Rect("Word", answer->transform(), {0, 1}, {2000, 40}), "blockLetter", "", "ink");
  word->SetFontSize(28);
  // Keeps a long word on one line instead of wrapping it inside the row.
  word->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  // Anchors at the parent's corners with no size delta make the label as large as the row,
  // replacing the 2000 x 40 it was created with.
  word->rectTransform()->SetAnchors({0, 0}, {1, 1});
  word->rectTransform()->SetSizeDelta({0, 0});
  auto* answerClips = ClipPlayer(answer);
  // StackAnswerView plays this clip by a name suffix, so the ending of the name has to stay in
  // step with the view's constant.
  auto open = kit::Clip("StackAnswer-open", 0.3f);
  // Grows from 0.7 past full size to 1.08, then settles at 1; the fade is done at 0.15 s, halfway
  // through.
  open->Scale("", {{0.0f, {0.7f, 0.7f, 1}}, {0.2f, {1.08f, 1.08f, 1}}, {0.3f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  open->Alpha("", {{0.0f, 0.0f}, {0.15f, 1.0f}});
  answerClips->AddClip(open);
  answer->SetActive(false);

  auto* view = root->AddComponent<StackAnswerView>();
  view->lettersRoot = letters->transformAs<engine::RectTransform>();
  view->outlineGo = outline;
  view->answerGo = answer;
  view->answerText = word;
  view->button = button;
  return root;
}

// Both clips act on the Icon child, leaving the root's own scale and position free for the flight.
// For "StackHint1View" the clip names become "StackHint1View_reset" and "StackHint1View_cast".
GameObject* PuzzleFrameTemplates::HintFlyer(const std::string& name, Transform* parent, std::string_view icon) {
  GameObject* root = Rect(name, parent, {0, 0}, {128, 128});
  GameObject* glyph = kit::Stretch("Icon", root->transform());
  kit::Sprite(glyph, icon)->SetPreserveAspect(true);
  auto* clips = ClipPlayer(root);
  // A single key at time zero puts back what the cast clip leaves behind, an icon at 1.8 scale and
  // fully transparent. Without it a flyer used again would start invisible.
  auto reset = kit::Clip(name + "_reset", 0.0f);
  reset->Scale("Icon", {{0.0f, {1, 1, 1}}});
  reset->Alpha("Icon", {{0.0f, 1.0f}});
  clips->AddClip(reset);
  auto cast = kit::Clip(name + "_cast", 0.35f);
  cast->Scale("Icon", {{0.0f, {1, 1, 1}}, {0.35f, {1.8f, 1.8f, 1}}}, engine::KeyInterpolation::Smooth);
  cast->Alpha("Icon", {{0.0f, 1.0f}, {0.35f, 0.0f}});
  clips->AddClip(cast);
  return root;
}

GameObject* PuzzleFrameTemplates::BuildStackHint1(Transform* parent) {
  GameObject* root = HintFlyer("StackHint1View", parent, "icon_hint1");
  root->AddComponent<StackHint1View>();
  return root;
}

GameObject* PuzzleFrameTemplates::BuildStackHint2(Transform* parent) {
  GameObject* root = HintFlyer("StackHint2View", parent, "icon_hint2");
  GameObject* trailObj = kit::Stretch("Trail", root->transform());
  // Added after the icon, so it is moved to the front of the sibling list to be drawn behind it.
  trailObj->transform()->SetAsFirstSibling();
  auto* line = trailObj->AddComponent<engine::UIPolyline>();
  line->SetColor(kit::Theme::Get().color("goldLight", 0.8f));
  line->SetLineWidth(18.0f);
  // FlyerTrail works on the polyline it is given here, and the view in turn reaches the trail
  // through trailRender.
  auto* trail = trailObj->AddComponent<FlyerTrail>();
  trail->line = line;
  auto* view = root->AddComponent<StackHint2View>();
  view->trailRender = trail;
  return root;
}

// Uses the sprite, letter colour, size and font of the desk block's selected face.
GameObject* PuzzleFrameTemplates::BuildStackLetterFly(Transform* parent) {
  GameObject* root = Rect("StackLetterFly", parent, {0, 0}, kBlockSize);
  engine::Text* letter = BlockFace(kit::Stretch("Face", root->transform()), "block_selected", "white", kBlockSize, 84);
  auto* view = root->AddComponent<StackLetterFlyView>();
  view->letter = letter;
  return root;
}

GameObject* PuzzleFrameTemplates::BuildLinkedAreaLetter(Transform* parent) {
  GameObject* root = Rect("LinkedAreaLetterView", parent, {0, 0}, kPreviewLetterSize);
  auto* view = root->AddComponent<LinkedAreaLetterView>();
  GameObject* face = kit::Stretch("Block", root->transform());
  view->letterText = BlockFace(face, "block_0", "ink", kPreviewLetterSize, 56);
  // Valid only after BlockFace has run, since that is what adds the Image.
  view->letterBlock = face->GetComponent<engine::Image>();
  view->letterValue = nullptr;
  return root;
}

// ---- the screen templates' parts ----

GameObject* PuzzleFrameTemplates::FlyRoot(Transform* screenRoot) {
  // Last sibling only at the time of the call: anything added to the screen afterwards lands above
  // it, so call this once the screen's other parts exist.
  GameObject* fly = kit::Stretch("FlyRoot", screenRoot);
  fly->transform()->SetAsLastSibling();
  return fly;
}

namespace {

// Both preview variants share this tree. `attach` adds the concrete component and returns it as
// the base class, through which the common fields are filled; being a plain function pointer, it
// takes only lambdas that capture nothing.
GameObject* PreviewPanel(Transform* parent, Vector2 position, LinkedAreaView* (*attach)(GameObject*)) {
  GameObject* root = Rect("LinkedArea", parent, position, {900, 130});
  // Touches pass through the preview to whatever lies under it.
  root->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
  GameObject* board = Rect("Board", root->transform(), {0, 0}, {200, 130});
  engine::Image* bg = kit::Sprite(board, "panel_dark");
  // The letters lie on the board they are shown on, at its centre as it grows.
  GameObject* content = Rect("Content", board->transform(), {0, 0}, {0, 0});
  LinkedAreaView* panel = attach(root);
  panel->canvasGroup = root->GetComponent<engine::CanvasGroup>();
  panel->linkedAreaBoard = board->transformAs<engine::RectTransform>();
  panel->content = content->transformAs<engine::RectTransform>();
  panel->bgImage = bg;
  return root;
}

}  // namespace

// The leading :: selects the component class, because inside this method the plain name finds the
// method itself.
LinkedAreaView* PuzzleFrameTemplates::LinkedAreaWithText(Transform* parent, Vector2 position) {
  GameObject* root = PreviewPanel(
      parent, position, [](GameObject* go) -> LinkedAreaView* { return go->AddComponent<::LinkedAreaWithText>(); });
  // Fetched again as the concrete type, since linkedText is filled on that class and the helper
  // hands back only the object.
  auto* panel = root->GetComponent<::LinkedAreaWithText>();
  GameObject* label = Rect("Text", panel->content->transform(), {0, 4}, {880, 110});
  engine::Text* text = kit::Label(label, "blockLetter", "", "cream", engine::TextAnchor::MiddleCenter, false);
  text->SetFontSize(72);
  text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  panel->linkedText = text;
  return panel;
}

// Makes the panel without any letters; their block is a separate pooled template, registered by
// RegisterLinkedAreaPool.
LinkedAreaView* PuzzleFrameTemplates::LinkedAreaWithPrefab(Transform* parent, Vector2 position) {
  GameObject* root = PreviewPanel(
      parent, position, [](GameObject* go) -> LinkedAreaView* { return go->AddComponent<::LinkedAreaWithPrefab>(); });
  return root->GetComponent<::LinkedAreaWithPrefab>();
}

BoosterView* PuzzleFrameTemplates::BoosterButton(std::string name, Transform* parent, Vector2 position,
                                                 std::string_view icon, float diameter) {
  engine::Button* button = kit::IconButton(std::move(name), parent, position, diameter, icon, "button_round_orange");
  GameObject* root = button->gameObject();
  ThemeComp::Attach(root, ThemeComp::SlotType::BOTTOM_BTN_BG);

  // Offsets scale with the button: at the default diameter of 150 the price sits 83 below the
  // centre and the count badge 54 right and 54 up.
  GameObject* price = Rect("Price", root->transform(), {0, -diameter * 0.5f - 8}, {150, 56});
  kit::Sprite(price, "currency_pill");
  GameObject* coin = Rect("Coin", price->transform(), {-48, 0}, {46, 46});
  kit::Sprite(coin, "icon_coin")->SetPreserveAspect(true);
  engine::Text* priceText = kit::Label(Rect("Text", price->transform(), {18, 0}, {96, 48}), "counter", "0");
  priceText->SetFontSize(34);

  // The held count's badge is round for a digit or two and stretches into a pill along a longer
  // count, so every count reads on one line at the badge's size.
  GameObject* count = Rect("Count", root->transform(), {diameter * 0.36f, diameter * 0.36f}, {60, 60});
  kit::Sprite(count, "badge_pink");
  GameObject* countLabel = kit::Stretch("Text", count->transform());
  // With 9 at the bottom and 5 on the other sides, the text area is 50 x 46 and sits 2 above the
  // badge's centre.
  countLabel->transformAs<engine::RectTransform>()->SetOffsetMin({5, 9});
  countLabel->transformAs<engine::RectTransform>()->SetOffsetMax({-5, -5});
  engine::Text* countText = kit::Label(countLabel, "badge", "0");
  countText->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  auto* stretch = count->AddComponent<TextBackgroundFilter>();
  stretch->target = countText;
  stretch->margin = 21.0f;
  count->SetActive(false);

  auto* remind = ClipPlayer(root);
  // The name is read back from the object because the parameter was moved away when the button was
  // made.
  auto clip = kit::Clip(std::string(root->name()) + "_remind", 0.6f);
  clip->Scale("",
              {{0.0f, {1, 1, 1}},
               {0.15f, {1.12f, 1.12f, 1}},
               {0.3f, {0.96f, 0.96f, 1}},
               {0.45f, {1.06f, 1.06f, 1}},
               {0.6f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  remind->SetClip(clip);

  auto* view = root->AddComponent<BoosterView>();
  view->boosterButton = button;
  view->priceRoot = price;
  view->countRoot = count;
  view->priceText = priceText;
  view->countText = countText;
  view->remindAnim = remind;
  view->priceCoinImg = coin;
  // Comes last, so the call finds the price and count parts already assigned.
  view->SetShowType(BoosterView::ShowType::OnlyButton);
  return view;
}
