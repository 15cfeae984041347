/*
 * Feeds simulated touches, wheel turns and key presses to the event system and checks which UI
 * objects hear of them, and in what order. Each test builds a small tree under the canvas from
 * SetUp and attaches components that append strings to one shared log or count their calls. Input
 * comes either through ui_, which advances frames by the Step callback it is given, or as raw
 * queued events followed by a single Step, so that several fall in one frame. Logs are mostly
 * compared whole, so an extra or misplaced event fails a test as surely as a lost one.
 */
#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/input.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeImage;
using qmtest::MakeRect;

// Records every pointer event it receives as "name:kind".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(PointerEventData& e) override { Add("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
  void OnDrag(PointerEventData& e) override { Add("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Add("end", e); }
  void OnScroll(PointerEventData& e) override { Add("scroll", e); }

 private:
  void Add(const char* kind, const PointerEventData& e) {
    // Pointer 0 adds no suffix, other ids do: a press by pointer 0 on A logs "A:down", one by
    // pointer 2 logs "A:down2".
    log_->push_back(gameObject()->name() + ":" + kind + (e.pointerId ? std::to_string(e.pointerId) : ""));
  }
  // Borrowed from the fixture, so a test's log_.clear() also resets what this component has
  // written.
  std::vector<std::string>* log_;
};

// Only takes pointer downs.
class DownOnly : public Component, public IPointerDownHandler {
 public:
  explicit DownOnly(std::vector<std::string>* log) : log_(log) {}
  // Leaves the pointer id out, unlike Recorder, so a press by pointer 2 still logs plain ":down".
  void OnPointerDown(PointerEventData&) override { log_->push_back(gameObject()->name() + ":down"); }

 private:
  std::vector<std::string>* log_;
};

class EventSystemTest : public qmtest::SceneTest {
 protected:
  void SetUp() override { root_ = Canvas::CreateCanvasObject("Root", 0); }
  // The multitouch switch is global and outlives the test; turning it back on here also covers a
  // test that stops at a failed ASSERT.
  void TearDown() override { Input::SetMultiTouchEnabled(true); }
  GameObject* root_ = nullptr;
  std::vector<std::string> log_;
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerOfTheirKind) {
  RectTransform* outer = MakeRect("Outer", root_->transform(), {400, 400});
  outer->gameObject()->AddComponent<Recorder>(&log_);
  RectTransform* middle = MakeRect("Middle", outer, {400, 400});
  middle->gameObject()->AddComponent<DownOnly>(&log_);
  MakeImage("Leaf", middle, {400, 400});
  ui_.Tap({0, 0});
  // The down stops at Middle; up and click find no handler there and reach Outer, which was not
  // pressed, so it gets no up and no click (the press went to Middle).
  EXPECT_EQ(log_, (std::vector<std::string>{"Middle:down"}));

  log_.clear();
  // A disabled handler is passed over in the search upwards, so Outer now takes the press itself
  // and therefore gets the up and the click as well.
  middle->gameObject()->GetComponent<DownOnly>()->SetEnabled(false);
  ui_.Tap({0, 0});
  EXPECT_EQ(log_, (std::vector<std::string>{"Outer:down", "Outer:up", "Outer:click"}));
}

// The wheel over a list's row goes up from what it is over to the nearest object that scrolls (the
// row's button takes no wheel), once; an inner list that scrolls takes it from the outer one while
// it is enabled. Over nothing, it goes nowhere.
TEST_F(EventSystemTest, TheWheelGoesUpToTheNearestScrollHandlerOnly) {
  RectTransform* list = MakeRect("List", root_->transform(), {400, 400});
  list->gameObject()->AddComponent<Recorder>(&log_);
  RectTransform* inner = MakeRect("Inner", list, {400, 200});
  Image* row = MakeImage("Row", inner, {400, 100});
  row->gameObject()->AddComponent<Button>();
  ui_.Wheel({0, 0}, {0, -1});
  EXPECT_EQ(log_, (std::vector<std::string>{"List:scroll"}));

  log_.clear();
  auto* innerList = inner->gameObject()->AddComponent<Recorder>(&log_);
  ui_.Wheel({0, 0}, {0, -1});
  EXPECT_EQ(log_, (std::vector<std::string>{"Inner:scroll"}));

  log_.clear();
  innerList->SetEnabled(false);
  // A sideways turn is routed like a vertical one. The second turn, at 300, lies outside the list,
  // which ends at 200, so the two turns leave one entry.
  ui_.Wheel({0, 0}, {1, 0});
  ui_.Wheel({300, 300}, {0, -1});
  EXPECT_EQ(log_, (std::vector<std::string>{"List:scroll"}));
}

TEST_F(EventSystemTest, ADragPastTheThresholdTakesOverFromThePress) {
  RectTransform* list = MakeRect("List", root_->transform(), {600, 600});
  list->gameObject()->AddComponent<Recorder>(&log_);
  Image* item = MakeImage("Item", list, {200, 200});
  auto* button = item->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });

  ui_.Drag({{0, 0}, {0, 5}, {0, 0}});  // within the threshold: still a click
  EXPECT_EQ(clicks, 1);
  // The button took the press, so the list behind it hears nothing, not even a down.
  EXPECT_TRUE(log_.empty());

  // The step to 30 passes the threshold and gives both begin and drag; the step to 60 gives the
  // second drag. The lift at 60 is still over the item, which reaches to 100, yet it is no click
  // because the drag has cancelled the button's press.
  ui_.Drag({{0, 0}, {0, 30}, {0, 60}});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"List:begin", "List:drag", "List:drag", "List:end"}));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(EventSystemTest, ReleaseOutsideThePressedObjectIsNoClick) {
  Image* a = MakeImage("A", root_->transform(), {100, 100}, {-200, 0});
  MakeImage("B", root_->transform(), {100, 100}, {200, 0});
  a->gameObject()->AddComponent<Recorder>(&log_);
  ui_.Press({-200, 0});
  // The jump from -200 to 200 also counts as a drag. A handles both press and drag, so its press
  // is not cancelled and it still gets the up, ahead of the end; only the click is missing, since
  // the pointer is over B.
  ui_.Release({200, 0});
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:up", "A:end"}));
}

