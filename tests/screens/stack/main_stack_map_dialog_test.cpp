/*
 * Tests the stack level map: which chapter, section and level rows it shows, how they expand and
 * resize, and how a tapped level leads into a puzzle. Most tests set progress, open the dialog
 * with a routed event for a given level, step the engine until it settles, then read the list's
 * shown items and the dialog's selection indexes. The entry tests go on to tap level rows and
 * count the puzzle and hall requests and the energy spent. Two tests leave the dialog out and
 * drive a single chapter item or node through a small recording listener.
 */
#include "screens/stack/main_stack_map_dialog.h"

#include <gtest/gtest.h>

#include "core/top_button_events.h"
#include "core/ui_events.h"
#include "engine/ui/canvas.h"
#include "engine/ui/list_view.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"
#include "screens/stack/main_stack_map_dialog_template.h"
#include "screens/base/stack_screen_services.h"
#include "stack_screen_fixture.h"

namespace {

// Shared helpers for the map tests. Chapter, section and row indexes are zero-based here, while
// level numbers start at 1.
class MainStackMapDialogTest : public qmtest::StackScreenTest {
 protected:
  // Pushes the dialog and hands it the routing event directly, because the push alone carries no
  // level. The 30 steps let the list lay out its items before a test reads them. Returns null,
  // with a failure already recorded, when the push gives no dialog.
  MainStackMapDialog* OpenMap(int fromLevel) {
    auto* map = UIManager::Instance()->PushDialog<MainStackMapDialog>(MainStackMapDialog::TEMPLATE_NAME);
    EXPECT_NE(map, nullptr);
    if (!map) return nullptr;
    map->OnSceneRouted(*SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, fromLevel));
    Step(30);
    return map;
  }
  // Finds a chapter through the list's shown items, so the result is null for an index the list is
  // not showing at the moment. Scrolling can therefore change the answer.
  static MapChapterItem* Chapter(MainStackMapDialog* map, int index) {
    engine::ListViewItem* item = map->View()->listView2->GetShownItem(index);
    return item ? item->gameObject()->GetComponent<MapChapterItem>() : nullptr;
  }
  static float Height(const engine::Component* c) {
    return c->gameObject()->transformAs<engine::RectTransform>()->rect().height;
  }
  // Looks at the whole parent chain, unlike activeSelf: an object that is switched on under a
  // hidden parent counts as inactive here.
  static bool Active(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
};

TEST_F(MainStackMapDialogTest, OpensOnTheLevelsChapterWithPassedUnlockedAndLockedLooks) {
  LoadLevels(200);
  SetProgress(123);
  MainStackMapDialog* map = OpenMap(123);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->lastSelectIndex, 2);         // chapter 3: levels 101..150
  EXPECT_EQ(map->lastSelectSectionIndex, 2);  // its third section: 121..130
  // Energy mode is off, and the map shows the energy display all the same.
  EXPECT_EQ(TopBarState(), TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);

  MapChapterItem* passed = Chapter(map, 1);
  MapChapterItem* current = Chapter(map, 2);
  MapChapterItem* locked = Chapter(map, 3);
  ASSERT_TRUE(passed && current && locked);
  EXPECT_TRUE(passed->passedGo->activeSelf());
  EXPECT_FALSE(current->passedGo->activeSelf());
  EXPECT_FALSE(current->lockGo->activeSelf());
  EXPECT_TRUE(locked->lockGo->activeSelf());
  EXPECT_FALSE(locked->button->gameObject()->activeSelf()) << "a locked chapter cannot be expanded";
  EXPECT_EQ(current->nameText->text(), "CHAPTER 3");
  EXPECT_EQ(current->rangeText->text(), "101 - 150");

  EXPECT_FLOAT_EQ(Height(current), MapChapterItem::EXPANDED_HEIGHT);
  EXPECT_FLOAT_EQ(Height(passed), MapChapterItem::COLLAPSED_HEIGHT);
  EXPECT_FALSE(Active(passed->sectionRootGo));

  // Sections: two passed, the current one unlocked and selected, the last two locked.
  const auto& s = current->sectionItems;
  // Progress 123 sorts the sections: s[1] holds 111 to 120 and lies wholly behind it, s[2] holds
  // 121 to 130 and contains it, s[3] starts at 131 and is still ahead.
  EXPECT_TRUE(s[1]->iconOnGo->activeSelf());
  EXPECT_TRUE(s[2]->unlockStateGo->activeSelf());
  EXPECT_TRUE(s[2]->iconOffGo->activeSelf());
  EXPECT_TRUE(s[2]->selectedGo->activeSelf());
  EXPECT_FALSE(s[1]->selectedGo->activeSelf());
  EXPECT_TRUE(s[3]->lockStateGo->activeSelf());
  EXPECT_FALSE(s[3]->button->interactable());

