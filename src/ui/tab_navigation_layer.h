#pragma once

#include <functional>
#include <vector>

#include "core/float_layer_base.h"
#include "core/shift_dir.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "runtime/tab_navigation_page.h"

class GameEventComponent;
class TabButton;

class ITabButtonListener {
 public:
  virtual ~ITabButtonListener() = default;
  virtual void OnSelect(TabButton* tabButton) = 0;
};

// A tab of the tab bar. It selects on touch-down (not on release) and shows its selected or released look
// with the clip of the current theme ("anim_TabButton_down_<theme>" / "anim_TabButton_up_<theme>"), replayed
// when the theme changes.
//
// Lifetime: the listener is the layer that owns the button, so it outlives it.
class TabButton : public engine::Button {
 public:
  void ListenTheme();
  GameEventComponent* GetEventComp();
  void AddTabButtonListener(ITabButtonListener* value) { listener = value; }
  void BeSelected(bool immediately, bool force);
  void BeReleased(bool immediately, bool force);
  bool IsSelected() const { return isSelected; }
  // Adds a component of type T to the button's object.
  template <class T>
  T* Create() {
    return gameObject()->AddComponent<T>();
  }

  void OnPointerDown(engine::PointerEventData& eventData) override;

 private:
  void PlayLook(bool immediately);

  bool isSelected = false;
  ITabButtonListener* listener = nullptr;
  engine::Ref<GameEventComponent> _eventComp;
};

// The tab bar at the bottom of the tab pages (hall, skins, shop, info), between the bottom dialog and
// every dialog pushed over it. A press selects its tab at once, reports the tap and asks scene routing for
// the page without a slide; routing tells the bar the current page (None hides it).
//
// No tab takes a press while a dialog of the stack is opening, closing or sliding: the bar lies above
// the touch blocker, and a second switch would clear a page in the middle of its opening.
class TabNavigationLayer : public FloatLayerBase, public ITabButtonListener {
 public:
  static constexpr const char* PATH = "Dialogs/TabNavigationLayer";
  static constexpr int SORTING_ORDER = 140;

  // The theme of the background now shown (the background manager's record; 0 before any).
  static int CurrentThemeId();

  // ---- static operations: nothing (None, false) while the layer is not loaded ----
  // Loads the layer and becomes scene routing's tab-page hook.
  static void Load();
  static TabNavigationLayer* Instance() { return instance.Get(); }
  static void CheckSetCurrentPage(TabNavigationPage page);
  static void SetCurrentPage(TabNavigationPage page, bool immediately);
  static TabNavigationPage GetCurrentPage();
  static bool IsShowing();
  static void Show(bool immediately, bool force);
  static void Hide(bool immediately, bool force);
  static void ResetOrder(int order);

  // ---- template wiring ----
  engine::Ref<TabButton> hallButton, skinButton, shopButton, infoButton;

  void Init();
  void DoShow(bool immediately);
  void DoHide(bool immediately);
  ShiftDir SwitchTab(TabNavigationPage page, bool immediately);
  void OnSelect(TabButton* tabButton) override;
  TabNavigationPage FindTabNavigationPage(TabButton* tabButton) const;
  static void SwitchPage(TabNavigationPage page, ShiftDir dir);
  // A dialog of the stack is opening, closing or sliding.
  static bool IsStackMoving();

 protected:
  void OnDestroy() override;

 private:
  static inline engine::Ref<TabNavigationLayer> instance;
  TabNavigationPage currentPage = TabNavigationPage::None;
  std::vector<engine::Ref<TabButton>> tabButtons;
  bool isShowing = false;
};