TEST_F(EventSystemTest, MultitouchOffIgnoresASecondPointer) {
  Image* a = MakeImage("A", root_->transform(), {100, 100}, {-200, 0});
  Image* b = MakeImage("B", root_->transform(), {100, 100}, {200, 0});
  a->gameObject()->AddComponent<Recorder>(&log_);
  b->gameObject()->AddComponent<Recorder>(&log_);
  Input::SetMultiTouchEnabled(false);
  ui_.Press({-200, 0}, 1);
  // Pointer 1 is still down, so this whole tap must vanish: no down, up or click for B.
  ui_.Tap({200, 0}, 2);
  ui_.Release({-200, 0}, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down1", "A:up1", "A:click1"}));
  // Once the first is up, another pointer is followed.
  ui_.Tap({200, 0}, 2);
  // The log still holds the first pointer's events, so only the last entry is checked.
  EXPECT_EQ(log_.back(), "B:click2");

  log_.clear();
  Input::SetMultiTouchEnabled(true);
  ui_.Press({-200, 0}, 1);
  ui_.Tap({200, 0}, 2);
  ui_.Release({-200, 0}, 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"A:down1", "B:down2", "B:up2", "B:click2", "A:up1", "A:click1"}));
}

TEST_F(EventSystemTest, HandlerDestroyingThePressedObjectIsSafe) {
  Image* a = MakeImage("A", root_->transform(), {100, 100});
  auto* button = a->gameObject()->AddComponent<Button>();
  // A Ref reads as null once its object is destroyed, which a raw pointer could not show.
  Ref<GameObject> target = a->gameObject();
  // Destroys the button from inside its own click callback, while the tap is still being
  // delivered.
  button->onClick().AddListener([&] { Destroy(target.Get()); });
  ui_.Tap({0, 0});
  EXPECT_FALSE(target.Get());
  ui_.Tap({0, 0});  // nothing there any more
}

TEST_F(EventSystemTest, ButtonsTintWhilePressedAndIgnoreClicksWhenNotInteractable) {
  Image* img = MakeImage("B", root_->transform(), {100, 100});
  auto* button = img->gameObject()->AddComponent<Button>();
  Selectable::ColorBlock colors;
  // With no fade the tint is complete at once, so the colours can be compared right after each
  // press and release.
  colors.fadeDuration = 0;
  button->SetColors(colors);
  int clicks = 0;
  int id = button->onClick().AddListener([&] { ++clicks; });
  ui_.Press({0, 0});
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(img->canvasRenderer()->GetColor(), colors.pressedColor);
  ui_.Release({0, 0});
  EXPECT_EQ(img->canvasRenderer()->GetColor(), colors.normalColor);
  EXPECT_EQ(clicks, 1);

  button->SetInteractable(false);
  EXPECT_EQ(img->canvasRenderer()->GetColor(), colors.disabledColor);
  ui_.Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  button->SetInteractable(true);
  // The button accepts clicks again by now, so the count staying at 1 is due to the removed
  // listener alone.
  button->onClick().RemoveListener(id);
  ui_.Tap({0, 0});
  EXPECT_EQ(clicks, 1);

  button->SetTransition(Selectable::Transition::Scale);
  ui_.Press({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 0.9f);
  ui_.Release({0, 0});
  EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.0f);
}

TEST_F(EventSystemTest, ListenerWithAGoneOwnerIsSkipped) {
  Image* img = MakeImage("B", root_->transform(), {100, 100});
  auto* button = img->gameObject()->AddComponent<Button>();
  GameObject* screen = GameObject::Create("Screen");
  int calls = 0;
  button->onClick().AddListener(screen, [&] { ++calls; });
  button->Press();
  // Destroys the owner on the spot, so the next Press already finds it gone without a frame in
  // between. That call is skipped, and afterwards the listener is no longer counted.
  DestroyImmediate(screen);
  button->Press();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(button->onClick().listenerCount(), 0);
}