  // Levels of the selected section: the sentence up to the highest unlocked level, a bare number after.
  const auto& l = current->levelItems;
  // The section starts at 121, so row i shows level 121 + i. Row 2 is level 123, equal to the
  // progress and still open; row 3 is level 124, the first locked one.
  EXPECT_EQ(l[0]->GetLevel(), 121);
  EXPECT_EQ(l[2]->levelText->text(), "123 Level 123");
  EXPECT_FALSE(l[2]->lockGo->activeSelf());
  EXPECT_EQ(l[3]->levelText->text(), "124");
  EXPECT_TRUE(l[3]->lockGo->activeSelf());
  EXPECT_FALSE(l[3]->button->interactable());
}

// The map row shows the sentence as the level file stores it, escapes and all, on its one line.
TEST_F(MainStackMapDialogTest, ALevelRowShowsItsSentenceAsStored) {
  // The doubled backslash puts two characters, a backslash and an n, into the stored text.
  // Progress 3 keeps level 2 unlocked, as a locked row would show only its number.
  LoadLevels(20, {"PEAR", "FIG", "LIME"}, "Fruit\\nstall ");
  SetProgress(3);
  MainStackMapDialog* map = OpenMap(3);
  ASSERT_NE(map, nullptr);
  MapChapterItem* first = Chapter(map, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->levelItems[1]->levelText->text(), "2 Fruit\\nstall 2");
}

TEST_F(MainStackMapDialogTest, TheListIsPlacedOnTheChapterOfTheLevel) {
  SetProgress(1234);
  MainStackMapDialog* map = OpenMap(1234);
  ASSERT_NE(map, nullptr);
  // With 50 levels to a chapter, (1234 - 1) / 50 = 24, the chapter of levels 1201 to 1250.
  EXPECT_EQ(map->Level2NodeIndex(1234), 24);
  ASSERT_NE(Chapter(map, 24), nullptr);
  engine::ListView& list = *map->View()->listView2;
  const float scrolled = map->scrollView->content()->anchoredPosition().y;
  // The left side is the distance from the top of the view to the start of the chapter. On a
  // screen 1920 units high it would have to be (1920 - 200) / 2 = 860, give or take one unit.
  EXPECT_NEAR(list.ItemStart(24) - scrolled, (UIManager::Instance()->GetScreenSize().y - 200) / 2, 1.0f);
  EXPECT_TRUE(Chapter(map, 24)->sectionRootGo->activeSelf());

  // The scroll bar is on and shows where the view is: part way down here, at the top after a move
  // to the first chapter.
  ASSERT_TRUE(list.supportScrollBar);
  engine::RectTransform* handle = list.scrollBarHandle.Get();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(handle->gameObject()->activeInHierarchy());
  // The handle's vertical anchors are fractions of its track, with 1 at the top. Both ends are
  // checked, so the handle must stand clear of the top and the bottom.
  const float top = handle->anchorMax().y;
  EXPECT_LT(top, 0.9f);
  EXPECT_GT(handle->anchorMin().y, 0.1f);
  list.MoveToItemIndex(0);
  Step(2);
  EXPECT_FLOAT_EQ(handle->anchorMax().y, 1.0f);
  EXPECT_GT(handle->anchorMax().y - handle->anchorMin().y, 0.0f);
}

TEST_F(MainStackMapDialogTest, ALevelNoSectionHoldsExpandsNothingAndFromLevelZeroOpensTheSecondChapter) {
  MainStackMapDialog* map = OpenMap(5000);
  ASSERT_NE(map, nullptr);
  // Level 5000 belongs to no section, so -1 marks that nothing is expanded. The index lookup falls
  // back to 0 instead, which leaves the list at its top.
  EXPECT_EQ(map->lastSelectIndex, -1);
  EXPECT_EQ(map->Level2NodeIndex(5000), 0);
  ASSERT_NE(Chapter(map, 0), nullptr);
  EXPECT_FLOAT_EQ(Height(Chapter(map, 0)), MapChapterItem::COLLAPSED_HEIGHT);
  EXPECT_FLOAT_EQ(map->scrollView->content()->anchoredPosition().y, 0.0f);

  // The first map has to go before the second opens; the old pointer is replaced and not read
  // again.
  UIManager::Instance()->ClearAllDialogs(false);
  map = OpenMap(0);
  ASSERT_NE(map, nullptr);
  // Level 0 selects index 1 for the section as well as the chapter, so the section opened is the
  // one for levels 61 to 70, not the chapter's first.
  EXPECT_EQ(map->lastSelectIndex, 1);
  EXPECT_EQ(map->lastSelectSectionIndex, 1);
}

