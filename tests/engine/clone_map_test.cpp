/*
 * Checks what Resources::Instantiate makes of a live object tree. Small components stand for the
 * cases: one logs its life-cycle calls, one holds references into and out of its tree, and two
 * supply no copy hook of their own. The tests copy a tree, then change, press, step or destroy one
 * side and look at the other. One rule recurs: references to things inside the copied tree move to
 * their copies and listeners owned inside it are left out, while references and owners outside the
 * tree are kept.
 */
#include "engine/clone_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/list_view.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "support/log_recorder.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeImage;
using qmtest::MakeRect;

// Global because a Probe made by copying has no other way to be handed the log. Null means no test
// is listening, and Log then does nothing.
std::vector<std::string>* g_events = nullptr;

// Records its life-cycle calls as "<object>:<call>".
class Probe : public Component {
 public:
  // The hook names its exact class. A subclass that merely inherited it would be copied as this
  // class, which is the case FancyButton covers below.
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* what) {
    if (g_events) g_events->push_back(gameObject()->name() + ":" + what);
  }
};

// A row's view holder: references to its own parts and one to something outside the row.
class RowView : public Component {
 public:
  Ref<Text> label;
  Ref<GameObject> badge;
  Ref<GameObject> outside;
  std::vector<Ref<Image>> images;
  int value = 0;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  // Runs on the copy, whose references still point at the original's parts after the member-wise
  // clone. Each Ref that may point into the tree has to be listed here, or the copy would go on
  // using the original's object. Listing `outside` is harmless: a target that was not copied is
  // left as it is.
  void RemapReferences(const CloneMap& map) override { map.Remap(label, badge, outside, images); }
};

// Never says how to copy itself.
class Opaque : public Component {};
// A widget subclass that did not opt in: copying it as a plain Button would lose what it adds.
class FancyButton : public Button {
 public:
  int extra = 7;
};

class ObjectCopyTest : public qmtest::SceneTest {
 protected:
  ObjectCopyTest() { g_events = &events; }
  // Cleared before the `events` member is destroyed, so a Probe torn down later logs nothing
  // instead of writing to a dead vector.
  ~ObjectCopyTest() override { g_events = nullptr; }

  // Canvas/List/Row: a row template with a face image, a label, an inactive badge and a button.
  GameObject* MakeRow(Transform* list, GameObject* outsideObject) {
    RectTransform* row = MakeRect("Row", list, {400, 100}, {10, 20});
    row->SetPivot({0, 1});
    Image* face = row->gameObject()->AddComponent<Image>();
    face->SetColor(Color(1, 0, 0, 1));
    auto* button = row->gameObject()->AddComponent<Button>();
    auto* view = row->gameObject()->AddComponent<RowView>();
    auto* label = MakeRect("Label", row, {300, 60})->gameObject()->AddComponent<Text>();
    label->SetText("first");
    label->SetFontSize(33);
    Image* badge = MakeImage("Badge", row, {40, 40}, {150, 0});
    // Switched off after it is built, so the tests can see that inactive children are copied too
    // and stay inactive.
    badge->gameObject()->SetActive(false);
    view->label = label;
    view->badge = badge->gameObject();
    view->outside = outsideObject;
    // One image on the row itself and one on a child, so remapping inside a vector is tried for
    // both the root and a descendant.
    view->images = {face, badge};
    view->value = 5;
    button->SetTargetGraphic(face);
    return row->gameObject();
  }