TEST_F(EventSystemTest, BackKeyReadsDownForOneFrame) {
  struct Watcher : Component {
    int* frames;
    explicit Watcher(int* f) : frames(f) {}
    void Update() override { *frames += Input::GetKeyDown(KeyCode::Escape) ? 1 : 0; }
  };
  int frames = 0;
  GameObject::Create("W")->AddComponent<Watcher>(&frames);
  ui_.PressBack();
  // Further frames would push the count above 1 if the key went on reading as newly pressed.
  Step(3);
  EXPECT_EQ(frames, 1);
}

TEST_F(EventSystemTest, MovesQueuedInOneFrameArriveAsOneDragWithTheWholeDelta) {
  struct Deltas : Component, IBeginDragHandler, IDragHandler {
    std::vector<Vector2> drags;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override { drags.push_back(e.delta); }
  };
  auto* deltas = MakeImage("Pad", root_->transform(), {800, 800})->gameObject()->AddComponent<Deltas>();
  using qmtest::UIDriver;
  Input::QueuePointerDown(0, UIDriver::CanvasToScreen({0, 0}));
  // The press gets a frame of its own, so the next Step handles nothing but what is queued after
  // it.
  Step();
  for (int i = 1; i <= 16; ++i) Input::QueuePointerMove(0, UIDriver::CanvasToScreen({i * 10.0f, 0}));
  // A second pointer's press between the moves keeps its place and its own pointer.
  Input::QueuePointerDown(1, UIDriver::CanvasToScreen({-100, 0}));
  Input::QueuePointerMove(0, UIDriver::CanvasToScreen({200, 0}));
  Step();
  ASSERT_EQ(deltas->drags.size(), 1u);
  // The delta is in screen units and spans the whole way from 0 to 200, not just the last hop from
  // 160.
  EXPECT_NEAR(deltas->drags[0].x, UIDriver::CanvasToScreen({200, 0}).x - UIDriver::CanvasToScreen({0, 0}).x, 1e-3);
  EXPECT_EQ(EventSystem::Get().GetPointerData().size(), 2u);

  // A move, a lift and a new press of the same pointer stay three events.
  Input::QueuePointerMove(0, UIDriver::CanvasToScreen({210, 0}));
  Input::QueuePointerUp(0, UIDriver::CanvasToScreen({210, 0}));
  Input::QueuePointerDown(0, UIDriver::CanvasToScreen({0, 0}));
  Input::QueuePointerMove(0, UIDriver::CanvasToScreen({100, 0}));
  Step();
  // One drag from before, one for the move to 210 and one for the new press moving to 100. Merging
  // moves across the lift would leave fewer.
  EXPECT_EQ(deltas->drags.size(), 3u);
}

TEST_F(EventSystemTest, ObjectDestroyedByAnEarlierEventOfTheFrameIsNotHit) {
  Image* below = MakeImage("Below", root_->transform(), {200, 200});
  below->gameObject()->AddComponent<Recorder>(&log_);
  // Made after Below and of the same size, so its child Top lies in front and is hit first.
  RectTransform* holder = MakeRect("Holder", root_->transform(), {200, 200});
  Image* top = MakeImage("Top", holder, {200, 200});
  struct Vanish : Component, IPointerDownHandler {
    // The press on Top bubbles up to Holder, which removes Top at once, before the second queued
    // press is handled.
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(gameObject()->GetChild(0)); }
  };
  holder->gameObject()->AddComponent<Vanish>();
  Ref<GameObject> topRef = top->gameObject();
  const Vector2 at = qmtest::UIDriver::CanvasToScreen({0, 0});
  Input::QueuePointerDown(1, at);
  Input::QueuePointerDown(2, at);
  Step();
  EXPECT_FALSE(topRef.Get());
  // The second press has to look again for what is under it. Pointer 1 leaves no entry because
  // Vanish does not log.
  EXPECT_EQ(log_, (std::vector<std::string>{"Below:down2"}));
}

TEST_F(EventSystemTest, PopupOpenedByAnEarlierEventOfTheFrameCatchesTheNextOne) {
  // Two quick taps on a slow frame: the first opens a pop-up over the button, so the second must
  // land on the pop-up's blocker and not buy twice.
  Image* buy = MakeImage("Buy", root_->transform(), {200, 200});
  struct OpenPopup : Component, IPointerDownHandler {
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override {
      log->push_back("Buy:down");
      // Order 10 against the root canvas's 0 puts the pop-up in front of the button.
      GameObject* popup = Canvas::CreateCanvasObject("Popup", 10);
      MakeImage("Blocker", popup->transform(), {1080, 1920})->gameObject()->AddComponent<DownOnly>(log);
    }
  };
  // Must be set before Step, as the handler writes through this pointer without checking it.
  buy->gameObject()->AddComponent<OpenPopup>()->log = &log_;
  const Vector2 at = qmtest::UIDriver::CanvasToScreen({0, 0});
  Input::QueuePointerDown(1, at);
  Input::QueuePointerDown(2, at);
  Step();
  EXPECT_EQ(log_, (std::vector<std::string>{"Buy:down", "Blocker:down"}));
}

}  // namespace
}  // namespace engine