TEST_F(MainStackMapDialogTest, AChapterShowsAtMostFiveSectionsAndASectionAtMostTenLevels) {
  // One chapter of seven sections; its first section has 12 levels, its second 7.
  ASSERT_TRUE(TableManager::Instance().LoadOneTable("stack_chapter", "1\tChapter 1\t1\t7\n").ok);
  // The third and fourth columns are a section's first and last level: 1 to 12 makes twelve
  // levels, 13 to 19 makes seven.
  ASSERT_TRUE(
      TableManager::Instance()
          .LoadOneTable("stack_section",
                        "1\tS\t1\t12\t1\tcoin\t1\t20\n2\tS\t13\t19\t1\tcoin\t1\t20\n3\tS\t20\t29\t1\tcoin\t1\t20\n"
                        "4\tS\t30\t39\t1\tcoin\t1\t20\n5\tS\t40\t49\t1\tcoin\t1\t20\n6\tS\t50\t59\t1\tcoin\t1\t20\n"
                        "7\tS\t60\t69\t1\tcoin\t1\t20\n")
          .ok);
  // The map reads data built from the tables, so it is built again after both tables are replaced
  // and before the dialog opens.
  runtime->SetStackMapData(StackMapBuilder::GenerateStackMapData(TableManager::Instance()));
  // Progress beyond the last level, 69, leaves the second section unlocked; the button of a locked
  // section takes no taps.
  SetProgress(70);
  MainStackMapDialog* map = OpenMap(5);
  ASSERT_NE(map, nullptr);
  MapChapterItem* chapter = Chapter(map, 0);
  ASSERT_NE(chapter, nullptr);
  int sectionsShown = 0, levelsShown = 0;
  for (auto& s : chapter->sectionItems) sectionsShown += s->gameObject()->activeSelf() ? 1 : 0;
  for (auto& l : chapter->levelItems) levelsShown += l->gameObject()->activeSelf() ? 1 : 0;
  EXPECT_EQ(sectionsShown, 5);
  EXPECT_EQ(levelsShown, 10);
  // The ten rows are filled from the section's start, so levels 11 and 12 are the ones without a
  // row.
  EXPECT_EQ(chapter->levelItems[9]->GetLevel(), 10);

  driver.TapOn(chapter->sectionItems[1]->button.Get());
  // The chapter is looked up again after the tap, so the checks read the item the list shows now.
  chapter = Chapter(map, 0);
  levelsShown = 0;
  for (auto& l : chapter->levelItems) levelsShown += l->gameObject()->activeSelf() ? 1 : 0;
  EXPECT_EQ(map->lastSelectSectionIndex, 1);
  EXPECT_EQ(levelsShown, 7);
  EXPECT_EQ(chapter->levelItems[0]->GetLevel(), 13);
}

TEST_F(MainStackMapDialogTest, HeaderTapsCollapseTheExpandedChapterOrMoveTheExpansion) {
  // Progress 180 lies in chapter 4, levels 151 to 200, so chapters 3 and 4 are both unlocked and
  // have header buttons to tap.
  SetProgress(180);
  MainStackMapDialog* map = OpenMap(160);  // chapter 4 expanded
  ASSERT_EQ(map->lastSelectIndex, 3);
  MapChapterItem* fourth = Chapter(map, 3);
  ASSERT_NE(fourth, nullptr);

  driver.TapOn(fourth->button.Get());
  // The selection is cleared at the tap itself, while the height takes time: it is still shrinking
  // after 0.1 s and has settled by 0.35 s.
  EXPECT_EQ(map->lastSelectIndex, -1);
  StepSeconds(0.1);
  EXPECT_GT(Height(fourth), MapChapterItem::COLLAPSED_HEIGHT);
  EXPECT_TRUE(fourth->sectionRootGo->activeSelf()) << "kept until the height animation ends";
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(Height(fourth), MapChapterItem::COLLAPSED_HEIGHT);
  EXPECT_FALSE(fourth->sectionRootGo->activeSelf());

  driver.TapOn(fourth->button.Get());
  // Lets the fourth chapter finish expanding, so the next tap starts from a settled list.
  StepSeconds(0.4);
  MapChapterItem* third = Chapter(map, 2);
  ASSERT_NE(third, nullptr);
  driver.TapOn(third->button.Get());
  EXPECT_EQ(map->lastSelectIndex, 2);
  // A header tap selects the chapter's first section, whatever level the map was opened from; its
  // first row is therefore level 101.
  EXPECT_EQ(map->lastSelectSectionIndex, 0);
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(Height(Chapter(map, 2)), MapChapterItem::EXPANDED_HEIGHT);
  EXPECT_FLOAT_EQ(Height(Chapter(map, 3)), MapChapterItem::COLLAPSED_HEIGHT);
  EXPECT_EQ(Chapter(map, 2)->levelItems[0]->GetLevel(), 101);
}