  std::vector<std::string> events;
  qmtest::ScreenSizeGuard screen_;
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(ObjectCopyTest, CopiesTreeAndValuesWithInnerReferencesOnTheCopyAndOuterOnesKept) {
  GameObject* canvas = Canvas::CreateCanvasObject("Canvas", 0);
  Transform* list = MakeRect("List", canvas->transform(), {1000, 1000})->transform();
  GameObject* outsideObject = GameObject::Create("Outside");
  GameObject* row = MakeRow(list, outsideObject);

  GameObject* copy = Resources::Instantiate(*row, list);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), list->gameObject());
  // The original is child 0, and the copy is appended after it as child 1.
  EXPECT_EQ(list->GetChild(1), copy->transform());
  EXPECT_EQ(copy->name(), "Row");
  ASSERT_EQ(copy->childCount(), 2);
  EXPECT_TRUE(copy->FindChild("Label")->activeSelf());
  EXPECT_FALSE(copy->FindChild("Badge")->activeSelf());

  auto* rt = copy->transformAs<RectTransform>();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->anchoredPosition(), Vector2(10, 20));
  EXPECT_EQ(rt->sizeDelta(), Vector2(400, 100));
  EXPECT_EQ(rt->pivot(), Vector2(0, 1));
  EXPECT_EQ(copy->GetComponent<Image>()->color(), Color(1, 0, 0, 1));

  auto* view = copy->GetComponent<RowView>();
  auto* original = row->GetComponent<RowView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->value, 5);
  // Compared by address: an unmapped reference would still read the same text, but from the
  // original's label.
  EXPECT_EQ(view->label.Get(), copy->FindChild("Label")->GetComponent<Text>());
  EXPECT_EQ(view->badge.Get(), copy->FindChild("Badge"));
  EXPECT_EQ(view->outside.Get(), outsideObject);
  ASSERT_EQ(view->images.size(), 2u);
  EXPECT_EQ(view->images[0].Get(), copy->GetComponent<Image>());
  EXPECT_EQ(view->images[1].Get(), copy->FindChild("Badge")->GetComponent<Image>());
  EXPECT_EQ(copy->GetComponent<Button>()->targetGraphic(), copy->GetComponent<Image>());
  EXPECT_EQ(view->label->text(), "first");
  EXPECT_EQ(view->label->fontSize(), 33);

  // Nothing is shared: changing the copy leaves the original as it was.
  view->label->SetText("second");
  rt->SetAnchoredPosition({0, -200});
  copy->GetComponent<Image>()->SetColor(Color(0, 0, 1, 1));
  EXPECT_EQ(original->label->text(), "first");
  EXPECT_EQ(row->transformAs<RectTransform>()->anchoredPosition(), Vector2(10, 20));
  EXPECT_EQ(row->GetComponent<Image>()->color(), Color(1, 0, 0, 1));
  // Original and copy are both named "Row". The path finds the earlier sibling, so this reads the
  // original's label and not "second".
  EXPECT_EQ(ui_.ReadText("Canvas/List/Row/Label"), "first");
}

TEST_F(ObjectCopyTest, ClickListenersOwnedInsideTheCopyStayBehindTheOthersAreCopied) {
  GameObject* canvas = Canvas::CreateCanvasObject("Canvas", 0);
  GameObject* screen = GameObject::Create("Screen");
  GameObject* row = MakeRow(canvas->transform(), nullptr);
  std::vector<std::string> calls;
  // Three listeners for three kinds of owner: none, an object outside the row, and a component on
  // the row itself.
  Button* button = row->GetComponent<Button>();
  button->onClick().AddListener([&] { calls.push_back("unowned"); });
  button->onClick().AddListener(screen, [&] { calls.push_back("screen"); });
  RowView* rowView = row->GetComponent<RowView>();
  // The closure holds a raw pointer to this row's view, and remapping cannot reach inside a
  // lambda. Copied along, it would act on the original row whenever the copy was pressed, which is
  // why a listener owned inside the tree stays behind.
  button->onClick().AddListener(rowView,
                                [&calls, rowView] { calls.push_back("row " + std::to_string(rowView->value)); });

  GameObject* copy = Resources::Instantiate(*row, canvas->transform());
  ASSERT_NE(copy, nullptr);
  copy->GetComponent<Button>()->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"unowned", "screen"}));
  calls.clear();
  // Copying takes nothing away from the original: it still has its third listener, and 5 is the
  // value set in MakeRow.
  button->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"unowned", "screen", "row 5"}));

  // The copy's own wiring is its own.
  calls.clear();
  // Added after the copy was made, so if the two buttons shared one listener list, "copy" would
  // show up in the original's calls.
  copy->GetComponent<Button>()->onClick().AddListener(copy->GetComponent<RowView>(), [&] { calls.push_back("copy"); });
  button->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"unowned", "screen", "row 5"}));
}

