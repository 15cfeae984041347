#include "ui/common_prompt_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"
#include "support/ui_objects.h"
#include "ui/ui_dialogs.h"

namespace {

using engine::Vector3;
using Kind = ReusableGameObjectType;

class CommonPromptLayerTest : public qmtest::CoreSceneTest {
 protected:
  CommonPromptLayerTest() {
    UIDialogs::Register();
    UIManager::Instance();
    Step();
    CommonPromptLayer::Load();
    layer = FindLayer();
    Step();
  }

  static CommonPromptLayer* FindLayer() {
    engine::Transform* overlay = UIManager::Instance()->overlayTrans();
    engine::Transform* t = overlay ? overlay->Find("Common_Prompt_Layer") : nullptr;
    return t ? t->gameObject()->GetComponent<CommonPromptLayer>() : nullptr;
  }
  static void Send(std::unique_ptr<GameEvent> e) { EventManager::GlobalSend(std::move(e)); }
  bool ToastShown() const { return layer->promptTextRoot->gameObject()->activeSelf(); }
  // The toast's top edge relative to the screen's top edge (0: in place, its height: just above).
  float ToastLift() const {
    engine::Vector3 corners[4];
    layer->promptTextRoot->GetWorldCorners(corners);
    engine::Vector3 parent[4];
    layer->promptTextRoot->parent()->asRectTransform()->GetWorldCorners(parent);
    return corners[1].y - parent[1].y;
  }

  CommonPromptLayer* layer = nullptr;
};

// Registering the flyers' templates lists them for the start-up pre-filling: the first payout
// flies copies made before it.
TEST_F(CommonPromptLayerTest, TheFlyersArePreMadeByTheStartUpPool) {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  std::vector<std::string> kinds;
  for (const auto& entry : pool->reusablePool) kinds.push_back(entry.GetPoolType());
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"CoinFly", "EnergyFly", "LetterCoinFly", "Hint1Fly", "Hint2Fly", "Hint3Fly"}));
  bool filled = false;
  pool->Init([&] { filled = true; });
  for (int i = 0; i < 60 && !filled; ++i) Step();
  ASSERT_TRUE(filled);
  EXPECT_EQ(pool->IdleCount("CoinFly_0"), 16);
  EXPECT_EQ(pool->IdleCount("Hint3Fly_0"), 1);
}

TEST_F(CommonPromptLayerTest, ANewToastReplacesTheRunningOneAndShowsItsTextAsTyped) {
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->SortingOrder(), CommonPromptLayer::SORTING_ORDER);
  EXPECT_FALSE(ToastShown());
  Send(UIEvents::ShowPromptText::Create("first"));
  EXPECT_TRUE(ToastShown());
  StepSeconds(1.0);
  EXPECT_NEAR(ToastLift(), 0.0f, 1.0f);

  Send(UIEvents::ShowPromptText::Create("<color=red>mine</color>"));
  EXPECT_EQ(layer->promptLabel->text(), "<color=red>mine</color>");
  EXPECT_FALSE(layer->promptLabel->supportRichText());
  // Back above the edge at once.
  EXPECT_GT(ToastLift(), 100.0f);
  StepSeconds(3.9);
  EXPECT_TRUE(ToastShown());
  StepSeconds(0.2);
  EXPECT_FALSE(ToastShown());
}

