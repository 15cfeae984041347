/*
 * Turns the scroll position into the place of two decorations. Awake hides both and subscribes an
 * update for each one that is enabled and present; from then on every scroll change places it by
 * the pull past its edge, or hides it once the pull is over. The showing flags limit activation
 * and hiding to the moments when an edge is crossed.
 */
#include "ui/ornamental_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"

void OrnamentalScrollView::Awake() {
  engine::ScrollRect::Awake();
  if (engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>(true)) {
    // Read once at waking, so a later change of the canvas height is not followed.
    if (engine::RectTransform* rt = canvas->rectTransform()) SCREEN_HEIGHT = rt->rect().height;
  }
  OrnamentalScrollViewData* d = GetComponent<OrnamentalScrollViewData>();
  data = d;
  if (!d) return;
  if (engine::RectTransform* top = d->topOrnamentTrans.Get()) top->gameObject()->SetActive(false);
  if (engine::RectTransform* bottom = d->bottomOrnamentTrans.Get()) bottom->gameObject()->SetActive(false);
  // The flags and references are checked here only; enabling an ornament later adds no listener.
  if (d->topOrnamentEnabled && d->topOrnamentTrans.Get()) {
    onValueChanged().AddListener(this, [this](engine::Vector2 pos) { UpdateTopOrnament(pos); });
  }
  if (d->bottomOrnamentEnabled && d->bottomOrnamentTrans.Get()) {
    onValueChanged().AddListener(this, [this](engine::Vector2 pos) { UpdateBottomOrnament(pos); });
  }
}

float OrnamentalScrollView::NormalisedHeight(float height) const {
  engine::RectTransform* c = content();
  if (!c) return 0.0f;
  // The scroll range is the content height beyond the screen: content 2000, screen 1000 and
  // ornament 100 give 0.1. Equal heights divide by zero and shorter content gives a negative
  // value; both end as 0.
  const float r = height / (c->rect().height - SCREEN_HEIGHT);
  return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

void OrnamentalScrollView::UpdateTopOrnament(engine::Vector2 pos) {
  OrnamentalScrollViewData* d = data.Get();
  engine::RectTransform* ornament = d ? d->topOrnamentTrans.Get() : nullptr;
  if (!ornament) return;
  const float h = ornament->rect().height;
  if (pos.y > 1.0f) {
    if (!isTopOrnamentShowing) {
      ornament->gameObject()->SetActive(true);
      isTopOrnamentShowing = true;
    }
    const float r = NormalisedHeight(h);
    // Without a scale (content no taller than the screen) it waits just above the edge.
    float inset = -h;
    if (r > 0.0f) {
      const float y = std::min(1.0f + r, pos.y);
      // With h 100 and r 0.1, a pull to 1.05 gives an inset of -50, half in view. From 1.1 on, y
      // is capped and the inset stays 0.
      inset = -h * (1.0f - (y - 1.0f) / r);
    }
    ornament->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, inset, h);
  } else if (isTopOrnamentShowing) {
    ornament->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, 0.0f, h);
    ornament->gameObject()->SetActive(false);
    isTopOrnamentShowing = false;
  }
}

void OrnamentalScrollView::UpdateBottomOrnament(engine::Vector2 pos) {
  OrnamentalScrollViewData* d = data.Get();
  engine::RectTransform* ornament = d ? d->bottomOrnamentTrans.Get() : nullptr;
  if (!ornament) return;
  const float h = ornament->rect().height;
  if (pos.y < 0.0f) {
    if (!isBottomOrnamentShowing) {
      ornament->gameObject()->SetActive(true);
      isBottomOrnamentShowing = true;
    }
    const float r = NormalisedHeight(h);
    float inset = -h;
    if (r > 0.0f) {
      const float y = std::max(-r, pos.y);
      // The mirror of the top: with h 100 and r 0.1, -0.05 gives -50, and -0.1 or lower gives 0.
      inset = (-y / r - 1.0f) * h;
    }
    ornament->SetInsetAndSizeFromParentEdge(engine::RectEdge::Bottom, inset, h);
  } else if (isBottomOrnamentShowing) {
    ornament->SetInsetAndSizeFromParentEdge(engine::RectEdge::Bottom, -h, h);
    ornament->gameObject()->SetActive(false);
    isBottomOrnamentShowing = false;
  }
}
