/*
 * Writes the day's name when a text is attached.
 */
#include "ui/week_day_head_item.h"

#include "core/game_utils.h"

void WeekDayHeadItem::SetWeekDay(int dayOfWeek) {
  if (engine::Text* text = weekDayText.Get()) text->SetText(GameUtils::GetWeekDayName(dayOfWeek));
}
