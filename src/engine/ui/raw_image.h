#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace engine {

class RenderTexture;

// Shows a render texture (a background snapshot, a skin preview) over its rectangle, tinted by its
// colour. `uvRect` picks the part of the texture shown, in texture units (0..1, origin bottom-left),
// so a picture can be cropped or slid within its frame. Draws nothing while the texture has no
// pixels (headless runs, or before its camera has rendered).
class RawImage : public Graphic {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<RenderTexture> texture);
  Rect uvRect() const { return uvRect_; }
  void SetUVRect(Rect r);

  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnPopulateMesh(std::vector<UIVertex>& out) const override;

 private:
  std::shared_ptr<RenderTexture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
