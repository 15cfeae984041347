/*
 * Runs the tab bar. A touch goes from TabButton through OnSelect to SwitchTab, which changes the
 * looks, and then to SwitchPage, which sends the scene event. In the other direction scene routing
 * calls the hook set by Load, and CheckSetCurrentPage shows, hides or switches the bar to match.
 * Both directions meet in currentPage, which tells a page already selected from a new one.
 * isShowing and currentPage change at once, while the clips and the final switch-off follow.
 */
#include "ui/tab_navigation_layer.h"

#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "runtime/bg_manager.h"
#include "runtime/runtime_hooks.h"

int TabNavigationLayer::CurrentThemeId() {
  BGManager* bg = BGManager::InstanceIfExists();
  return bg ? bg->CurrentBgInfo().themeId : 0;
}

// ---- TabButton -----------------------------------------------------------------------------------

GameEventComponent* TabButton::GetEventComp() {
  if (!_eventComp) _eventComp = GameEventComponent::Create(gameObject());
  return _eventComp.Get();
}

void TabButton::ListenTheme() {
  engine::Ref<TabButton> self = this;
  GetEventComp()->Listen<UIEvents::ThemeChanged>([self](const UIEvents::ThemeChanged&) {
    if (self) self->PlayLook(true);
  });
}

void TabButton::OnPointerDown(engine::PointerEventData& eventData) {
  engine::Button::OnPointerDown(eventData);
  // The button does not mark itself selected here: the listener may refuse the press, and
  // otherwise its SwitchTab calls BeSelected.
  if (!isSelected && listener) listener->OnSelect(this);
}

// Without force a repeated call returns early, so the clip of a tab already selected does not
// start again.
void TabButton::BeSelected(bool immediately, bool force) {
  if (isSelected && !force) return;
  isSelected = true;
  PlayLook(immediately);
}

void TabButton::BeReleased(bool immediately, bool force) {
  if (!isSelected && !force) return;
  isSelected = false;
  PlayLook(immediately);
}

void TabButton::PlayLook(bool immediately) {
  // The theme is read at each play, so the clip fits the background now shown: a selected tab
  // under theme 2 plays "anim_TabButton_down_2".
  const std::string clip = std::string(isSelected ? "anim_TabButton_down_" : "anim_TabButton_up_") +
                           std::to_string(TabNavigationLayer::CurrentThemeId());
  GameUtils::PlayAnim(gameObject(), clip, false, immediately);
}

// ---- TabNavigationLayer: static operations -------------------------------------------------------

void TabNavigationLayer::Load() {
  UIManager* ui = UIManager::Instance();
  engine::GameObject* layer = ui ? ui->LoadFloatLayer(PATH, SORTING_ORDER) : nullptr;
  TabNavigationLayer* tabs = layer ? layer->GetComponent<TabNavigationLayer>() : nullptr;
  if (!tabs) return;
  instance = tabs;
  tabs->Init();
  RuntimeHooks::setTabPage = [](TabNavigationPage page) { CheckSetCurrentPage(page); };
}

// Brings the bar in line with the page routing reports. For Shop on a hidden bar it starts the
// show clip and then switches the tabs with immediately false; on a bar already up it switches
// them with immediately true.
void TabNavigationLayer::CheckSetCurrentPage(TabNavigationPage page) {
  TabNavigationLayer* tabs = instance.Get();
  if (!tabs) return;
  const bool wasShowing = IsShowing();
  if (page == TabNavigationPage::None) {
    if (wasShowing) Hide(false, false);
    tabs->currentPage = TabNavigationPage::None;
    return;
  }
  if (!wasShowing) Show(false, false);
  // After a tap currentPage already holds the new page, so routing's report of the same page ends
  // here and leaves the running tab clips alone.
  if (page != GetCurrentPage()) SetCurrentPage(page, wasShowing);
}

void TabNavigationLayer::SetCurrentPage(TabNavigationPage page, bool immediately) {
  if (TabNavigationLayer* tabs = instance.Get()) tabs->SwitchTab(page, immediately);
}

TabNavigationPage TabNavigationLayer::GetCurrentPage() {
  const TabNavigationLayer* tabs = instance.Get();
  return tabs ? tabs->currentPage : TabNavigationPage::None;
}

bool TabNavigationLayer::IsShowing() {
  const TabNavigationLayer* tabs = instance.Get();
  return tabs && tabs->isShowing;
}

void TabNavigationLayer::Show(bool immediately, bool force) {
  TabNavigationLayer* tabs = instance.Get();
  if (tabs && (!tabs->isShowing || force)) tabs->DoShow(immediately);
}

void TabNavigationLayer::Hide(bool immediately, bool force) {
  TabNavigationLayer* tabs = instance.Get();
  if (tabs && (tabs->isShowing || force)) tabs->DoHide(immediately);
}

void TabNavigationLayer::ResetOrder(int order) {
  if (TabNavigationLayer* tabs = instance.Get()) tabs->SetSortingLayer(order);
}

// ---- TabNavigationLayer: instance operations -----------------------------------------------------