// A tab page's title and a button under the top edge, a found word that a pop-up's panel hides for
// now, and the pop-up's own line on its panel: the toast's card lands in the first gap from the top
// that holds none of them, the hidden word included (it shows again when the pop-up closes).
TEST_F(CommonPromptLayerTest, TheToastLandsInTheHighestGapThatCoversNothingOfTheScreensBelow) {
  ASSERT_NE(layer, nullptr);
  auto label = [](const char* name, engine::Transform* parent, const char* text, float y) {
    engine::Text* t = qmtest::MakeRect(name, parent, {600, 60}, {0, y})->gameObject()->AddComponent<engine::Text>();
    t->SetFontSize(40);
    t->SetText(text);
    return t;
  };
  engine::GameObject* screen = engine::Canvas::CreateCanvasObject("Screen", 100);
  engine::Text* title = label("Title", screen->transform(), "Backgrounds", 840);
  engine::Image* face = qmtest::MakeImage("Button", screen->transform(), {500, 120}, {0, 700});
  face->gameObject()->AddComponent<engine::Button>()->SetTargetGraphic(face);
  engine::Text* found = label("Found", screen->transform(), "MEADOW", 540);
  engine::GameObject* popUp = engine::Canvas::CreateCanvasObject("PopUp", 200);
  qmtest::MakeImage("Panel", popUp->transform(), {900, 1100}, {0, 100});
  engine::Text* line = label("Line", popUp->transform(), "Reach $10 to cash out.", 300);
  Step();

  Send(UIEvents::ShowPromptText::Create("Reach $10 to cash out."));
  StepSeconds(1.0);
  const engine::Rect card =
      layer->promptLabel->transform()->parent()->gameObject()->transformAs<engine::RectTransform>()->worldRect();
  for (const engine::Rect& kept :
       {title->rectTransform()->worldRect(), face->rectTransform()->worldRect(), line->rectTransform()->worldRect()}) {
    EXPECT_FALSE(card.Overlaps(kept)) << card.yMin() << ".." << card.yMax();
  }
  // The word's letters are lower than its box: the card may reach into the box, not down to the ink.
  const engine::Rect word = found->rectTransform()->worldRect();
  EXPECT_LT(card.yMax(), word.yMax());
  EXPECT_GT(card.yMax(), word.yMin() - 30);
  EXPECT_GT(card.yMin(), line->rectTransform()->worldRect().yMax() - 15);
  // Still slid in from above the edge, and gone after its time.
  StepSeconds(3.1);
  EXPECT_FALSE(ToastShown());
}

// The hall as the damaged-save toast finds it: the top bar's buttons and the cash button over a title
// card that holds the game's name and its line, the level card low down. In a window of every shape
// the toast keeps clear of both cards (it lay over the title card's foot, under its line), and its
// text keeps its size with no word left alone on its last line.
TEST_F(CommonPromptLayerTest, ALongToastKeepsClearOfTheHallsCardsAndEndsOnNoLoneWord) {
  ASSERT_NE(layer, nullptr);
  engine::GameObject* hall = engine::Canvas::CreateCanvasObject("Hall", 100);
  auto button = [&](const char* name, engine::Vector2 size, engine::Vector2 at) {
    engine::Image* face = qmtest::MakeImage(name, hall->transform(), size, at);
    face->gameObject()->AddComponent<engine::Button>()->SetTargetGraphic(face);
  };
  button("TopBar", {1000, 130}, {0, 880});
  button("CashButton", {150, 150}, {-400, 690});
  engine::Image* titleCard = qmtest::MakeImage("TitleCard", hall->transform(), {900, 340}, {0, 430});
  auto line = [&](const char* name, int size, const char* text, float y, float height) {
    engine::Text* t = qmtest::MakeRect(name, titleCard->transform(), {800, height}, {0, y})
                          ->gameObject()
                          ->AddComponent<engine::Text>();
    t->SetFontSize(size);
    t->SetText(text);
  };
  line("Name", 120, "Quillmoor", 40, 200);
  line("Line", 40, "words hidden in the stacks", -100, 64);
  engine::Image* levelCard = qmtest::MakeImage("LevelCard", hall->transform(), {820, 470}, {0, -330});
  const std::string text = "Your last save was damaged. Your game goes on from the save before it.";
  for (auto [width, height] : {std::pair{540, 960}, {338, 600}, {1000, 600}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::Screen::SetSize(width, height);
    Step(2);
    Send(UIEvents::ShowPromptText::Create(text));
    StepSeconds(1.0);
    auto* card = layer->promptLabel->transform()->parent()->gameObject()->transformAs<engine::RectTransform>();
    for (const engine::Image* kept : {titleCard, levelCard})
      EXPECT_FALSE(card->worldRect().Overlaps(kept->rectTransform()->worldRect())) << kept->gameObject()->name();
    const engine::Text* label = layer->promptLabel.Get();
    // Best fit reads its size back through the window's pixels: a unit either way is the same size.
    EXPECT_GE(label->fontSizeUsedForBestFit(), label->resizeTextMaxSize() - 1) << "shrunk to fit its card";
    int lastLine = 0;
    for (const engine::CharacterQuad& q : label->characterQuads()) lastLine = std::max(lastLine, q.line);
    std::string last;
    for (const engine::CharacterQuad& q : label->characterQuads()) {
      if (q.line == lastLine) last += text.substr(q.byteIndex, 1);
    }
    EXPECT_NE(last.find(' ', last.find_first_not_of(' ')), std::string::npos) << "last line: \"" << last << "\"";
    StepSeconds(3.5);
  }
  engine::Screen::SetSize(1080, 1920);
}

TEST_F(CommonPromptLayerTest, TaskCardsShowOneAfterAnotherInArrivalOrder) {
  LocalizationManager::Instance();
  for (const char* text : {"one", "two", "three"}) Send(UIEvents::ShowTaskCompletePrompt::Create(nullptr, text, 50));
  std::vector<std::string> shown;
  double at = 0;
  std::vector<double> starts;
  while (at < 10.0) {
    Step();
    at += kFrame;
    const std::string text = layer->taskContentText->text();
    if (layer->IsTaskPromptShowing() && (shown.empty() || shown.back() != text)) {
      shown.push_back(text);
      starts.push_back(at);
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_EQ(starts.size(), 3u);
  for (std::size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], 2.8 - 1e-6);
    EXPECT_LE(starts[i] - starts[i - 1], 2.9 + 2 * kFrame);
  }
  EXPECT_EQ(layer->taskRewardNumText->text(),
            LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {50}));
  EXPECT_FALSE(layer->taskPromptGroup->gameObject()->activeSelf());
}

