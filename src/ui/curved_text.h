#pragma once

#include <vector>

#include "engine/ui/text.h"

// A label bent along a circular arc: each glyph keeps its shape, its baseline centre sits on a circle
// of `curvedRadius` around the text's origin and it turns to follow the circle. Glyphs are spaced by
// their chord angles and each line is centred on the arc's middle; all lines share one arc, later
// lines are only squeezed toward the middle.
class CurvedText : public engine::Text {
 public:
  // On the lower part of the circle (ends bend up); off: the upper part (ends bend down).
  bool curvedUp = true;
  float curvedRadius = 100.0f;
  // Spreads the glyphs along the arc (2: twice as far apart).
  float curvedFontSpaceScale = 1.0f;

 protected:
  void OnPopulateMesh(std::vector<engine::UIVertex>& out) const override;
};
