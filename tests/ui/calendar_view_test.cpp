/*
 * Checks a calendar that fills seven columns with headings and day cells, how a cell shows its
 * date, and how a tap on it reaches a listener. MakeCalendar lays out the columns and sets the two
 * template builders but creates no cells; Init or BuildCalendar does that, so a test calls one of
 * them before it reads any. The cells come back row by row, which lets a test find a column from
 * an index. The listener may be null or be destroyed later.
 */
#include "ui/calendar_view.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "support/log_recorder.h"
#include "ui/widget_fixture.h"

namespace {

// A listener that lives on the screen, as a dialog would.
class SelectRecorder : public engine::Component, public IDateItemSelectListener {
 public:
  void OnSelect(DateItem* item) override { picked.emplace_back(item); }
  std::vector<engine::Ref<DateItem>> picked;
};

class CalendarViewTest : public qmtest::WidgetTest {
 protected:
  CalendarView* MakeCalendar() {
    engine::RectTransform* view = MakeRect("Calendar", root(), {1000, 900});
    auto* calendar = view->gameObject()->AddComponent<CalendarView>();
    for (int i = 0; i < 7; ++i) {
      // Columns 140 wide stand side by side around the middle: column 0 is at -420, column 3 at 0
      // and column 6 at 420.
      calendar->colRootTrans[static_cast<std::size_t>(i)] =
          MakeRect("Col" + std::to_string(i), view, {140, 900}, {-420.0f + 140.0f * static_cast<float>(i), 0});
    }
    calendar->weekDayHeadItemTemp.build = [](engine::Transform* parent) {
      engine::RectTransform* rt = MakeRect("Head", parent, {140, 60}, {0, 420});
      auto* head = rt->gameObject()->AddComponent<WeekDayHeadItem>();
      head->weekDayText = MakeRect("Text", rt, {140, 60})->gameObject()->AddComponent<engine::Text>();
      // Templates are made inactive, so a heading or cell that shows later was switched on by the
      // calendar.
      rt->gameObject()->SetActive(false);
      return rt->gameObject();
    };
    calendar->dateItemTemp.build = [](engine::Transform* parent) {
      // Six cells stacked down each column.
      const int row = parent->childCount() - 1;
      // The row was taken before this cell joined the column. With the heading as the only child
      // it is 0 and the cell sits at 300; the sixth cell has row 5 and sits at 300 - 675 = -375.
      // The heading must therefore be built before the cells.
      engine::RectTransform* rt = MakeRect("Cell", parent, {130, 130}, {0, 300.0f - 135.0f * static_cast<float>(row)});
      rt->gameObject()->AddComponent<engine::Image>();
      auto* item = rt->gameObject()->AddComponent<DateItem>();
      item->itemButton = rt->gameObject()->AddComponent<engine::Button>();
      item->rootGo = MakeRect("Root", rt, {130, 130})->gameObject();
      item->bg1Image = MakeRect("Bg1", rt, {130, 130})->gameObject()->AddComponent<engine::Image>();
      item->bg2Image = MakeRect("Bg2", rt, {130, 130})->gameObject()->AddComponent<engine::Image>();
      // The pictures and texts on top take no raycasts, so that a tap reaches the cell's own image
      // and its button.
      item->bg1Image.Get()->SetRaycastTarget(false);
      item->bg2Image.Get()->SetRaycastTarget(false);
      item->selectedGo = MakeRect("Selected", rt, {130, 130})->gameObject();
      item->dateText = MakeRect("Date", rt, {130, 60})->gameObject()->AddComponent<engine::Text>();
      item->dateText.Get()->SetRaycastTarget(false);
      item->starGo = MakeRect("Star", rt, {40, 40}, {30, -40})->gameObject();
      item->starNumText = MakeRect("Stars", rt, {80, 40})->gameObject()->AddComponent<engine::Text>();
      item->starNumText.Get()->SetRaycastTarget(false);
      rt->gameObject()->SetActive(false);
      return rt->gameObject();
    };
    return calendar;
  }
};

TEST_F(CalendarViewTest, BuildsAHeadingRowAndSixWeeksInSevenColumns) {
  CalendarView* calendar = MakeCalendar();
  calendar->Init(nullptr);
  ASSERT_EQ(calendar->weekDayHeads.size(), 7u);
  // The week starts on Sunday, so column 0 is SUN.
  const char* names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int i = 0; i < 7; ++i) {
    WeekDayHeadItem* head = calendar->weekDayHeads[static_cast<std::size_t>(i)].Get();
    EXPECT_EQ(head->weekDayText.Get()->text(), names[i]);
    EXPECT_TRUE(head->gameObject()->activeSelf());
    EXPECT_EQ(head->transform()->parent(), calendar->colRootTrans[static_cast<std::size_t>(i)].Get());
  }
  auto cells = calendar->GetAllDateItems();
  ASSERT_EQ(cells.size(), 42u);
  // The index runs along the weeks: cell 8 has 8 % 7 = 1 and so stands in the Monday column,
  // second row.
  for (int i = 0; i < 42; ++i) {
    EXPECT_EQ(cells[static_cast<std::size_t>(i)]->transform()->parent(),
              calendar->colRootTrans[static_cast<std::size_t>(i % 7)].Get());
    EXPECT_TRUE(cells[static_cast<std::size_t>(i)]->gameObject()->activeSelf());
  }
  for (auto& col : calendar->colRootTrans) EXPECT_EQ(col.Get()->childCount(), 7);  // heading + six cells
}