// Keeps the end flag of each size report in call order, so one vector shows how many reports came
// and which of them closed an animation. The selection callbacks are empty because the test only
// resizes.
class SizeRecorder : public IMapListener {
 public:
  void OnItemSizeChanged(MapChapterItem*, bool last) override { reports.push_back(last); }
  void OnSelectChapter(MapChapterItem*) override {}
  void OnSelectSection(MapChapterItem*, MapSectionItem*) override {}
  void OnSelectLevel(MapLevelItem*) override {}
  std::vector<bool> reports;
};

TEST_F(MainStackMapDialogTest, AnimatedResizeReportsEveryStepThenItsEndAndAnImmediateOneReportsOnce) {
  engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("Root", 0);
  auto* item = MainStackMapDialogTemplate::BuildChapterItem(canvas->transform())->GetComponent<MapChapterItem>();
  SizeRecorder listener;
  item->SetChapterData(&listener, runtime->GetMapData(PuzzleType::MainStack)->chapterDatas[0], 1, 0);
  item->ResizeTo(300, true, nullptr);
  // An immediate resize passes false, since true marks the end of an animation. The exact match
  // also shows that SetChapterData reported no size of its own.
  EXPECT_EQ(listener.reports, std::vector<bool>{false});

  listener.reports.clear();
  int completed = 0;
  item->ResizeTo(72, false, [&] { ++completed; });
  StepSeconds(0.4);
  // Three reports mean at least two steps on the way and the closing one. The checks below allow a
  // single true flag, in last place, and one call of the completion callback.
  ASSERT_GE(listener.reports.size(), 3u);
  EXPECT_TRUE(listener.reports.back());
  EXPECT_EQ(std::count(listener.reports.begin(), listener.reports.end(), true), 1);
  EXPECT_EQ(completed, 1);
}

// Adds a small level set and an energy budget: energy mode on, 5 energy, levels up to 6 unlocked
// and level 5 as the last played.
class MapEntryTest : public MainStackMapDialogTest {
 protected:
  MapEntryTest() {
    LoadLevels(20);
    SetEnergyMode(true);
    SetEnergy(5);
    SetProgress(6, 5);
    probe->Listen<SceneEvents::SwitchToGameHallDialog>([this](const auto&) { ++hallRequests; });
  }
  // Searches the rows of the first chapter by level number, so tests need not know row positions.
  // That chapter must be shown; a level outside its selected section gives null.
  MapLevelItem* LevelItem(MainStackMapDialog* map, int level) {
    for (auto& item : Chapter(map, 0)->levelItems) {
      if (item->GetLevel() == level) return item.Get();
    }
    return nullptr;
  }
  // Sends the top bar's back event under the map's own dialog name, the way the bar addresses a
  // dialog.
  void Back(MainStackMapDialog* map) {
    EventManager::GlobalSend(TopButtonEvents::BackButtonClick::Create(map->DialogName()));
  }
  int hallRequests = 0;
};

TEST_F(MapEntryTest, ALevelIsEnteredThroughTheEnergyGateAndTheLastPlayedOneIsFree) {
  // An engine reference tests false once its object is destroyed, which is how the check after the
  // entry sees that the map has closed.
  engine::Ref<MainStackMapDialog> map = OpenMap(5);
  driver.TapOn(LevelItem(map.Get(), 3)->button.Get());
  // The energy is taken at the tap, 5 - 1 = 4, before the steps that bring the puzzle request.
  EXPECT_EQ(data->Energy(), 4);
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{3});
  EXPECT_FALSE(map);

  puzzleRequests.clear();
  map = OpenMap(5);
  driver.TapOn(LevelItem(map.Get(), 5)->button.Get());
  Step(60);
  EXPECT_EQ(data->Energy(), 4);
  EXPECT_EQ(puzzleRequests, std::vector<int>{5});

  // With energy mode off, level 2 costs nothing although it is not the last played one.
  SetEnergyMode(false);
  puzzleRequests.clear();
  map = OpenMap(5);
  driver.TapOn(LevelItem(map.Get(), 2)->button.Get());
  Step(60);
  EXPECT_EQ(data->Energy(), 4);
  EXPECT_EQ(puzzleRequests, std::vector<int>{2});
}

