/*
 * Fills seven column containers with weekday headings and day cells made from templates.
 * BuildCalendar logs what the template lacks, then makes the headings before the cells, so that in
 * each column the heading is created first. Both builders go through MakeInColumn and keep
 * references to what they made, which the lookups then search.
 */
#include "ui/calendar_view.h"

#include "core/game_utils.h"
#include "engine/game_object.h"
#include "engine/log.h"

void CalendarView::Init(IDateItemSelectListener* listener) { BuildCalendar(listener); }

void CalendarView::BuildCalendar(IDateItemSelectListener* listener) {
  // A broken template is told once; the cells that can be made still are.
  for (int i = 0; i < 7; ++i) {
    if (!colRootTrans[static_cast<std::size_t>(i)].Get()) {
      engine::Log::Error("CalendarView", gameObject()->name() + " has no column " + std::to_string(i));
    }
  }
  if (weekDayHeadItemTemp.build) {
    BuildWeekDayHeads();
  } else {
    engine::Log::Error("CalendarView", gameObject()->name() + " has no weekday heading template");
  }
  if (dateItemTemp.build) {
    BuildDateItems(listener);
  } else {
    engine::Log::Error("CalendarView", gameObject()->name() + " has no day cell template");
  }
}

engine::GameObject* CalendarView::MakeInColumn(int column, const engine::Template& tmpl) {
  engine::RectTransform* col = colRootTrans[static_cast<std::size_t>(column)].Get();
  // A missing column gives nullptr, which both builders take as a cell to skip.
  return col ? GameUtils::InstantiateChild(col, tmpl) : nullptr;
}

void CalendarView::BuildWeekDayHeads() {
  for (int i = 0; i < 7; ++i) {
    engine::GameObject* go = MakeInColumn(i, weekDayHeadItemTemp);
    WeekDayHeadItem* head = go ? go->GetComponent<WeekDayHeadItem>() : nullptr;
    if (!head) {
      // An instance without the expected component is destroyed at once, so no stray object stays
      // in the column.
      if (go) engine::DestroyImmediate(go);
      continue;
    }
    go->SetActive(true);
    head->SetWeekDay(i);
    weekDayHeads.emplace_back(head);
  }
}

void CalendarView::BuildDateItems(IDateItemSelectListener* listener) {
  for (int i = 0; i < kCellCount; ++i) {
    // Cells run week by week: cell 9 goes to column 9 % 7 = 2, in the second week.
    engine::GameObject* go = MakeInColumn(i % 7, dateItemTemp);
    DateItem* item = go ? go->GetComponent<DateItem>() : nullptr;
    if (!item) {
      if (go) engine::DestroyImmediate(go);
      // A skipped cell leaves no gap in dateItems, so an index there equals the cell number only
      // when all cells were made.
      continue;
    }
    go->SetActive(true);
    item->SetListener(listener);
    item->ListenButton();
    dateItems.emplace_back(item);
  }
}

DateItem* CalendarView::GetDateItem(const DateTime& date) const {
  const int y = date.Year(), m = date.Month(), d = date.Day();
  for (const auto& ref : dateItems) {
    DateItem* item = ref.Get();
    // Compares the calendar day alone; any time of day in `date` plays no part.
    if (item && item->GetYear() == y && item->GetMonth() == m && item->GetDay() == d) return item;
  }
  return nullptr;
}

std::vector<DateItem*> CalendarView::GetAllDateItems() const {
  std::vector<DateItem*> out;
  for (const auto& ref : dateItems) {
    if (DateItem* item = ref.Get()) out.push_back(item);
  }
  return out;
}