TEST_F(ObjectCopyTest, WakesAsANewObjectOnlyWhenActiveAndAnInactiveTemplateStaysAsleep) {
  GameObject* holder = GameObject::Create("Holder");
  GameObject* tmpl = GameObject::Create("Tmpl", holder->transform());
  tmpl->AddComponent<Probe>();
  GameObject::Create("Cell", tmpl->transform())->AddComponent<Probe>();
  // Deactivated once both probes are in place; the clear that follows drops whatever building the
  // template logged.
  tmpl->SetActive(false);
  events.clear();

  GameObject* copy = Resources::Instantiate(*tmpl, holder->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(events.empty());

  // The first activation wakes the copy: the parent before its child, and on each object Awake
  // before OnEnable. Start is not among these calls; it waits for the next frame.
  copy->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"Tmpl:Awake", "Tmpl:OnEnable", "Cell:Awake", "Cell:OnEnable"}));
  events.clear();
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"Tmpl:Start", "Cell:Start"}));

  // An active original copied under an active parent wakes before Instantiate returns; under an
  // inactive parent it waits for that parent.
  events.clear();
  // The source here has already been through Awake and Start, yet its copy logs Awake afresh, so
  // the woken state is not carried over.
  Resources::Instantiate(*copy, holder->transform());
  EXPECT_EQ(events, (std::vector<std::string>{"Tmpl:Awake", "Tmpl:OnEnable", "Cell:Awake", "Cell:OnEnable"}));
  events.clear();
  // `tmpl` is still inactive, so the copy keeps its own active flag but is not active in the
  // hierarchy, and nothing wakes.
  GameObject* asleep = Resources::Instantiate(*copy, tmpl->transform());
  EXPECT_TRUE(asleep->activeSelf());
  EXPECT_FALSE(asleep->activeInHierarchy());
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(tmpl->activeSelf());
}

TEST_F(ObjectCopyTest, AComponentThatCannotBeCopiedRefusesTheWholeCopy) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*add)(GameObject*);
    const char* logged;
  };
  const Case cases[] = {
      {"no copy hook", [](GameObject* o) { o->AddComponent<Opaque>(); }, "Opaque"},
      {"subclass of a copyable widget", [](GameObject* o) { o->AddComponent<FancyButton>(); }, "FancyButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::LogRecorder log;
    GameObject* holder = GameObject::Create("Holder");
    GameObject* tmpl = GameObject::Create("Tmpl", holder->transform());
    tmpl->AddComponent<Probe>();
    // The component that cannot be copied sits on a child, below a root that can be copied, so a
    // check of the root alone would miss it.
    c.add(GameObject::Create("Deep", tmpl->transform()));
    events.clear();
    EXPECT_EQ(Resources::Instantiate(*tmpl, holder->transform()), nullptr);
    EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back().second);
    // The message gives the object's path as well as the component's type, so the culprit can be
    // found in a deep tree.
    EXPECT_TRUE(log.Contains("Tmpl/Deep"));
    // The one child is the template itself: no half-built copy is left under the parent, and no
    // probe was woken on the way.
    EXPECT_EQ(holder->childCount(), 1);
    EXPECT_TRUE(events.empty());
    // Destroying the tree may log to `events`; the next round clears that before it copies.
    DestroyImmediate(holder);
  }
}

