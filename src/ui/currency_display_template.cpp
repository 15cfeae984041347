/*
 * Builds the coin and energy pills and wires their views. MakePill creates what both share
 * (background, button, icon with hit clips, number and plus) and returns the parts a view needs;
 * Money and Energy add their component and fill its fields. Each pill is switched off before its
 * view is added and on again once the fields are set, so new wiring belongs between those two
 * calls.
 */
#include "ui/currency_display_template.h"

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/expiration_timer.h"
#include "ui/game_energy_view.h"
#include "ui/game_money_view.h"
#include "ui/theme_comp.h"

namespace {

using engine::GameObject;
using kit::Rect;

struct Pill {
  GameObject* root;
  engine::Button* button;
  GameObject* icon;
  engine::Text* number;
};

// The icon's hit clips: a small bump per landed coin, a bigger one for the last.
void AddHitClips(GameObject* icon) {
  auto* player = icon->AddComponent<engine::Animation>();
  auto hit = kit::Clip("anim_CurrencyIcon-hit", 0.12f);
  // The empty path targets the object that holds the player, here the icon itself. Both clips
  // start and end at scale 1, so a finished clip leaves the icon at its normal size.
  hit->Scale("", {{0.0f, {1, 1, 1}}, {0.06f, {1.15f, 1.15f, 1}}, {0.12f, {1, 1, 1}}});
  auto last = kit::Clip("anim_CurrencyIcon-last", 0.3f);
  last->Scale("", {{0.0f, {1, 1, 1}}, {0.1f, {1.3f, 1.3f, 1}}, {0.2f, {0.92f, 0.92f, 1}}, {0.3f, {1, 1, 1}}});
  player->AddClip(hit);
  player->AddClip(last);
}

Pill MakePill(const char* name, engine::Transform* parent, engine::Vector2 position, const char* icon,
              engine::Vector2 numberOffset) {
  GameObject* root = Rect(name, parent, position, CurrencyDisplayTemplate::SIZE);
  kit::Sprite(root, "currency_pill", {}, true);
  engine::Button* button = kit::Button(root);
  // The icon's centre is at -135 + 20 = -115 and it is 112 wide, so it spans -171 to -59 and
  // sticks out 36 past the pill's left edge at -135.
  GameObject* iconGo = Rect("Icon", root->transform(), {-CurrencyDisplayTemplate::SIZE.x / 2 + 20, 4}, {112, 112});
  kit::Sprite(iconGo, icon)->SetPreserveAspect(true);
  AddHitClips(iconGo);
  GameObject* numberGo = Rect("Num", root->transform(), numberOffset, {140, 56});
  engine::Text* number = kit::Label(numberGo, "counter", "0", "cream");
  GameObject* plus = Rect("Plus", root->transform(), {CurrencyDisplayTemplate::SIZE.x / 2 - 40, 0}, {60, 60});
  kit::Sprite(plus, "icon_plus")->SetPreserveAspect(true);
  ThemeComp::Attach(plus, ThemeComp::SlotType::ADD);
  return {root, button, iconGo, number};
}

}  // namespace

GameMoneyView* CurrencyDisplayTemplate::Money(engine::Transform* parent, engine::Vector2 position) {
  Pill pill = MakePill("MoneyView", parent, position, "icon_coin", {10, 0});
  pill.root->SetActive(false);
  auto* view = pill.root->AddComponent<GameMoneyView>();
  view->iconTrans = pill.icon->transform();
  view->coinButton = pill.button;
  view->moneyText = pill.number;
  pill.root->SetActive(true);
  return view;
}

GameEnergyView* CurrencyDisplayTemplate::Energy(engine::Transform* parent, engine::Vector2 position) {
  // The number is raised by 12 to make room for the countdown, which is centred 24 below the
  // middle.
  Pill pill = MakePill("EnergyView", parent, position, "icon_energy", {10, 12});
  GameObject* timeGo = Rect("Timer", pill.root->transform(), {10, -24}, {150, 34});
  engine::Text* time = kit::Label(timeGo, "caption", "", "cream");
  // The timer's object is a child of this root, so switching the root off here covers both the
  // timer and the view until their fields are filled.
  pill.root->SetActive(false);
  auto* timer = timeGo->AddComponent<ExpirationTimer>();
  timer->timeText = time;
  auto* view = pill.root->AddComponent<GameEnergyView>();
  view->iconTrans = pill.icon->transform();
  view->energyButton = pill.button;
  view->energyText = pill.number;
  // The view and the timer share this one label.
  view->timerText = time;
  view->timer = timer;
  pill.root->SetActive(true);
  return view;
}