void TabNavigationLayer::Init() {
  // The order matters: SwitchTab and FindTabNavigationPage take a button's index as the numeric
  // value of its TabNavigationPage.
  tabButtons = {hallButton, skinButton, shopButton, infoButton};
  for (const auto& button : tabButtons) {
    if (!button) continue;
    button->ListenTheme();
    button->AddTabButtonListener(this);
  }
  // Hide without force would return at once, because isShowing is still false, so the first hide
  // calls DoHide directly.
  DoHide(true);
  // The bar lies above the bottom dialog, so a hide clip still playing when the next screen comes
  // (a level entered from the hall) would draw over that screen: it ends before the screen's first
  // frame.
  engine::Ref<TabNavigationLayer> self = this;
  GetEventComp()->Listen<UIEvents::DialogWillPush>([self](const UIEvents::DialogWillPush&) {
    TabNavigationLayer* tabs = self.Get();
    if (tabs && !tabs->isShowing && tabs->gameObject()->activeSelf()) tabs->DoHide(true);
  });
}

void TabNavigationLayer::DoShow(bool immediately) {
  isShowing = true;
  // An earlier hide may still have its delayed switch-off waiting; left running, it would turn off
  // the bar just shown.
  StopAllCoroutines();
  gameObject()->SetActive(true);
  GameUtils::PlayAnimWithSuffix(gameObject(), "show", false, immediately);
}

// isShowing turns false before the clip ends, so OnSelect refuses presses on a bar that is fading
// out. Clearing currentPage makes the next reported page count as new, even if it is the one shown
// before. The buttons keep their selected state, so a return to that same page replays no tab
// clip.
void TabNavigationLayer::DoHide(bool immediately) {
  isShowing = false;
  currentPage = TabNavigationPage::None;
  StopAllCoroutines();
  // The bar may be off already, and it has to be active for the clip and the delay to run.
  gameObject()->SetActive(true);
  const float length = GameUtils::PlayAnimWithSuffix(gameObject(), "hide", false, immediately);
  engine::Ref<TabNavigationLayer> self = this;
  auto deactivate = [self] {
    if (self) self->gameObject()->SetActive(false);
  };
  // A delay of 0 is the next frame.
  MonoBehaviourExt::Delay(this, immediately ? 0.0 : length, deactivate);
}

ShiftDir TabNavigationLayer::SwitchTab(TabNavigationPage page, bool immediately) {
  currentPage = page;
  for (std::size_t i = 0; i < tabButtons.size(); ++i) {
    TabButton* button = tabButtons[i].Get();
    if (!button) continue;
    if (static_cast<int>(i) == static_cast<int>(page)) {
      button->BeSelected(immediately, false);
    } else {
      button->BeReleased(immediately, false);
    }
  }
  return ShiftDir::NoShift;
}

bool TabNavigationLayer::IsStackMoving() {
  const UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return false;
  for (const auto& ref : ui->dialogs()) {
    const GameDialogBase* d = ref.Get();
    if (d && (d->IsOpening || d->IsClosing || d->IsShifting())) return true;
  }
  return false;
}

void TabNavigationLayer::OnSelect(TabButton* tabButton) {
  // A press refused here is dropped, not kept for later.
  if (!isShowing || IsStackMoving()) return;
  const TabNavigationPage page = FindTabNavigationPage(tabButton);
  if (page != TabNavigationPage::None) {
    using Reason = BIEvents::LogTapTab::Reason;
    EventManager::GlobalSend(BIEvents::LogTapTab::Create(static_cast<Reason>(static_cast<int>(page))));
  }
  // The tab is switched before the event goes out, so currentPage is already right if routing
  // answers during the send.
  SwitchTab(page, false);
  SwitchPage(page, ShiftDir::NoShift);
}

TabNavigationPage TabNavigationLayer::FindTabNavigationPage(TabButton* tabButton) const {
  for (int i = static_cast<int>(tabButtons.size()) - 1; i >= 0; --i) {
    if (tabButtons[static_cast<std::size_t>(i)].Get() == tabButton) return static_cast<TabNavigationPage>(i);
  }
  return TabNavigationPage::None;
}

void TabNavigationLayer::SwitchPage(TabNavigationPage page, ShiftDir dir) {
  switch (page) {
    case TabNavigationPage::Hall:
      EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(dir, false));
      break;
    case TabNavigationPage::Skin: EventManager::GlobalSend(SceneEvents::SwitchToMainSkinDialog::Create(dir)); break;
    case TabNavigationPage::Shop: EventManager::GlobalSend(SceneEvents::SwitchToMainShopDialog::Create(dir)); break;
    case TabNavigationPage::Info: EventManager::GlobalSend(SceneEvents::SwitchToMainInfoDialog::Create(dir)); break;
    case TabNavigationPage::None: break;
  }
}

// A layer that is no longer the current instance must leave the hook alone, since it then serves
// the newer layer.
void TabNavigationLayer::OnDestroy() {
  if (instance.Get() != this) return;
  instance = {};
  RuntimeHooks::setTabPage = nullptr;
}