TEST_F(ObjectCopyTest, ACopyOfACopyStandsAloneWhenTheOriginalsAreDestroyed) {
  GameObject* canvas = Canvas::CreateCanvasObject("Canvas", 0);
  GameObject* outsideObject = GameObject::Create("Outside");
  GameObject* row = MakeRow(canvas->transform(), outsideObject);
  row->GetComponent<Button>()->onClick().AddListener(outsideObject, [] {});
  GameObject* first = Resources::Instantiate(*row, canvas->transform());
  // Copies keep the name "Row", so they are renamed to give each its own path for the lookup near
  // the end.
  first->SetName("First");
  GameObject* second = Resources::Instantiate(*first, canvas->transform());
  second->SetName("Second");
  auto* view = second->GetComponent<RowView>();
  EXPECT_EQ(view->label.Get(), second->FindChild("Label")->GetComponent<Text>());
  EXPECT_EQ(second->GetComponent<Button>()->targetGraphic(), second->GetComponent<Image>());

  // Both ways of destroying are used: the row goes at once, while the first copy goes during the
  // frames stepped below.
  DestroyImmediate(row);
  Destroy(first);
  Step(2);
  ASSERT_TRUE(view->IsAlive());
  EXPECT_EQ(view->label->text(), "first");
  EXPECT_EQ(view->badge.Get(), second->FindChild("Badge"));
  EXPECT_EQ(view->outside.Get(), outsideObject);
  second->FindChild("Badge")->SetActive(true);
  ASSERT_TRUE(second->GetComponent<Button>()->targetGraphic());
  // Pressing reaches the button's graphic and the listener that came down through two copies, so
  // anything still tied to a destroyed tree would show here.
  second->GetComponent<Button>()->Press();
  Step();
  EXPECT_EQ(ui_.ReadText("Canvas/Second/Label"), "first");
  // Canvas started with the row and gained two copies; with two of the three destroyed, just
  // "Second" is left.
  EXPECT_EQ(canvas->childCount(), 1);
}

TEST_F(ObjectCopyTest, CanvasesInTheCopySortAsCreatedAtTheCopy) {
  // The template's canvas was created before "Late"; its copy is created after both.
  GameObject* tmpl = Canvas::CreateCanvasObject("Tmpl", 3);
  MakeImage("Img", tmpl->transform(), {100, 100});
  GameObject* nested = Canvas::CreateCanvasObject("Nested", 4, tmpl->transform());
  MakeImage("Img", nested->transform(), {50, 50});
  GameObject* late = Canvas::CreateCanvasObject("Late", 3);
  MakeImage("Img", late->transform(), {100, 100});
  // Topmost first. Nested leads with order 4; Late and Tmpl tie at 3, and the one created later
  // lies on top.
  EXPECT_EQ(ui_.ListUnder({0, 0}), (std::vector<std::string>{"Tmpl/Nested/Img", "Late/Img", "Tmpl/Img"}));

  GameObject* copy = Resources::Instantiate(*tmpl);
  // Renamed so that the paths in the list below tell it from its template.
  copy->SetName("Copy");
  EXPECT_GT(copy->GetComponent<Canvas>()->creationOrder(), late->GetComponent<Canvas>()->creationOrder());
  EXPECT_EQ(copy->GetComponent<Canvas>()->sortingOrder(), 3);
  // The same two rules with the copy added: at order 4 the copy's nested canvas is newer than the
  // template's, and at order 3 creation runs Tmpl, Late, Copy, so the list shows them in reverse.
  EXPECT_EQ(ui_.ListUnder({0, 0}),
            (std::vector<std::string>{"Copy/Nested/Img", "Tmpl/Nested/Img", "Copy/Img", "Late/Img", "Tmpl/Img"}));
}

