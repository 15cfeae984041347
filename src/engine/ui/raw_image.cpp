/*
 * Draws a render texture as one tinted quad and reports the shown part's pixel size to layout;
 * without a texture it draws nothing and prefers zero size.
 */
#include "engine/ui/raw_image.h"

#include "engine/render/redraw.h"
#include "engine/render/render_texture.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void RawImage::SetTexture(std::shared_ptr<RenderTexture> texture) {
  if (texture == texture_) return;
  Redraw::Request();
  texture_ = std::move(texture);
  if (gameObject()) SetLayoutDirty();
}

void RawImage::SetUVRect(Rect r) { Redraw::Assign(uvRect_, r); }

float RawImage::preferredWidth() const {
  // Only the shown part counts: a 512-pixel-wide texture with a uvRect width of 0.5 asks for 256
  // units.
  return texture_ ? static_cast<float>(texture_->width()) * uvRect_.width : 0.0f;
}
float RawImage::preferredHeight() const {
  return texture_ ? static_cast<float>(texture_->height()) * uvRect_.height : 0.0f;
}

void RawImage::OnPopulateMesh(std::vector<UIVertex>& out) const {
  RectTransform* rt = rectTransform();
  if (!rt || !texture_) return;
  Rect r = rt->rect();
  AddQuad(out, r.min(), r.max(), color(), uvRect_.min(), uvRect_.max());
}

}  // namespace engine
