#include "screens/meta/main_skin_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/base_puzzle_data.h"
#include "data/tables/table_manager.h"
#include "engine/render/image_codec.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/list_view.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"
#include "support/source_files.h"

namespace {

// Seven backgrounds of the game's table: 1 and 2 free, 3 earned at 50 cleared levels, 4 no level
// grants, 5 owned, 6 at 90 and 7 at 140.
class MainSkinDialogTest : public qmtest::MetaScreenTest {
 protected:
  MainSkinDialogTest() {
    std::istringstream in(qmtest::ShippedTable("background"));
    std::string line, seven;
    for (int i = 0; i < 7 && std::getline(in, line); ++i) seven += line + "\n";
    TableManager& tables = TableManager::Instance();
    EXPECT_TRUE(tables.LoadOneTable("background", seven).ok);
    EXPECT_TRUE(tables.LoadOneTable("free_bg", "1\t1\n2\t2\n").ok);
    EXPECT_TRUE(tables.LoadOneTable("level_bg_reward", "1\t50\t3\t50\n2\t40\t6\t90\n3\t50\t7\t140\n").ok);
    data->GetSkinRecord().AddSkin(5);
    data->GetSkinRecord().UseSkin(2);
    data->GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(20);
    listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenMainSkinDisplayDialog>(
        [this](const SceneEvents::OpenMainSkinDisplayDialog& e) { previews.push_back(e.skinId); }));
  }

  MainSkinDialog* Open() {
    auto* d = Push<MainSkinDialog>(MainSkinDialog::TEMPLATE_NAME);
    if (d) d->OnSceneRouted(*SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None));
    Settle();
    return d;
  }
  // The cell of background `index` (table order), when its row is shown.
  static SkinItemView* Cell(MainSkinDialog* d, int index) {
    engine::ListViewItem* row = d->View()->listView->GetShownItem(index / 3);
    if (!row) return nullptr;
    return row->gameObject()->GetComponent<SkinRowItemView>()->itemList[static_cast<std::size_t>(index % 3)].Get();
  }
  // Steps frames until the thumbnails decoding off the frame have all been handed back (real time
  // passes between the frames: the decoding runs on threads of its own).
  void StepUntilThumbnailsArrive() {
    for (int i = 0; i < 5000 && (engine::Resources::BackgroundPending() > 0 || i < 10); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Step();
    }
  }
  std::vector<int> previews;
};

TEST_F(MainSkinDialogTest, OwnedEarnedAndLockedSkinsWithProgressOnTheFirstLocked) {
  MainSkinDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RowCount(), 3);
  struct Case {
    int index;
    bool usable, progress;
    std::string condition;
  };
  for (const Case& c :
       {Case{0, true, false, ""}, Case{1, true, false, ""}, Case{2, false, true, "Clear 50 levels to unlock"},
        Case{3, false, false, Tr("TID_UI_BG_NOT_EARNABLE")}, Case{4, true, false, ""},
        Case{5, false, false, "Clear 90 levels to unlock"}}) {
    SkinItemView* cell = Cell(d, c.index);
    ASSERT_NE(cell, nullptr) << c.index;
    EXPECT_EQ(cell->unlockGo->activeSelf(), c.usable) << c.index;
    EXPECT_EQ(cell->lockedGo->activeSelf(), !c.usable) << c.index;
    EXPECT_EQ(cell->button->interactable(), c.usable) << c.index;
    EXPECT_EQ(cell->progressBarGo->activeInHierarchy(), c.progress) << c.index;
    if (!c.usable) {
      EXPECT_EQ(cell->conditionText->text(), c.condition) << c.index;
      EXPECT_EQ(cell->skinImage->sprite(), nullptr) << "a locked skin shows no thumbnail";
    }
  }
  EXPECT_FLOAT_EQ(Cell(d, 2)->progressBarFg->fillAmount(), 0.4f);
  EXPECT_EQ(Cell(d, 0)->nameText->text(), Tr(d->ItemDatas()[0].name));
  // The bar of a background no level grants shows, empty, when it is the one asked for.
  Cell(d, 3)->SetProgress(true, 20);
  EXPECT_TRUE(Cell(d, 3)->progressBarGo->activeInHierarchy());
  EXPECT_FLOAT_EQ(Cell(d, 3)->progressBarFg->fillAmount(), 0.0f);

  // The third row: one cell, two hidden (it may need a scroll to be shown).
  d->View()->listView->MoveToItemIndex(2);
  Step(2);
  ASSERT_NE(Cell(d, 6), nullptr);
  EXPECT_TRUE(Cell(d, 6)->gameObject()->activeSelf());
  engine::ListViewItem* third = d->View()->listView->GetShownItem(2);
  EXPECT_FALSE(third->gameObject()->GetComponent<SkinRowItemView>()->itemList[1]->gameObject()->activeSelf());
  EXPECT_FALSE(third->gameObject()->GetComponent<SkinRowItemView>()->itemList[2]->gameObject()->activeSelf());
}