struct Landing {
  std::vector<int> ends;
  int completes = 0;
};

TEST_F(CommonPromptLayerTest, CoinsLandInOrderAndEndTheFlightOnce) {
  for (bool explode : {false, true}) {
    SCOPED_TRACE(explode);
    Landing landing;
    Send(UIEvents::PlayFlyCoinAnim::Create(
        30, {0, 0, 0}, {300, 800, 0}, 0.5f, [&](int i) { landing.ends.push_back(i); }, [&] { ++landing.completes; }, 10,
        explode));
    StepSeconds(0.3);
    EXPECT_EQ(landing.completes, 0);
    StepSeconds(2.0);
    EXPECT_EQ(landing.ends, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(landing.completes, 1);
    // Every coin went back to its pool.
    EXPECT_GE(ReusableGameObjectManager::Instance()->IdleCount("CoinFly_0"), 1);
  }
}

TEST_F(CommonPromptLayerTest, AFlightWithoutAnythingToFlyStillEndsOnce) {
  // No coin template: the coins land at once; a count of 0 completes at once.
  ReusableGameObjectManager::Instance()->UnRegisterReusable(Kind::CoinFly, 0, nullptr);
  qmtest::LogRecorder log;
  Landing missing, none;
  Send(UIEvents::PlayFlyCoinAnim::Create(
      5, {}, {100, 100, 0}, 0.5f, [&](int i) { missing.ends.push_back(i); }, [&] { ++missing.completes; }, 3, false));
  Send(UIEvents::PlayFlyCoinAnim::Create(
      5, {}, {100, 100, 0}, 0.5f, [&](int i) { none.ends.push_back(i); }, [&] { ++none.completes; }, 0, false));
  StepSeconds(1);
  EXPECT_EQ(missing.ends, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(missing.completes, 1);
  EXPECT_TRUE(none.ends.empty());
  EXPECT_EQ(none.completes, 1);

  int energy = 0, hints = 0;
  ReusableGameObjectManager::Instance()->UnRegisterReusable(Kind::EnergyFly, 0, nullptr);
  Send(UIEvents::PlayFlyEnergyAnim::Create({}, {10, 10, 0}, 0.25f, 0.36f, 0, 0.5f, [&] { ++energy; }));
  Send(UIEvents::PlayFlyHintAnim::Create(
      Kind::Hint2Fly, nullptr, {}, 0.5f, nullptr, [&] { ++hints; }, 0));
  EXPECT_EQ(energy, 1);
  EXPECT_EQ(hints, 1);
}

TEST_F(CommonPromptLayerTest, AnSPathBetweenOnePointStaysFinite) {
  for (const Vector3& p : CommonPromptLayer::GenSPath({40, 40, 0}, {40, 40, 0})) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LE(std::abs(p.x - 40), 20.0f);
  }
  // A real path bends one way and then the other around the line between its ends: straight up
  // 1000, the first bend lies 75 to the right of the halfway points, the second 50 to the left.
  for (int run = 0; run < 8; ++run) {
    const auto path = CommonPromptLayer::GenSPath({0, 0, 0}, {0, 1000, 0});
    ASSERT_EQ(path.size(), 5u);
    const Vector3 mid = path[2];
    EXPECT_LE(std::abs(mid.x), 20.0f);
    EXPECT_NEAR(path[1].x, mid.x / 2 + 75.0f, 1e-3f);
    EXPECT_NEAR(path[3].x, mid.x / 2 - 50.0f, 1e-3f);
    EXPECT_NEAR(path[1].y, mid.y / 2, 1e-3f);
    EXPECT_NEAR(path[3].y, (mid.y + 1000.0f) / 2, 1e-3f);
  }
}

TEST_F(CommonPromptLayerTest, EnergyPeaksAtFullSizeHalfwayAndHintsJumpAboveTheirStart) {
  int landed = 0;
  Send(UIEvents::PlayFlyEnergyAnim::Create({0, 0, 0}, {0, 500, 0}, 0.25f, 0.36f, 0, 0.5f, [&] { ++landed; }));
  StepSeconds(0.25);
  engine::Transform* effect = layer->effect.Get();
  ASSERT_GT(effect->childCount(), 0);
  EXPECT_NEAR(effect->GetChild(effect->childCount() - 1)->localScale().x, 1.0f, 0.05f);
  StepSeconds(0.3);
  EXPECT_EQ(landed, 1);

  std::vector<int> ends;
  int done = 0;
  Send(UIEvents::ShowHintReceiver::Create(true));
  Send(UIEvents::PlayFlyHintAnim::Create(
      Kind::Hint1Fly, nullptr, {0, -300, 0}, 0.7f, [&](int i) { ends.push_back(i); }, [&] { ++done; }, 3));
  float highest = -1e9f;
  for (int f = 0; f < 90; ++f) {
    Step();
    for (int c = 0; c < effect->childCount(); ++c) highest = std::max(highest, effect->GetChild(c)->localPosition().y);
  }
  EXPECT_EQ(ends, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(done, 1);
  const Vector3 start = layer->ToLayer({0, -300, 0});
  EXPECT_GT(highest, start.y + 50);
}

TEST_F(CommonPromptLayerTest, TheHintReceiverIgnoresRepeatedRequests) {
  auto* anim = layer->hintReceiverAnim.Get();
  Send(UIEvents::HideHintReceiver::Create());
  EXPECT_FALSE(anim->isPlaying());
  Send(UIEvents::ShowHintReceiver::Create(false));
  EXPECT_TRUE(anim->IsPlaying("anim_HintReceiver_appear"));
  StepSeconds(1);
  Send(UIEvents::ShowHintReceiver::Create(false));
  EXPECT_FALSE(anim->isPlaying());
  Send(UIEvents::HideHintReceiver::Create());
  EXPECT_TRUE(anim->IsPlaying("anim_HintReceiver_jump"));
  StepSeconds(0.35);
  EXPECT_TRUE(anim->IsPlaying("anim_HintReceiver_disappear"));
}

}  // namespace
