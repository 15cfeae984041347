#pragma once

#include "core/component_base.h"
#include "engine/object.h"
#include "engine/ui/text.h"

// One weekday heading of a calendar ("SUN" to "SAT").
class WeekDayHeadItem : public ComponentBase {
 public:
  engine::Ref<engine::Text> weekDayText;

  // 0 is Sunday.
  void SetWeekDay(int dayOfWeek);
};
