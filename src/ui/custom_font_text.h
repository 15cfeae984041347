#pragma once

#include <string>

#include "engine/ui/text.h"

// A single-line label that shrinks itself (uniform scale, never above 1) to fit its box when its
// lines may run past the box, each time its text changes and when it first runs. The box is the
// rectangle as laid out, so a label stretched by its anchors fits its real width.
class CustomFontText : public engine::Text {
 public:
  bool _autoScaleFit = true;

  // An empty value clears the text; a different one replaces it; the same one does nothing. Both
  // changes refit the scale.
  void SetText(std::string value) override;
  void RefreshScale();

  void Start() override;
};
