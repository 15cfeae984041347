/*
 * Opens the game hall and checks what its level button, top bar, fade and background do for a
 * given save. Tests set up progress and energy through the fixture first, then open the hall,
 * since it reads them as it is routed in. A tap on the level button passes the energy gate,
 * records a puzzle request and ends with the hall popping itself. The last test compares the title
 * card's shadow with the card it copies.
 */
#include "screens/stack/main_dialog.h"

#include <gtest/gtest.h>

#include "core/top_button_events.h"
#include "runtime/bg_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"
#include "stack_screen_fixture.h"
#include "ui/copy_mesh_to_ui.h"

namespace {

class MainDialogTest : public qmtest::StackScreenTest {
 protected:
  MainDialog* OpenHall(bool fade = false) {
    auto* hall = UIManager::Instance()->PushDialog<MainDialog>(MainDialog::TEMPLATE_NAME);
    EXPECT_NE(hall, nullptr);
    if (!hall) return nullptr;
    // The event's fade flag decides whether the hall fades in, and with it whether a stale
    // background is replaced.
    hall->OnSceneRouted(*SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, fade));
    Step(40);
    return hall;
  }
};

TEST_F(MainDialogTest, LevelButtonShowsTheCurrentLevelClampedAndEntersIt) {
  SetEnergyMode(false);
  struct Case {
    int maxLevel;
    int shown;
  };
  // The shown level is held to 1..3000: a new save at 0 shows level 1, and 3001, past the last
  // level, shows 3000.
  for (Case c : {Case{0, 1}, Case{57, 57}, Case{3000, 3000}, Case{3001, 3000}}) {
    SCOPED_TRACE(c.maxLevel);
    record->SetMaxLevel(c.maxLevel);
    // The fixture's list gathers requests across the loop, so it is emptied before each case.
    puzzleRequests.clear();
    engine::Ref<MainDialog> hall = OpenHall();
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->View()->levelText->text(), "Level " + std::to_string(c.shown));
    EXPECT_FALSE(hall->View()->energyGo->activeSelf());
    EXPECT_EQ(TopBarState(), TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW)
        << "no energy display without energy mode";
    driver.TapOn(hall->View()->levelButton.Get());
    EXPECT_EQ(puzzleRequests, std::vector<int>{c.shown});
    Step(60);
    EXPECT_FALSE(hall) << "the hall pops itself on the way to the puzzle";
  }
}

TEST_F(MainDialogTest, EnergyGateTakesOneUnitUnlessTheLevelWasLastPlayed) {
  SetEnergyMode(true);
  SetEnergy(5);
  // Highest level 12, last played 11: level 12 has not been entered yet, so it costs a unit and
  // energy goes from 5 to 4.
  SetProgress(12, 11);
  MainDialog* hall = OpenHall();
  ASSERT_NE(hall, nullptr);
  EXPECT_TRUE(hall->View()->energyGo->activeSelf());
  EXPECT_FALSE(hall->View()->energyOnGo->activeSelf());
  EXPECT_EQ(TopBarState(), TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW);
  driver.TapOn(hall->View()->levelButton.Get());
  EXPECT_EQ(data->Energy(), 4);
  EXPECT_TRUE(hall->View()->energyOnGo->activeSelf()) << "paid mark once the energy has landed";
  EXPECT_EQ(puzzleRequests, std::vector<int>{12});

  // Back in the hall with level 12 entered already: paid, and entering is free.
  Step(60);
  // The last played level now equals the current one, which is the sole thing that makes this
  // entry free.
  record->SetLastPlayLevel(12);
  puzzleRequests.clear();
  hall = OpenHall();
  EXPECT_TRUE(hall->View()->energyOnGo->activeSelf());
  driver.TapOn(hall->View()->levelButton.Get());
  EXPECT_EQ(data->Energy(), 4);
  EXPECT_EQ(puzzleRequests, std::vector<int>{12});
}

TEST_F(MainDialogTest, WithoutEnergyTheOfferOpensAndGrantedEnergyRunsTheGateAgain) {
  SetEnergyMode(true);
  SetEnergy(0);
  SetProgress(3);
  std::function<void()> onGetEnergy;
  std::vector<std::string> offers;
  probe->Listen<SceneEvents::OpenRewardedAdToEnergyDialog>([&](const SceneEvents::OpenRewardedAdToEnergyDialog& e) {
    offers.push_back(e.from);
    // Keeps the callback beyond the event, so the test can play the part of the offer and call it
    // both in time and too late.
    onGetEnergy = e.onGetEnergy;
  });
  engine::Ref<MainDialog> hall = OpenHall();
  driver.TapOn(hall->View()->levelButton.Get());
  EXPECT_EQ(offers, std::vector<std::string>{"main"});
  EXPECT_TRUE(puzzleRequests.empty());
  EXPECT_TRUE(hall->IsTouchEnabled()) << "the hall stays usable behind the offer";

  // The callback does not grant anything itself: the energy is added first, then the gate runs
  // again and takes it, from 1 to 0.
  SetEnergy(1);
  ASSERT_TRUE(onGetEnergy);
  onGetEnergy();
  EXPECT_EQ(data->Energy(), 0);
  EXPECT_EQ(puzzleRequests, std::vector<int>{3});

  // A grant that arrives after the hall is gone does nothing.
  Step(60);
  ASSERT_FALSE(hall);
  SetEnergy(1);
  // The stored callback outlives the hall. It must notice that and leave the new unit unspent, or
  // the player would pay for a level that never opens.
  onGetEnergy();
  EXPECT_EQ(data->Energy(), 1);
  EXPECT_EQ(puzzleRequests, std::vector<int>{3});
}

