#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_polyline.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeImage;
using qmtest::MakeRect;

class WidgetsTest : public qmtest::SceneTest {
 protected:
  void SetUp() override { root_ = Canvas::CreateCanvasObject("Root", 0); }
  Transform* root() { return root_->transform(); }
  GameObject* root_ = nullptr;
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(WidgetsTest, TextBestFitAndPreferredSizesFollowTheLayout) {
  RectTransform* rt = MakeRect("Label", root(), {300, 60});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(40);
  text->SetText("Best fit text");
  text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  float w = text->preferredWidth();
  EXPECT_GT(w, 200);
  text->SetText("Best <color=#FF0000>fit</color> text");
  EXPECT_FLOAT_EQ(text->preferredWidth(), w);

  text->SetResizeTextForBestFit(true);
  text->SetResizeTextMinSize(10);
  text->SetResizeTextMaxSize(80);
  int chosen = text->fontSizeUsedForBestFit();
  EXPECT_GT(chosen, 10);
  EXPECT_LT(chosen, 80);
  // A larger box lets best fit choose a larger size; the generator reports in pixels.
  rt->SetSizeDelta({600, 200});
  EXPECT_GT(text->fontSizeUsedForBestFit(), chosen);
  Screen::SetSize(540, 960);
  EXPECT_EQ(text->cachedTextGenerator().fontSizeUsedForBestFit(), std::lround(text->fontSizeUsedForBestFit() * 0.5));
  Screen::SetSize(1080, 1920);

  // Quads are in string order, in local units, and come out of the mesh four vertices each.
  auto quads = text->characterQuads();
  ASSERT_EQ(quads.size(), std::string("Best <color=#FF0000>fit</color> text").size());
  EXPECT_EQ(text->BuildMesh().size(), quads.size() * 4);
  EXPECT_LT(quads[0].corners[0].x, quads[5 + 15].corners[0].x);
}

TEST_F(WidgetsTest, LayoutGroupReflowsWhenAChildWidthChanges) {
  RectTransform* row = MakeRect("Row", root(), {1000, 100});
  auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->SetPadding({10, 10, 0, 0});
  group->SetSpacing(20);
  group->SetChildForceExpandWidth(false);
  RectTransform* a = MakeRect("A", row, {100, 50});
  RectTransform* b = MakeRect("B", row, {200, 50});
  Step();
  // Pinned to the group's top-left: x of each child's left edge from the group's left edge.
  auto left = [&](RectTransform* c) { return c->localPosition().x + c->rect().xMin() - row->rect().xMin(); };
  EXPECT_FLOAT_EQ(left(a), 10);
  EXPECT_FLOAT_EQ(left(b), 130);
  a->SetSizeDelta({300, 50});
  Step();
  EXPECT_FLOAT_EQ(left(b), 330);
  // A child switched off leaves the row without anyone marking the group.
  a->gameObject()->SetActive(false);
  Step();
  EXPECT_FLOAT_EQ(left(b), 10);

  // A vertical group that controls heights gives a text its preferred height.
  RectTransform* col = MakeRect("Col", root(), {400, 1000});
  auto* vgroup = col->gameObject()->AddComponent<VerticalLayoutGroup>();
  vgroup->SetChildControlHeight(true);
  vgroup->SetChildForceExpandHeight(false);
  vgroup->SetChildControlWidth(true);
  RectTransform* label = MakeRect("Label", col, {0, 0});
  auto* text = label->gameObject()->AddComponent<Text>();
  text->SetFontSize(30);
  text->SetText("one line");
  Step();
  EXPECT_NEAR(label->rect().height, text->preferredHeight(), 1e-3);
  EXPECT_NEAR(label->rect().width, 400, 1e-3);
  float oneLine = label->rect().height;
  text->SetText("one line\ntwo lines");
  Step();
  EXPECT_NEAR(label->rect().height, oneLine * 2, 1e-2);
}

class ScrollTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    Image* view = MakeImage("View", root(), {400, 400});
    view->gameObject()->AddComponent<RectMask2D>();
    content_ = MakeRect("Content", view->transform(), {400, 1000});
    content_->SetAnchors({0.5f, 1}, {0.5f, 1});
    content_->SetPivot({0.5f, 1});
    content_->SetAnchoredPosition({0, 0});
    scroll_ = view->gameObject()->AddComponent<ScrollRect>();
    scroll_->SetContent(content_);
    scroll_->SetHorizontal(false);
    scroll_->onValueChanged().AddListener([this](Vector2 p) { changes_.push_back(p.y); });
    Step();
  }
  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
  std::vector<float> changes_;
};