TEST_F(CalendarViewTest, CellsShowTheirDayByMonthAndDateState) {
  CalendarView* calendar = MakeCalendar();
  calendar->BuildCalendar(nullptr);
  auto cells = calendar->GetAllDateItems();
  // Any four cells will do here, since SetDate gives each its date whatever column it stands in.
  DateItem* past = cells[0];
  DateItem* future = cells[1];
  DateItem* next = cells[2];
  DateItem* prev = cells[3];
  // The fourth argument is the day of the week counted from Sunday as 0: 4 March 2024 is a Monday,
  // so 1.
  past->SetDate(2024, 3, 4, 1, DateItem::MonthState::CurrentMonth, DateItem::DateState::PassedDate);
  future->SetDate(2024, 3, 20, 3, DateItem::MonthState::CurrentMonth, DateItem::DateState::UnpassDate);
  next->SetDate(2024, 4, 1, 1, DateItem::MonthState::NextMonth, DateItem::DateState::UnpassDate);
  // The star is shown first, so that finding it hidden below proves that SetDate put it away.
  prev->ShowStar();
  prev->SetDate(2024, 2, 28, 3, DateItem::MonthState::PrevMonth, DateItem::DateState::PassedDate);

  EXPECT_EQ(past->dateText.Get()->text(), "4");
  EXPECT_TRUE(past->rootGo.Get()->activeSelf());
  // A passed day shows the first background and a coming day the second, each with its own text
  // colour.
  EXPECT_TRUE(past->bg1Image.Get()->gameObject()->activeSelf());
  EXPECT_FALSE(past->bg2Image.Get()->gameObject()->activeSelf());
  EXPECT_EQ(past->dateText.Get()->color(), DateItem::PASSED_TEXT_COLOR);
  EXPECT_FALSE(future->bg1Image.Get()->gameObject()->activeSelf());
  EXPECT_TRUE(future->bg2Image.Get()->gameObject()->activeSelf());
  EXPECT_EQ(future->dateText.Get()->color(), DateItem::UNPASS_TEXT_COLOR);
  // Days of the month before or after keep their cell but hide what is in it.
  EXPECT_FALSE(next->rootGo.Get()->activeSelf());
  EXPECT_FALSE(prev->rootGo.Get()->activeSelf());
  EXPECT_FALSE(prev->starGo.Get()->activeSelf());
  EXPECT_FALSE(prev->starNumText.Get()->gameObject()->activeSelf());

  future->SetStars(4);
  EXPECT_EQ(future->starNumText.Get()->text(), "4/6");
  future->HidAllStar();
  EXPECT_FALSE(future->starGo.Get()->activeSelf());
  future->SetSelected(false);
  EXPECT_FALSE(future->selectedGo.Get()->activeSelf());

  // Cells are found by the date given to them; no cell was given 21 March, so that lookup returns
  // null.
  EXPECT_EQ(calendar->GetDateItem(DateTime(2024, 3, 20)), future);
  EXPECT_EQ(calendar->GetDateItem(DateTime(2024, 3, 21)), nullptr);
}

TEST_F(CalendarViewTest, DateStateComparesYearThenMonthThenDay) {
  // The time of day must not matter: 1 January still counts as today at 15:30.
  const DateTime today(2024, 1, 1, 15, 30);
  struct Case {
    int y, m, d;
    DateItem::DateState expected;
  };
  // 31 December 2023 has the higher month and day yet is passed, because the year decides first. 1
  // February has the same day as today and is still to come, because the month decides next.
  const Case cases[] = {
      {2024, 1, 1, DateItem::DateState::CurrentDate}, {2023, 12, 31, DateItem::DateState::PassedDate},
      {2024, 1, 2, DateItem::DateState::UnpassDate},  {2023, 12, 31, DateItem::DateState::PassedDate},
      {2025, 1, 1, DateItem::DateState::UnpassDate},  {2024, 2, 1, DateItem::DateState::UnpassDate},
  };
  for (const Case& c : cases) EXPECT_EQ(DateItem::GetDateState(c.y, c.m, c.d, today), c.expected) << c.m << "/" << c.d;
}

TEST_F(CalendarViewTest, APressedDayClicksAndTellsTheListenerWhileItLives) {
  CalendarView* calendar = MakeCalendar();
  // The recorder is a component, so it can be destroyed on its own while the calendar lives on.
  auto* listener = calendar->gameObject()->AddComponent<SelectRecorder>();
  calendar->Init(listener);
  Step();
  DateItem* cell = calendar->GetAllDateItems()[8];  // second week, Monday
  cell->SetDate(2024, 3, 11, 1, DateItem::MonthState::CurrentMonth, DateItem::DateState::CurrentDate);
  ui_.Tap(qmtest::UIDriver::CenterOf(cell->gameObject()));
  EXPECT_EQ(Clicks(), 1);
  ASSERT_EQ(listener->picked.size(), 1u);
  EXPECT_EQ(listener->picked[0].Get(), cell);

  // A listener gone before the press is not called; the click still sounds.
  engine::DestroyImmediate(listener);
  // Only the click count is read from here on, as the recorder and its list are gone.
  ui_.Tap(qmtest::UIDriver::CenterOf(cell->gameObject()));
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(CalendarViewTest, AMissingColumnOrTemplateIsLoggedOnceAndTheRestIsBuilt) {
  CalendarView* calendar = MakeCalendar();
  // Leaves the fourth column's reference without an object, while the other six stay usable.
  engine::DestroyImmediate(calendar->colRootTrans[3].Get()->gameObject());
  calendar->weekDayHeadItemTemp = {};
  // Set up after the damage and before Init, so that it hears what Init logs.
  qmtest::LogRecorder log;
  calendar->Init(nullptr);
  // One error for the column and one for the heading template, not one for each of the cells or
  // headings that could not be made.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(calendar->weekDayHeads.empty());
  // The lost column takes its six cells with it: 42 - 6 = 36.
  EXPECT_EQ(calendar->GetAllDateItems().size(), 36u);
}

}  // namespace
