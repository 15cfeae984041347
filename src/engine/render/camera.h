#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/layer_mask.h"
#include "engine/render/redraw.h"

namespace engine {

class RenderTexture;

// An orthographic camera that draws the world renderers (sprite renderers, particle systems and
// graphics outside canvases) of the layers in its culling mask, centred on its position, with
// `orthographicSize` world units from the centre to the top edge.
//
// A camera with a target texture renders into it once per frame while enabled, and at once on
// Render(). A camera without one draws to the window before the screen's canvases, by depth.
class Camera : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  enum class ClearFlags { SolidColor, Nothing };

  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { Redraw::Assign(orthographicSize_, size > 1e-4f ? size : 1e-4f); }
  std::uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(std::uint32_t mask) { Redraw::Assign(cullingMask_, mask); }
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { Redraw::Assign(backgroundColor_, c); }
  ClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(ClearFlags f) { Redraw::Assign(clearFlags_, f); }
  float depth() const { return depth_; }
  void SetDepth(float d) { Redraw::Assign(depth_, d); }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { Redraw::Assign(target_, std::move(target)); }
  // The camera Camera::main() answers (a desktop stand-in for the "MainCamera" tag).
  bool isMain() const { return isMain_; }
  void SetMain(bool v) { isMain_ = v; }

  // Renders once into the target texture now; without a target it does nothing (the window draws
  // display cameras every frame).
  void Render();

  // Pixel size of what it draws into: the target's, else the screen's.
  int pixelWidth() const;
  int pixelHeight() const;
  // World units per pixel of its output.
  float unitsPerPixel() const;
  // Screen points are pixels of its output with the origin at the bottom-left.
  Vector2 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector2 screen) const;

  // The first enabled main camera, or nullptr.
  static Camera* main();
  // Enabled cameras of active objects, by depth (ties: the one enabled first).
  static std::vector<Camera*> allCameras();
  // The frame's render stage: every camera with a target texture draws into it.
  static void RenderTargets();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float orthographicSize_ = 5.0f;
  std::uint32_t cullingMask_ = LayerMask::kEverything;
  Color backgroundColor_ = Color(0, 0, 0, 0);
  ClearFlags clearFlags_ = ClearFlags::SolidColor;
  float depth_ = 0.0f;
  std::shared_ptr<RenderTexture> target_;
  bool isMain_ = false;
};

}  // namespace engine