TEST_F(MainDialogTest, FadeInTakesThreeTenthsOfASecond) {
  MainDialog* hall = OpenHall(true);
  ASSERT_NE(hall, nullptr);
  // OpenHall stepped 40 frames (2/3 s): the fade is over.
  EXPECT_FLOAT_EQ(hall->View()->canvasGroup->alpha(), 1.0f);
  // The opening fade has ended, so it is replayed by hand to look at its middle.
  hall->SetAlpha(0.0f);
  hall->FadeTo(1.0f, 0.3f);
  // Half of the 0.3 s; the bounds are wide enough not to tie the test to one easing curve. The
  // next wait brings the total to 0.35 s, past the end.
  StepSeconds(0.15);
  EXPECT_GT(hall->View()->canvasGroup->alpha(), 0.2f);
  EXPECT_LT(hall->View()->canvasGroup->alpha(), 0.95f);
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(hall->View()->canvasGroup->alpha(), 1.0f);
}

TEST_F(MainDialogTest, SettingsButtonOfTheTopBarAnswersOnlyItsOwnTag) {
  int opened = 0;
  probe->Listen<SceneEvents::OpenSettingDialog>([&](const auto&) { ++opened; });
  MainDialog* hall = OpenHall();
  // A click meant for another dialog reaches the hall as well, since the event is sent globally;
  // the tag is what tells them apart.
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create("Main_Stack_Map_Dialog"));
  EXPECT_EQ(opened, 0);
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create(hall->DialogName()));
  EXPECT_EQ(opened, 1);
}

TEST_F(MainDialogTest, WithoutFadeAStaleBackgroundBecomesTheSkinInUseAndWithFadeItStays) {
  BGManager* bg = BGManager::Instance();
  auto other = runtime->GetBackgroundInfo(2);
  ASSERT_TRUE(other);
  // Background 2 must differ from the skin in use, or the two openings below would give the same
  // result.
  ASSERT_NE(data->GetSkinRecord().GetUsedSkin(), 2);
  bg->ChangeToBackgroud(*other, BGChangeAnimType::Immediately);
  Step(5);
  ASSERT_EQ(bg->CurrentBgInfo().id, 2);

  OpenHall(true);
  EXPECT_EQ(bg->CurrentBgInfo().id, 2);
  // The second opening needs a fresh hall, not one stacked on the first.
  UIManager::Instance()->ClearAllDialogs(false);
  OpenHall(false);
  EXPECT_EQ(bg->CurrentBgInfo().id, data->GetSkinRecord().GetUsedSkin());
}

}  // namespace

// The title card's shadow draws the card's own mesh and sprite, behind the card and faint.
TEST_F(MainDialogTest, TheTitleCardCastsAShadowOfItsOwnMesh) {
  MainDialog* hall = OpenHall();
  ASSERT_NE(hall, nullptr);
  engine::Transform* logo = hall->transform()->Find("Logo");
  ASSERT_NE(logo, nullptr);
  engine::Transform* shadow = logo->Find("Shadow");
  engine::Transform* card = logo->Find("Art");
  ASSERT_TRUE(shadow && card);
  // The lower sibling index is drawn first, which puts the shadow behind the card.
  EXPECT_LT(shadow->GetSiblingIndex(), card->GetSiblingIndex());
  EXPECT_LT(shadow->GetComponent<engine::CanvasGroup>()->alpha(), 0.5f);
  auto* copier = shadow->GetComponent<CopyMeshToUI>();
  ASSERT_NE(copier, nullptr);
  ASSERT_NE(copier->render3D(), nullptr);
  // The copied mesh hangs on the object the copier made, not on the Shadow node itself.
  auto* copy = copier->render3D()->GetComponent<CopiedMeshImage>();
  auto* source = card->GetComponent<engine::Image>();
  ASSERT_TRUE(copy && source);
  EXPECT_EQ(copy->sprite(), source->sprite());
  EXPECT_EQ(copy->BuildMesh().size(), source->BuildMesh().size());
  // Two empty meshes would also be equal in size, so the comparison above needs this check to mean
  // anything.
  EXPECT_FALSE(copy->BuildMesh().empty());
}
