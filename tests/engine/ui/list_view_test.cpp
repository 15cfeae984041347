#include "engine/ui/list_view.h"

#include <gtest/gtest.h>

#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeRect;

class ListViewTest : public qmtest::SceneTest {
 protected:
  // A 600 x 400 view at the canvas centre whose items are `itemSize` rectangles with an image.
  ListView* MakeList(bool vertical, Vector2 itemSize) {
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    RectTransform* view = MakeRect("List", root->transform(), {600, 400});
    view->gameObject()->AddComponent<Image>();  // takes the drags
    view->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = MakeRect("Content", view, {0, 0});
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(!vertical);
    scroll->SetVertical(vertical);
    auto* list = view->gameObject()->AddComponent<ListView>();
    list->vertical = vertical;
    list->AddTemplate(
        "Row", [itemSize](Transform* parent) { return qmtest::MakeImage("Row", parent, itemSize)->gameObject(); });
    content_ = content;
    return list;
  }
  ListView::ItemProvider Provider() {
    return [this](ListView& view, int index) {
      ++provided_;
      ListViewItem* item = view.NewItem("Row");
      if (item && !item->initialized) {
        ++initialised_;
        item->initialized = true;
      }
      return item;
    };
  }
  std::vector<int> ShownIndices(const ListView& list) {
    std::vector<int> out;
    for (auto* item : list.shownItems()) out.push_back(item->itemIndex());
    return out;
  }
  RectTransform* content_ = nullptr;
  int provided_ = 0;
  int initialised_ = 0;
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(ListViewTest, OnlyItemsNearTheViewportExistAndScrolledOutOnesAreReused) {
  ListView* list = MakeList(true, {500, 100});
  list->Init(1000, Provider());
  // 400 units of view and 50 of buffer below: rows 0..4.
  EXPECT_EQ(ShownIndices(*list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(content_->sizeDelta().y, 100000.0f);

  list->MoveToItemIndex(500);
  Step();
  // Row 499 ends inside the buffer above the view.
  EXPECT_EQ(ShownIndices(*list), (std::vector<int>{499, 500, 501, 502, 503, 504}));
  EXPECT_FLOAT_EQ(list->GetShownItem(502)->gameObject()->transformAs<RectTransform>()->anchoredPosition().y, -50200.0f);
  // Rows were reused, not made anew: the content holds a handful of objects, set up once each.
  EXPECT_LE(content_->gameObject()->childCount(), 10);
  EXPECT_LE(initialised_, 10);
  EXPECT_GT(provided_, initialised_);

  list->MoveToItemIndex(5000);  // clamped: the last rows fill the view
  EXPECT_EQ(ShownIndices(*list).back(), 999);
  list->SetItemCount(3);
  EXPECT_EQ(ShownIndices(*list), (std::vector<int>{0, 1, 2}));
}

TEST_F(ListViewTest, AnItemThatGrowsPushesTheOnesAfterIt) {
  ListView* list = MakeList(true, {500, 100});
  list->Init(10, Provider());
  ListViewItem* first = list->GetShownItem(0);
  first->gameObject()->transformAs<RectTransform>()->SetSizeDelta({500, 300});
  list->OnItemSizeChanged(0);
  EXPECT_FLOAT_EQ(list->ItemStart(1), 300.0f);
  EXPECT_FLOAT_EQ(list->GetShownItem(1)->gameObject()->transformAs<RectTransform>()->anchoredPosition().y, -300.0f);
  EXPECT_EQ(ShownIndices(*list), (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(content_->sizeDelta().y, 1200.0f);
}

TEST_F(ListViewTest, PagerSnapsToTheNearestPageAfterADragAndTurnsPagesByCode) {
  ListView* list = MakeList(false, {600, 400});
  list->snapEnabled = true;
  list->snapDampingTime = 0.1f;
  list->snapSpeed = 1e6f;  // snap as soon as the finger lifts, before inertia carries it on
  std::vector<int> nearest;
  list->onSnapNearestChanged().AddListener(
      [&](ListView&, ListViewItem* item) { nearest.push_back(item ? item->itemIndex() : -1); });
  list->Init(5, Provider());
  EXPECT_EQ(nearest, (std::vector<int>{0}));

  // A short drag springs back to the first page.
  ui_.Drag({{0, 0}, {-50, 0}, {-100, 0}, {-150, 0}, {-200, 0}});
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 0);
  EXPECT_NEAR(content_->anchoredPosition().x, 0.0f, 0.5f);

  // A longer one lands on the second page.
  ui_.Drag({{200, 0}, {100, 0}, {0, 0}, {-100, 0}, {-200, 0}});
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 1);
  EXPECT_NEAR(content_->anchoredPosition().x, -600.0f, 0.5f);

  list->SetSnapTargetItemIndex(3);
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 3);
  EXPECT_NEAR(content_->anchoredPosition().x, -1800.0f, 0.5f);
  list->SetSnapTargetItemIndex(99);  // clamped to the last page
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 4);
  EXPECT_EQ(nearest.front(), 0);
  EXPECT_EQ(nearest.back(), 4);
  EXPECT_EQ(ShownIndices(*list).back(), 4);
}

TEST_F(ListViewTest, RefreshingOneIndexAsksTheProviderForThatItemOnly) {
  ListView* list = MakeList(true, {500, 100});
  std::vector<int> asked;
  list->Init(10, [&](ListView& view, int index) {
    asked.push_back(index);
    return view.NewItem("Row");
  });
  asked.clear();
  list->RefreshItemByItemIndex(2);
  EXPECT_EQ(asked, (std::vector<int>{2}));
  EXPECT_EQ(ShownIndices(*list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(list->GetShownItem(2)->gameObject()->transformAs<RectTransform>()->anchoredPosition().y, -200.0f);
  list->RefreshItemByItemIndex(8);  // not shown: nothing to do
  list->RefreshItemByItemIndex(-1);
  EXPECT_EQ(asked, (std::vector<int>{2}));
}

TEST_F(ListViewTest, LoopingListWrapsBothWaysAndSnapsTheShortWayRound) {
  ListView* list = MakeList(false, {600, 400});
  list->loop = true;
  list->snapEnabled = true;
  list->snapDampingTime = 0.1f;
  list->snapSpeed = 1e6f;
  list->buffer = 0;
  std::vector<int> asked;
  list->Init(3, [&](ListView& view, int index) {
    asked.push_back(index);
    return view.NewItem("Row");
  });
  // The neighbours touching the view's edges are the last page and the second.
  ASSERT_EQ(ShownIndices(*list), (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(list->GetShownItem(2)->gameObject()->transformAs<RectTransform>()->anchoredPosition().x, -600.0f);

  // Dragging right shows what comes before the first page: the last one.
  ui_.Drag({{-200, 0}, {-100, 0}, {0, 0}, {100, 0}, {200, 0}});
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 2);
  EXPECT_NEAR(content_->anchoredPosition().x, 600.0f, 0.5f);
  for (int i : asked) EXPECT_TRUE(i >= 0 && i < 3) << i;

  // From the last page, page 0 is one step to the left, not two to the right.
  list->SetSnapTargetItemIndex(0);
  StepSeconds(2);
  EXPECT_EQ(list->snapNearestItemIndex(), 0);
  EXPECT_NEAR(content_->anchoredPosition().x, 0.0f, 0.5f);

  // Many turns to the left and it still shows real pages.
  list->MoveToItemIndex(2);
  for (int turn = 0; turn < 4; ++turn) {
    ui_.Drag({{200, 0}, {100, 0}, {0, 0}, {-100, 0}, {-200, 0}});
    StepSeconds(2);
  }
  EXPECT_EQ(list->snapNearestItemIndex(), (2 + 4) % 3);
  ListViewItem* centre = list->GetShownItem(list->snapNearestItemIndex());
  ASSERT_NE(centre, nullptr);
  EXPECT_NEAR(centre->gameObject()->transformAs<RectTransform>()->anchoredPosition().x, -content_->anchoredPosition().x,
              0.5f);
  EXPECT_NEAR(content_->anchoredPosition().x, -600.0f * 3, 0.5f);  // from page -1, four pages on
  EXPECT_LE(content_->gameObject()->childCount(), 4);
}

}  // namespace
}  // namespace engine