TEST_F(ScrollTest, ElasticOverScrollReportsPositionsBelowZeroAndSpringsBack) {
  EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 1);
  ui_.Press({0, -150});
  for (float y : {-100.0f, 100.0f, 400.0f, 700.0f}) ui_.MoveTo({0, y});
  // Dragged 800 units up: 600 reach the bottom end, the rest is pulled past it, weakly.
  EXPECT_LT(scroll_->verticalNormalizedPosition(), 0);
  float pulled = content_->anchoredPosition().y - 600;
  EXPECT_GT(pulled, 0);
  EXPECT_LT(pulled, 200);
  ASSERT_FALSE(changes_.empty());
  EXPECT_LT(changes_.back(), 0);
  ui_.Release({0, 700});
  StepSeconds(1.0);
  EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 0, 1e-3);
  EXPECT_NEAR(content_->anchoredPosition().y, 600, 0.5);
}

TEST_F(ScrollTest, InertiaCarriesAFlingAndSlowsDown) {
  ui_.Press({0, -150});
  for (float y : {-140.0f, -100.0f, -60.0f, -20.0f}) ui_.MoveTo({0, y});
  ui_.Release({0, -20});
  float atRelease = content_->anchoredPosition().y;
  EXPECT_GT(scroll_->velocity().y, 0);
  Step(10);
  float later = content_->anchoredPosition().y;
  EXPECT_GT(later, atRelease);
  StepSeconds(5);
  EXPECT_EQ(scroll_->velocity().y, 0);
  scroll_->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content_->anchoredPosition().y, 300, 1e-3);
}

// A notch of the wheel (or a touchpad's fraction of one) over the view moves the list by the view's
// step, away from the player going back up; the ends stop it without a pull past them. Over
// something beside the view, the wheel moves nothing.
TEST_F(ScrollTest, TheWheelMovesTheListByNotchesAndStopsAtItsEnds) {
  Image* beside = MakeImage("Beside", root(), {100, 100}, {400, 0});
  beside->gameObject()->AddComponent<Button>();
  ASSERT_FLOAT_EQ(scroll_->scrollSensitivity(), 192);
  const struct {
    Vector2 at;
    float notches;
    float contentY;
  } turns[] = {{{0, 0}, -1, 192}, {{0, 100}, -0.5f, 288}, {{400, 0}, -1, 288}, {{0, 0}, -3, 600},
               {{0, 0}, 1, 408},  {{0, 0}, 10, 0}};
  for (const auto& t : turns) {
    ui_.Wheel(t.at, {0, t.notches});
    EXPECT_NEAR(content_->anchoredPosition().y, t.contentY, 1e-3) << t.notches << " at " << t.at.x;
    EXPECT_EQ(scroll_->velocity(), Vector2());
  }
  EXPECT_FALSE(changes_.empty());

  // A view that scrolls one way only takes either axis of the wheel as its own, the desktop's way:
  // a turn down and a turn to the right both go on towards its end, up and left back to its start.
  for (bool vertical : {true, false}) {
    scroll_->SetHorizontal(!vertical);
    scroll_->SetVertical(vertical);
    content_->SetSizeDelta(vertical ? Vector2{400, 1000} : Vector2{1000, 400});
    for (Vector2 turn : {Vector2{0, -1}, Vector2{1, 0}, Vector2{0, 1}, Vector2{-1, 0}}) {
      content_->SetAnchoredPosition({0, 0});
      Step();
      ui_.Wheel({0, 0}, turn);
      // Along the list, from its start (the content's top, or its middle sideways).
      const float along = vertical ? content_->anchoredPosition().y : -content_->anchoredPosition().x;
      const bool onwards = turn.y < 0 || turn.x > 0;
      EXPECT_NEAR(along, onwards ? 192 : vertical ? 0 : -192, 1e-3)
          << (vertical ? "vertical" : "horizontal") << " list, turn " << turn.x << "," << turn.y;
    }
  }
  ui_.Wheel({0, 0}, {3, 0});
  EXPECT_NEAR(content_->anchoredPosition().x, -300, 1e-3) << "the end stops a sideways list too";
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextUpToItsLimitAndEndsEditing) {
  Image* box = MakeImage("Field", root(), {400, 80});
  auto* field = box->gameObject()->AddComponent<InputField>();
  RectTransform* labelRect = MakeRect("Label", box->transform(), {380, 60});
  auto* label = labelRect->gameObject()->AddComponent<Text>();
  field->SetTextComponent(label);
  field->SetCharacterLimit(5);
  std::vector<std::string> changed, ended;
  field->onValueChanged().AddListener([&](const std::string& s) { changed.push_back(s); });
  field->onEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });

  ui_.TypeText("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  ui_.Tap({0, 0});
  EXPECT_TRUE(field->isFocused());
  ui_.TypeText("héllo world");
  EXPECT_EQ(field->text(), "héllo");
  EXPECT_EQ(label->text(), "héllo");
  Input::QueueKeyDown(KeyCode::Backspace);
  Step();
  EXPECT_EQ(field->text(), "héll");
  ui_.TypeText("\n");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"héll"}));

  // A press elsewhere ends the edit as well; text from code drops line breaks.
  ui_.Tap({0, 0});
  ui_.Tap({0, 500});
  EXPECT_EQ(ended.size(), 2u);
  field->SetText("a\nb");
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(changed.back(), "ab");
}

