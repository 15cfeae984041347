/*
 * Sends catalogue events through the EventManager and checks what listeners receive. Create may
 * hand back an object that was sent before, and Send takes the event over, so Create has to set
 * the fields afresh and a listener cannot count on the event after its call. The tests cover that
 * reuse, data copied into an event, sending without a listener, and a record that outlives its
 * event.
 */
#include "core/scene_events.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Every header of the catalogue stands on its own.
#include "core/ads_events.h"
#include "core/ai_events.h"
#include "core/debug_events.h"
#include "core/event_manager.h"
#include "core/game_events.h"
#include "core/map_events.h"
#include "core/property_events.h"
#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "core/user_data_events.h"
#include "support/core_scene_test.h"

namespace {

using SceneEventsTest = qmtest::CoreSceneTest;

TEST_F(SceneEventsTest, SecondCreateReusesTheSentObjectAndOverwritesEveryField) {
  EventManager& bus = *EventManager::Instance();
  std::vector<std::string> seen;
  const SceneEvents::SwitchToPuzzleDialog* first = nullptr;
  auto handle = bus.Listen<SceneEvents::SwitchToPuzzleDialog>([&](const SceneEvents::SwitchToPuzzleDialog& e) {
    // Only the address is kept, for comparison; the object itself is up for reuse once Send is
    // over.
    if (!first) first = &e;
    seen.push_back(std::to_string(static_cast<int>(e.puzzleType)) + "/" + std::to_string(e.level) + "/" +
                   std::to_string(e.themeColor.g) + "/" + std::to_string(e.squareColorIndex));
  });

  // Type 3, green 1 and index 4 are all followed by zeros in the second event, so a field left
  // over from this one would show in the text.
  bus.Send(SceneEvents::SwitchToPuzzleDialog::Create(static_cast<PuzzleType>(3), 12, {0, 1, 0, 1}, 4));
  auto second = SceneEvents::SwitchToPuzzleDialog::Create(static_cast<PuzzleType>(0), 13, {1, 0, 0, 1}, 0);
  EXPECT_EQ(second.get(), first);
  bus.Send(std::move(second));

  EXPECT_EQ(seen, (std::vector<std::string>{"3/12/1.000000/4", "0/13/0.000000/0"}));
}

TEST_F(SceneEventsTest, ExtraWordDialogTakesACopyOfTheMapKeysInMapOrder) {
  // Listed out of order on purpose: the map sorts its keys, so the event gets ant, rant, tern.
  std::map<std::string, int> found{{"tern", 2}, {"ant", 1}, {"rant", 1}};
  auto e = SceneEvents::OpenExtraWordDialog::Create(found);
  // These changes come after Create and must not reach the event, which still has ant and lacks
  // zebra.
  found["zebra"] = 1;
  found.erase("ant");
  EXPECT_EQ(e->extraFounds, (std::vector<std::string>{"ant", "rant", "tern"}));

  // The pooled object comes back holding the last list; Create replaces it whole.
  EventManager::Instance()->Send(std::move(e));
  auto again = SceneEvents::OpenExtraWordDialog::Create({{"oat", 1}});
  EXPECT_EQ(again->extraFounds, (std::vector<std::string>{"oat"}));
  EXPECT_TRUE(SceneEvents::OpenExtraWordDialog::Create({})->extraFounds.empty());
}

// The names the dialog stack sends are checked with the stack itself (its journal of UI events).
TEST_F(SceneEventsTest, EventWithoutListenerIsLostNotKeptForALaterOne) {
  EventManager& bus = *EventManager::Instance();
  bus.Send(UIEvents::DialogWillPush::Create("Main_Dialog"));
  bus.Send(UIEvents::UpdateLevelUI::Create(4));
  // Confirms that nobody was listening when the events above were sent.
  EXPECT_EQ(bus.ListenerCount(EventTypeOf<UIEvents::DialogWillPush>()), 0);
  std::vector<std::string> heard;
  auto handle =
      bus.Listen<UIEvents::DialogWillPush>([&](const UIEvents::DialogWillPush& e) { heard.push_back(e.dialogName); });
  EXPECT_TRUE(heard.empty()) << "not a sticky property";
  bus.Send(UIEvents::DialogWillPush::Create("Shop_Dialog"));
  EXPECT_EQ(heard, std::vector<std::string>{"Shop_Dialog"});
}

TEST_F(SceneEventsTest, TaskCompletePromptBuildsANewRecordEachTime) {
  auto icon = engine::Sprite::Create("icon", 8, 8);
  EventManager& bus = *EventManager::Instance();
  // Sharing ownership keeps the record alive after its event has gone back for reuse.
  std::shared_ptr<UIEvents::ShowTaskCompletePrompt::TaskPromptData> kept;
  auto handle = bus.Listen<UIEvents::ShowTaskCompletePrompt>([&](const UIEvents::ShowTaskCompletePrompt& e) {
    if (!kept) kept = e.data;
  });

  bus.Send(UIEvents::ShowTaskCompletePrompt::Create(icon, "Task done", 30));
  // If Create refilled the earlier record, kept would now read Other, 5 and a null icon.
  bus.Send(UIEvents::ShowTaskCompletePrompt::Create(nullptr, "Other", 5));

  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->icon, icon);
  EXPECT_EQ(kept->text, "Task done");
  EXPECT_EQ(kept->coin, 30);
}

}  // namespace
