#pragma once

#include <array>
#include <vector>

#include "core/component_base.h"
#include "core/date_time.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/date_item.h"
#include "ui/date_item_select_listener.h"
#include "ui/week_day_head_item.h"

// A month calendar: seven weekday headings over a grid of 42 day cells (six weeks), laid out in seven
// column containers, Sunday first. Filling a month is not its job: the cells show what
// DateItem::SetDate puts in them.
class CalendarView : public ComponentBase {
 public:
  // ---- template fields ----------------------------------------------------------------------
  engine::Ref<engine::Text> currentMonthText;
  std::array<engine::Ref<engine::RectTransform>, 7> colRootTrans;
  engine::Template weekDayHeadItemTemp;
  engine::Template dateItemTemp;
  // Not wired: month paging is not part of the calendar.
  engine::Ref<engine::Button> prevButton;
  engine::Ref<engine::Button> nextButton;

  // ---- built ----------------------------------------------------------------------------------
  std::vector<engine::Ref<WeekDayHeadItem>> weekDayHeads;
  std::vector<engine::Ref<DateItem>> dateItems;

  // Both build the heading row, then the day grid, with `listener` told of presses (see
  // DateItem::SetListener for its lifetime).
  void Init(IDateItemSelectListener* listener);
  void BuildCalendar(IDateItemSelectListener* listener);

  // The first cell showing that date, or nullptr.
  DateItem* GetDateItem(const DateTime& date) const;
  std::vector<DateItem*> GetAllDateItems() const;

  void SetMonth(int year, int month, const DateTime& today) {}
  void SelectWeekDay(int weekday) {}

  static constexpr int kCellCount = 42;

 private:
  void BuildWeekDayHeads();
  void BuildDateItems(IDateItemSelectListener* listener);
  engine::GameObject* MakeInColumn(int column, const engine::Template& tmpl);
};
