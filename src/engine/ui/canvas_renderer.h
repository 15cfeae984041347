#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/redraw.h"

namespace engine {

// The per-object UI renderer: a colour multiplied into its graphic's colour when drawn. Button
// transitions tint this colour, not the graphic's own, so both can be read apart.
class CanvasRenderer : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { Redraw::Assign(color_, c); }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a) { Redraw::Assign(color_.a, a); }
  // A renderer whose graphic is culled draws nothing and is not hit.
  bool cull() const { return cull_; }
  void SetCull(bool v) {
    if (v != cull_) Redraw::ListChanged();
    cull_ = v;
  }

 private:
  Color color_ = Color::White();
  bool cull_ = false;
};

}  // namespace engine