TEST_F(ObjectCopyTest, AnAnimationOnTheCopyPlaysOnTheCopysChildrenOnly) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("a", root->transform());
  auto clip = std::make_shared<AnimationClip>("slide", 1.0f);
  clip->LocalPosition("a", {{0.0f, {0, 0, 0}}, {1.0f, {100, 0, 0}}}).Event(0.5f, "half");
  auto* player = root->AddComponent<Animation>();
  // Off, so that the copy does not start by itself and the isPlaying check below can tell whether
  // playback was copied.
  player->playAutomatically = false;
  player->AddClip(clip)->speed = 2.0f;
  std::vector<std::string> heard;
  player->AddEventListener([&](const AnimationEvent& e) { heard.push_back("unowned " + e.name); });
  // Owned by a child inside the copied tree, so this listener should stay with the original, while
  // the unowned one above goes along.
  player->AddEventListener([&](const AnimationEvent& e) { heard.push_back("own " + e.name); }, child);
  player->Play("slide");
  Step(6);  // the original is under way: its playback is not the copy's
  const float originalX = child->transform()->localPosition().x;
  ASSERT_GT(originalX, 0.0f);

  GameObject* copy = Resources::Instantiate(*root);
  auto* copyPlayer = copy->GetComponent<Animation>();
  ASSERT_NE(copyPlayer, nullptr);
  ASSERT_NE(copyPlayer, player);
  EXPECT_FALSE(copyPlayer->isPlaying());
  // Settings and progress part ways here: the speed of 2 is copied, the time reached is not.
  EXPECT_EQ(copyPlayer->GetState("slide")->time(), 0.0f);
  EXPECT_EQ(copyPlayer->GetState("slide")->speed, 2.0f);

  // Stopped so that the original neither moves its child nor raises events while the copy plays.
  // The child keeps the position it had reached.
  player->Stop();
  heard.clear();
  copyPlayer->Play("slide");
  // At speed 2 the one-second clip needs 30 frames, so 60 take it past its end and x rests at 100.
  Step(60);
  EXPECT_FLOAT_EQ(copy->FindChild("a")->transform()->localPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(child->transform()->localPosition().x, originalX);
  // Exactly one entry: the event fires once at 0.5, and the listener owned by the original's child
  // was not copied.
  EXPECT_EQ(heard, (std::vector<std::string>{"unowned half"}));

  // The copy's player lives on after its original is gone.
  DestroyImmediate(root);
  copyPlayer->Rewind("slide");
  copyPlayer->Play("slide");
  Step(3);
  // Three frames are 0.05 s, or 0.1 s of the clip at speed 2. Being below 100 again shows that the
  // copy still drives its child without the original.
  EXPECT_LT(copy->FindChild("a")->transform()->localPosition().x, 100.0f);
}

