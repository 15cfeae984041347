#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/scroll_rect.h"
#include "ui/ornamental_scroll_view_data.h"

// A scroll view that slides a decoration in above its content while the player pulls the content
// down past its top, and another below while pulling past its bottom; each reaches its edge when the
// pull equals its height. The decorations come from an OrnamentalScrollViewData on the same object
// (none: a plain scroll view).
class OrnamentalScrollView : public engine::ScrollRect {
 public:
  engine::Ref<OrnamentalScrollViewData> data;
  bool isTopOrnamentShowing = false;
  bool isBottomOrnamentShowing = false;
  // The height of the enclosing canvas.
  float SCREEN_HEIGHT = 0.0f;

  void Awake() override;

  // `pos` is the normalised scroll position: y above 1 is a pull past the top, below 0 past the bottom.
  void UpdateTopOrnament(engine::Vector2 pos);
  void UpdateBottomOrnament(engine::Vector2 pos);

 private:
  // The ornament's height in normalised scroll units; 0 when the content gives no such scale.
  float NormalisedHeight(float height) const;
};