TEST_F(MapEntryTest, BackDuringTheEnergyFlightNeitherEntersTwiceNorLosesTheEnergy) {
  std::function<void()> land;
  // Stores the landing callback without running it, which holds the flight open until the test
  // calls land().
  probe->Listen<UIEvents::PlayFlyEnergyAnim>([&](const UIEvents::PlayFlyEnergyAnim& e) { land = e.onFlyEnd; });
  RuntimeHooks::energyIconWorldPosition = [] { return std::optional<engine::Vector3>(engine::Vector3{}); };
  engine::Ref<MainStackMapDialog> map = OpenMap(5);
  driver.TapOn(LevelItem(map.Get(), 3)->button.Get());
  EXPECT_EQ(data->Energy(), 4);
  ASSERT_TRUE(land);
  Back(map.Get());  // the flight is still on its way
  Step(5);
  // The energy is already spent, so back must not close the map here; the landing still has to
  // enter level 3, once and without a second charge.
  ASSERT_TRUE(map);
  land();
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{3});
  EXPECT_EQ(data->Energy(), 4);
}

TEST_F(MapEntryTest, ALevelTappedWhileTheMapClosesByBackIsIgnoredAndBackFromNoLevelGoesToTheHall) {
  engine::Ref<MainStackMapDialog> map = OpenMap(5);
  MapLevelItem* three = LevelItem(map.Get(), 3);
  Back(map.Get());
  // Calls the handler directly, so the closing state of the map has to reject the tap and not the
  // button. Back then returns to level 5, which the map was opened from, and no energy is spent.
  map->OnSelectLevel(three);  // a tap that lands during the close clip
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{5});
  EXPECT_EQ(data->Energy(), 5);

  puzzleRequests.clear();
  map = OpenMap(0);
  Back(map.Get());
  Step(60);
  EXPECT_TRUE(puzzleRequests.empty());
  // The counter is not cleared between the two halves, so 1 also proves that the first back asked
  // for no hall.
  EXPECT_EQ(hallRequests, 1);
}

class NodeRecorder : public IMapNodeListener {
 public:
  void OnSelect(MapNodeView* node) override { selected.push_back(node->GetItemData().id); }
  std::vector<int> selected;
};

TEST_F(MainStackMapDialogTest, ANodeShowsItsKindAndReportsTapsOnlyWhenUnlocked) {
  engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("Root", 0);
  auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Node", canvas->transform());
  // The size and the raycast image further down give the bare node an area that a tap can hit.
  go->transformAs<engine::RectTransform>()->SetSizeDelta({200, 200});
  auto* node = go->AddComponent<MapNodeView>();
  auto part = [&](const char* name) {
    return engine::GameObject::CreateWith<engine::RectTransform>(name, go->transform());
  };
  node->levelGo = part("Level");
  node->sectionGo = part("Section");
  node->onGo = part("On");
  node->offGo = part("Off");
  node->onLevelText = part("OnText")->AddComponent<engine::Text>();
  node->offLevelText = part("OffText")->AddComponent<engine::Text>();
  node->starOffGo = part("StarOff");
  node->starOnImage = part("StarOn")->AddComponent<engine::Image>();
  node->button = go->AddComponent<engine::Button>();
  go->AddComponent<engine::Image>()->SetRaycastTarget(true);
  NodeRecorder listener;

  node->Init({0, MapItemData::FUTURE, 3000}, false, true, false, &listener);
  EXPECT_EQ(node->onLevelText->text(), "Coming Soon");
  EXPECT_TRUE(node->offGo->activeSelf());
  driver.TapOn(node);
  EXPECT_TRUE(listener.selected.empty());

  // The same node is set up a second time, so Init must also undo the look of the first call. The
  // third value of the data is the id: 7 picks the star sprite and is what the listener receives.
  node->Init({4, MapItemData::SECTION, 7}, true, false, false, &listener);
  EXPECT_TRUE(node->sectionGo->activeSelf());
  EXPECT_FALSE(node->levelGo->activeSelf());
  EXPECT_EQ(node->starOnImage->sprite(), StackScreenServices::StarSprite(7));
  EXPECT_FALSE(node->starOffGo->activeSelf());
  driver.TapOn(node);
  EXPECT_EQ(listener.selected, std::vector<int>{7});
}

}  // namespace