TEST_F(WidgetsTest, TogglesInAGroupKeepOneOn) {
  auto* group = root_->AddComponent<ToggleGroup>();
  Image* a = MakeImage("A", root(), {100, 100}, {-100, 0});
  Image* b = MakeImage("B", root(), {100, 100}, {100, 0});
  auto* ta = a->gameObject()->AddComponent<Toggle>();
  auto* tb = b->gameObject()->AddComponent<Toggle>();
  Image* check = MakeImage("Check", a->transform(), {50, 50});
  ta->SetGraphic(check);
  ta->SetGroup(group);
  tb->SetGroup(group);
  ta->SetIsOn(true);
  EXPECT_FLOAT_EQ(check->canvasRenderer()->GetAlpha(), 1);
  ui_.Tap({100, 0});
  EXPECT_TRUE(tb->isOn());
  EXPECT_FALSE(ta->isOn());
  EXPECT_FLOAT_EQ(check->canvasRenderer()->GetAlpha(), 0);
  ui_.Tap({100, 0});  // the last one on stays on
  EXPECT_TRUE(tb->isOn());
}

TEST_F(WidgetsTest, MeshesForFillsSlicesAndLines) {
  Image* img = MakeImage("Bar", root(), {200, 20});
  img->SetType(Image::Type::Filled);
  img->SetFillMethod(Image::FillMethod::Horizontal);
  img->SetFillAmount(0.25f);
  auto mesh = img->BuildMesh();
  ASSERT_EQ(mesh.size(), 4u);
  EXPECT_FLOAT_EQ(mesh[1].position.x - mesh[0].position.x, 50);
  img->SetFillAmount(0);
  EXPECT_TRUE(img->BuildMesh().empty());
  img->SetFillMethod(Image::FillMethod::Radial360);
  img->SetFillAmount(0.5f);
  EXPECT_FALSE(img->BuildMesh().empty());

  auto sprite = Sprite::Create("panel", 60, 60);
  sprite->SetBorder({20, 20, 20, 20});
  img->SetSprite(sprite);
  img->SetType(Image::Type::Sliced);
  EXPECT_EQ(img->BuildMesh().size(), 36u);
  img->SetType(Image::Type::Simple);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->rect().size(), Vector2(60, 60));

  RectTransform* lineRect = MakeRect("Line", root(), {0, 0});
  auto* line = lineRect->gameObject()->AddComponent<UIPolyline>();
  line->SetPoints({{0, 0}, {100, 0}, {100, 100}});
  line->SetLineWidth(4);
  auto lineMesh = line->BuildMesh();
  ASSERT_EQ(lineMesh.size(), 8u);
  EXPECT_FLOAT_EQ(lineMesh[0].position.y, 2);
  EXPECT_TRUE(ui_.ListUnder({50, 0}).empty() || ui_.ListUnder({50, 0}).front() != "Root/Line");
}

}  // namespace
}  // namespace engine
