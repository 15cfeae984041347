#pragma once

#include "core/component_base.h"
#include "core/date_time.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/date_item_select_listener.h"

// One day cell of a calendar: its day number, a past, today or future look, an optional star count
// out of 6, a selection mark; a press plays "click" and tells the listener.
class DateItem : public ComponentBase {
 public:
  enum class MonthState { PrevMonth = 0, CurrentMonth = 1, NextMonth = 2 };
  enum class DateState { PassedDate = 0, CurrentDate = 1, UnpassDate = 2 };

  // ---- template fields ----------------------------------------------------------------------
  engine::Ref<engine::GameObject> rootGo;
  engine::Ref<engine::Image> bg1Image;
  engine::Ref<engine::Image> bg2Image;
  engine::Ref<engine::GameObject> selectedGo;
  engine::Ref<engine::Text> dateText;
  engine::Ref<engine::GameObject> starGo;
  engine::Ref<engine::Text> starNumText;
  engine::Ref<engine::Button> itemButton;
  engine::Ref<engine::GameObject> passFlag;

  static constexpr engine::Color UNPASS_BG_COLOR{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color PASSED_BG_COLOR{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color UNPASS_TEXT_COLOR{0.6862745f, 0.43529412f, 0.16078432f, 0.5f};
  static constexpr engine::Color PASSED_TEXT_COLOR{0.3137255f, 0.16862746f, 0.050980393f, 1.0f};
  static constexpr engine::Color NO_CURRENT_MONTH_COLOR{0.8627451f, 0.8627451f, 0.8627451f, 1.0f};

  // ---- state ----------------------------------------------------------------------------------
  MonthState monthState = MonthState::CurrentMonth;
  DateState dateState = DateState::UnpassDate;
  int year = 0;
  int month = 0;
  int day = 0;
  int weekDay = 0;
  int starCount = 0;

  // The listener is called only while it lives: one that is a scene object is checked through a
  // weak handle; any other listener must outlive the cell.
  void SetListener(IDateItemSelectListener* listener);
  void ListenButton();

  MonthState GetMonthState() const { return monthState; }
  DateState GetDateState() const { return dateState; }
  int GetYear() const { return year; }
  int GetMonth() const { return month; }
  int GetDay() const { return day; }
  int GetWeekDay() const { return weekDay; }
  int StarCount() const { return starCount; }

  void SetDate(int year, int month, int day, int weekDay, MonthState monthState, DateState dateState);
  void UpdateCurrentMonthDateState();
  // "{stars}/6".
  void SetStars(int stars);
  void ShowStar();
  void HidAllStar();
  engine::Vector3 GetStarPosition() const;
  void SetSelected(bool selected);

  // Earlier than today's date, today, or later (by year, then month, then day).
  static DateState GetDateState(int year, int month, int day, const DateTime& today);

 private:
  void OnItemButtonClick();
  void SetStarShown(bool shown);

  IDateItemSelectListener* listener_ = nullptr;
  engine::Ref<engine::Object> listenerObject_;
  bool listenerIsObject_ = false;
};
