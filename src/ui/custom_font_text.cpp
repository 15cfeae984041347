#include "ui/custom_font_text.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

void CustomFontText::SetText(std::string value) {
  if (value.empty()) {
    if (text().empty()) return;
    engine::Text::SetText("");
  } else {
    if (value == text()) return;
    engine::Text::SetText(std::move(value));
  }
  RefreshScale();
}

void CustomFontText::RefreshScale() {
  engine::RectTransform* rt = rectTransform();
  if (!rt) return;
  engine::Vector3 scale = engine::Vector3::One();
  if (_autoScaleFit && horizontalOverflow() == engine::HorizontalWrapMode::Overflow) {
    // A preferred size of 0 divides to infinity: it fits. The size delta is the box only for
    // unstretched anchors; stretched, it is the difference to the parent (0 or negative).
    const engine::Rect box = rt->rect();
    const float rw = box.width / preferredWidth();
    const float rh = box.height / preferredHeight();
    if (rw < 1.0f || rh < 1.0f) {
      const float s = std::min(rw, rh);
      scale = engine::Vector3(s, s, s);
    }
  }
  rt->SetLocalScale(scale);
}

void CustomFontText::Start() { RefreshScale(); }