TEST_F(MainSkinDialogTest, ThumbnailsReplaceThePlaceholderAndTapsOpenOnlyUsableSkins) {
  MainSkinDialog* d = Open();
  ASSERT_NE(d, nullptr);
  StepUntilThumbnailsArrive();
  EXPECT_FLOAT_EQ(Cell(d, 4)->rootGo->transform()->localScale().x, 1.0f) << "every shown cell has opened";
  EXPECT_NE(Cell(d, 0)->skinImage->sprite(), nullptr);
  EXPECT_NE(Cell(d, 0)->skinImage->sprite(), d->View()->defaultSkinSprite) << "the thumbnail has arrived";
  EXPECT_NE(Cell(d, 4)->skinImage->sprite(), d->View()->defaultSkinSprite);

  ASSERT_TRUE(Tap(Cell(d, 4)->button.Get()));
  Tap(Cell(d, 2)->button.Get());  // locked: nothing
  EXPECT_EQ(previews, std::vector<int>{d->ItemDatas()[4].id});
}

// Holds every thumbnail read until Release, and notes one made on the main thread (let through
// there: holding it would stop the very frame the test steps).
class HeldThumbnailReads {
 public:
  HeldThumbnailReads() {
    engine::ImageCodec::SetReadHookForTesting(
        [state = state_, main = std::this_thread::get_id()](const std::string& path) {
          if (path.find("Thumbs") == std::string::npos) return;
          if (std::this_thread::get_id() == main) {
            state->onMainThread = true;
            return;
          }
          ++state->held;
          state->released.wait_for(std::chrono::seconds(120));
        });
  }
  ~HeldThumbnailReads() {
    engine::ImageCodec::SetReadHookForTesting(nullptr);
    Release();
  }
  void Release() {
    if (!state_->releaseSent.exchange(true)) state_->release.set_value();
  }
  int Held() const { return state_->held; }
  bool OnMainThread() const { return state_->onMainThread; }

 private:
  struct State {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> releaseSent{false};
    std::atomic<int> held{0};
    std::atomic<bool> onMainThread{false};
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The frame that starts a thumbnail's decode is not held up by it: the decode runs on a thread of
// its own, the cell shows the placeholder meanwhile, and the picture comes in once it is done (the
// loader takes it a frame later, waiting for it then if need be).
TEST_F(MainSkinDialogTest, TheFrameGoesOnWhileAThumbnailIsDecoded) {
  HeldThumbnailReads reads;
  auto* d = Push<MainSkinDialog>(MainSkinDialog::TEMPLATE_NAME);
  ASSERT_NE(d, nullptr);
  d->OnSceneRouted(*SceneEvents::SwitchToMainSkinDialog::Create(ShiftDir::None));
  // Frame by frame until the loader has started a decode: the next frame would take it.
  for (int i = 0; i < 600 && engine::Resources::BackgroundPending() == 0 && !reads.OnMainThread(); ++i) Step();
  ASSERT_FALSE(reads.OnMainThread()) << "a thumbnail was decoded on the main thread, in the frame";
  ASSERT_GT(engine::Resources::BackgroundPending(), 0) << "no thumbnail decode was started";
  // The frame has returned; the decode itself is under way, held.
  for (int i = 0; i < 60000 && reads.Held() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(reads.Held(), 1);
  for (int index : {0, 1, 4}) {
    ASSERT_NE(Cell(d, index), nullptr) << index;
    EXPECT_EQ(Cell(d, index)->skinImage->sprite(), d->View()->defaultSkinSprite) << index;
  }

  reads.Release();
  StepUntilThumbnailsArrive();
  for (int index : {0, 1, 4}) {
    EXPECT_NE(Cell(d, index)->skinImage->sprite(), d->View()->defaultSkinSprite) << "arrived: " << index;
  }
}

TEST_F(MainSkinDialogTest, AThumbnailDecodedAfterTheTabIsGoneTouchesNothing) {
  MainSkinDialog* d = Open();
  ASSERT_NE(d, nullptr);
  // Gone while the loader is at its first rows: what it has under way comes back to no one.
  engine::DestroyImmediate(d->gameObject());
  StepUntilThumbnailsArrive();
  EXPECT_EQ(engine::Resources::BackgroundPending(), 0);
}

TEST_F(MainSkinDialogTest, InUseMarkFollowsTheRecord) {
  MainSkinDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Cell(d, 1)->selectGo->activeSelf());
  EXPECT_FALSE(Cell(d, 4)->selectGo->activeSelf());
  data->GetSkinRecord().UseSkin(5);
  EventManager::Instance()->Send<UIEvents::RefreshUsedSkin>();
  Step();
  EXPECT_FALSE(Cell(d, 1)->selectGo->activeSelf());
  EXPECT_TRUE(Cell(d, 4)->selectGo->activeSelf());
}

}  // namespace
