#pragma once

class DateItem;

// Told when the player presses a day cell of a calendar.
class IDateItemSelectListener {
 public:
  virtual ~IDateItemSelectListener() = default;
  virtual void OnSelect(DateItem* item) = 0;
};