TEST_F(ObjectCopyTest, WidgetReferencesFollowTheCopy) {
  GameObject* canvas = Canvas::CreateCanvasObject("Canvas", 0);
  RectTransform* panel = MakeRect("Panel", canvas->transform(), {600, 600});
  // A scroll view with its content, a field with its label, a toggle group with a toggle on.
  RectTransform* content = MakeRect("Content", panel, {600, 1200});
  auto* scroll = panel->gameObject()->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  // The viewport is the panel itself, so this tries a reference to the root of the copied tree,
  // not just to a descendant.
  scroll->SetViewport(panel);
  auto* field = MakeImage("Field", panel, {300, 80})->gameObject()->AddComponent<InputField>();
  auto* fieldText = MakeRect("Text", field->transform(), {300, 80})->gameObject()->AddComponent<Text>();
  field->SetTextComponent(fieldText);
  field->SetText("hello");
  auto* group = panel->gameObject()->AddComponent<ToggleGroup>();
  auto* toggle = MakeImage("Toggle", panel, {80, 80})->gameObject()->AddComponent<Toggle>();
  Image* check = MakeImage("Check", toggle->transform(), {60, 60});
  toggle->SetGraphic(check);
  toggle->SetGroup(group);
  toggle->SetIsOn(true);
  // A toggle of the group outside the panel, on: its copy joins the same group and comes in off.
  auto* outer = MakeImage("Outer", canvas->transform(), {80, 80})->gameObject()->AddComponent<Toggle>();

  GameObject* copy = Resources::Instantiate(*panel->gameObject(), canvas->transform());
  auto* copyScroll = copy->GetComponent<ScrollRect>();
  EXPECT_EQ(copyScroll->content(), copy->FindChild("Content")->transform());
  EXPECT_EQ(copyScroll->viewport(), copy->transform());
  auto* copyField = copy->FindChild("Field")->GetComponent<InputField>();
  EXPECT_EQ(copyField->textComponent(), copy->FindChild("Field/Text")->GetComponent<Text>());
  EXPECT_EQ(copyField->text(), "hello");
  auto* copyToggle = copy->FindChild("Toggle")->GetComponent<Toggle>();
  // The group sits on the panel and is copied with it. Original and copied toggle are therefore in
  // different groups, and both can stay on.
  EXPECT_EQ(copyToggle->group(), copy->GetComponent<ToggleGroup>());
  EXPECT_EQ(copyToggle->graphic(), copy->FindChild("Toggle/Check")->GetComponent<Image>());
  EXPECT_TRUE(copyToggle->isOn());
  EXPECT_TRUE(toggle->isOn());

  outer->SetGroup(group);
  outer->SetIsOn(true);
  // A group keeps one toggle on, so switching `outer` on turns the panel's toggle off.
  EXPECT_FALSE(toggle->isOn());
  GameObject* outerCopy = Resources::Instantiate(*outer->gameObject(), canvas->transform());
  auto* outerCopyToggle = outerCopy->GetComponent<Toggle>();
  // Only the toggle was copied this time. Its group lies outside the tree, so the reference is
  // kept, and the copy comes in off because `outer` already holds the group's one place.
  EXPECT_EQ(outerCopyToggle->group(), group);
  EXPECT_FALSE(outerCopyToggle->isOn());
  EXPECT_TRUE(outer->isOn());
  // Switching the copy on turns `outer` off, which proves that it really joined the group and does
  // not merely point at it.
  outerCopyToggle->SetIsOn(true);
  EXPECT_FALSE(outer->isOn());
}

TEST_F(ObjectCopyTest, ACopiedListViewShowsItsCopiedItems) {
  GameObject* canvas = Canvas::CreateCanvasObject("Canvas", 0);
  RectTransform* view = MakeRect("List", canvas->transform(), {600, 400});
  view->gameObject()->AddComponent<Image>();
  RectTransform* content = MakeRect("Content", view, {0, 0});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  scroll->SetHorizontal(false);
  auto* list = view->gameObject()->AddComponent<ListView>();
  list->AddTemplate("Row", [](Transform* parent) { return MakeImage("Row", parent, {600, 100})->gameObject(); });
  // The callback captures nothing and works on the list it is passed, so the same function can
  // serve the copy without reaching back to the original.
  list->Init(20, [](ListView& v, int) { return v.NewItem("Row"); });
  Step(2);
  // Twenty rows of 100 do not fit a view 400 high, so this holds the rows on show and not one per
  // item.
  const auto shown = list->shownItems();
  ASSERT_FALSE(shown.empty());

  GameObject* copy = Resources::Instantiate(*view->gameObject(), canvas->transform());
  auto* copyList = copy->GetComponent<ListView>();
  // Read with no frame stepped in between, so the rows must be there as soon as Instantiate
  // returns.
  const auto copyShown = copyList->shownItems();
  ASSERT_EQ(copyShown.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Same index but a different object: each row is a copy that belongs to the copied list and
    // lies under it.
    EXPECT_NE(copyShown[i], shown[i]);
    EXPECT_EQ(copyShown[i]->itemIndex(), shown[i]->itemIndex());
    EXPECT_EQ(copyShown[i]->listView(), copyList);
    EXPECT_TRUE(copyShown[i]->transform()->IsChildOf(copy->transform()));
  }
  // With the original gone, the scroll below makes the copy bring up other rows from its own
  // templates and callback.
  DestroyImmediate(view->gameObject());
  copy->GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
  Step(3);
  EXPECT_EQ(copyList->itemCount(), 20);
  for (ListViewItem* item : copyList->shownItems()) EXPECT_TRUE(item->transform()->IsChildOf(copy->transform()));
}

}  // namespace
}  // namespace engine
