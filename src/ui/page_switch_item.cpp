/*
 * Stores the state and shows the matching look, skipping a missing one.
 */
#include "ui/page_switch_item.h"

void PageSwitchItem::SetState(State s) {
  state = s;
  if (engine::GameObject* on = onGo.Get()) on->SetActive(s == State::On);
  if (engine::GameObject* off = offGo.Get()) off->SetActive(s == State::Off);
}
