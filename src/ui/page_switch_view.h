#pragma once

#include <vector>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/page_switch_item.h"
#include "ui/page_view.h"

// A horizontal pager over a fixed row of pages: a swipe or the arrow buttons turn one page at a time
// (a 0.3 s slide), one dot per page marks the current one, and an optional text reads "2/5". The
// current page plays its clip. Everything is set in the template; the pager lays itself out when it
// first runs.
//
// The slide is a tween of `content`; its completion holds a weak handle to the pager, and the pager
// kills it when destroyed.
class PageSwitchView : public ComponentBase,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IDragHandler {
 public:
  // ---- template fields ----------------------------------------------------------------------
  engine::Ref<engine::RectTransform> maskTrans;
  engine::Ref<engine::RectTransform> content;
  engine::Vector2 pageSize;
  // Added to the mask on each side.
  engine::Vector2 pagePending;
  engine::Vector2 pageSpace;
  std::vector<engine::Ref<PageView>> pages;
  // Builds one dot; the dots are made under `itemTempParent` (where the dot template sits).
  engine::Template itemTemp;
  engine::Ref<engine::Transform> itemTempParent;
  engine::Ref<engine::Button> leftBtn;
  engine::Ref<engine::Button> rightBtn;
  engine::Ref<engine::Text> pageText;

  static inline float ITEM_DELTA_X = 40.0f;

  // ---- state ----------------------------------------------------------------------------------
  std::vector<engine::Ref<PageSwitchItem>> items;
  bool isTweening = false;
  engine::Tween tween;
  int curIndex = 0;
  int pointerId = 0;
  engine::Vector2 startPos;
  bool isTouchValid = false;
  float dragLimit = 100.0f;

  // ---- paging ---------------------------------------------------------------------------------
  // Jumps to the page (clamped), no slide.
  void ShowPage(int index);
  // Slide one page on; ignored while a slide runs.
  void ShowNext();
  void ShowPrev();
  int pageCount() const { return static_cast<int>(pages.size()); }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;

  void Start() override;
  void OnDestroy() override;

 private:
  void MoveToCurrentPos();
  void UpdatePages();
  void UpdatePageSwitchItems();
  void UpdatePageText();
  float PageX(int index) const;
  bool LocalPoint(const engine::PointerEventData& eventData, engine::Vector2* out) const;
};
