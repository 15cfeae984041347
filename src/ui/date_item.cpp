/*
 * Fills one calendar cell from a date and reports presses on it. SetDate stores the date and picks
 * the look by month, calling UpdateCurrentMonthDateState for days of the current month; stars and
 * selection have their own switches. The press handler needs ListenButton to have run and a
 * listener to be set.
 */
#include "ui/date_item.h"

#include <string>
#include <tuple>

#include "runtime/audio_manager.h"

namespace {

void SetShown(engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
void SetShown(engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

}  // namespace

void DateItem::SetListener(IDateItemSelectListener* listener) {
  listener_ = listener;
  auto* object = dynamic_cast<engine::Object*>(listener);
  // The cast gives null for a listener that is no scene object. The flag records which kind it
  // was, because an empty weak handle alone could mean either a destroyed object or one that was
  // not an object at all.
  listenerIsObject_ = object != nullptr;
  listenerObject_ = object;
}

void DateItem::ListenButton() {
  if (engine::Button* button = itemButton.Get()) {
    button->onClick().AddListener(this, [this] { OnItemButtonClick(); });
  }
}

void DateItem::OnItemButtonClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("click", 1.0f);
  // The click sound has already played by now, so a press is heard even when nobody is left to
  // tell.
  if (!listener_ || (listenerIsObject_ && !listenerObject_.Get())) return;
  listener_->OnSelect(this);
}

void DateItem::SetDate(int y, int m, int d, int wd, MonthState ms, DateState ds) {
  year = y;
  month = m;
  day = d;
  weekDay = wd;
  monthState = ms;
  dateState = ds;
  if (engine::Text* text = dateText.Get()) text->SetText(std::to_string(d));
  switch (ms) {
    case MonthState::CurrentMonth:
      SetShown(rootGo.Get(), true);
      // Reads `dateState`, so the fields must be stored before this call.
      UpdateCurrentMonthDateState();
      break;
    case MonthState::PrevMonth:
      SetShown(bg1Image.Get(), false);
      SetShown(bg2Image.Get(), true);
      SetShown(rootGo.Get(), false);
      SetStarShown(false);
      break;
    case MonthState::NextMonth:
      SetShown(bg1Image.Get(), false);
      SetShown(bg2Image.Get(), true);
      SetShown(rootGo.Get(), false);
      break;
  }
}

void DateItem::UpdateCurrentMonthDateState() {
  // Today counts as reached and shares the look of past days.
  const bool reached = dateState != DateState::UnpassDate;
  SetShown(bg1Image.Get(), reached);
  SetShown(bg2Image.Get(), !reached);
  if (engine::Text* text = dateText.Get()) text->SetColor(reached ? PASSED_TEXT_COLOR : UNPASS_TEXT_COLOR);
}

void DateItem::SetStars(int stars) {
  // Changes the text alone; whether it is visible is up to ShowStar and HidAllStar.
  if (engine::Text* text = starNumText.Get()) text->SetText(std::to_string(stars) + "/6");
}

void DateItem::ShowStar() { SetStarShown(true); }
void DateItem::HidAllStar() { SetStarShown(false); }

void DateItem::SetStarShown(bool shown) {
  SetShown(starGo.Get(), shown);
  SetShown(starNumText.Get(), shown);
}

engine::Vector3 DateItem::GetStarPosition() const {
  engine::GameObject* star = starGo.Get();
  return star ? star->transform()->position() : engine::Vector3::Zero();
}

void DateItem::SetSelected(bool selected) { SetShown(selectedGo.Get(), selected); }

DateItem::DateState DateItem::GetDateState(int y, int m, int d, const DateTime& today) {
  // Tuples compare from the left, so 2024-12-31 is before 2025-1-1: the year decides before month
  // and day are looked at.
  const auto date = std::make_tuple(y, m, d);
  const auto now = std::make_tuple(today.Year(), today.Month(), today.Day());
  if (date < now) return DateState::PassedDate;
  if (date == now) return DateState::CurrentDate;
  return DateState::UnpassDate;
}
