#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {
class CanvasRenderer;
class Sprite;
}  // namespace engine

// The drawing of a baked mesh copy: an image whose mesh is the one handed over, in its own space.
class CopiedMeshImage final : public engine::Image {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }
  void SetMesh(std::vector<engine::UIVertex> mesh);

 protected:
  void OnPopulateMesh(std::vector<engine::UIVertex>& out) const override { out = mesh_; }

 private:
  std::vector<engine::UIVertex> mesh_;
};

// Draws another graphic's current mesh again under this object, once per frame after all updates:
// the engine has no skinned 3D models, so the source is a UI graphic (an image with its mesh
// modifiers), drawn with its sprite. The copy lives on a child "Render3D" made when this first runs,
// turned as the source is and scaled by the source's world x-scale over this object's parent's.
//
// Lifetime: the source is held weakly; while it is gone the copy keeps its last mesh.
class CopyMeshToUI final : public engine::Component {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }

  // The graphic whose mesh is copied.
  engine::Ref<engine::Image> SkinnedMeshRenderer;

  engine::GameObject* render3D() const { return render3D_.Get(); }

  void Start() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<engine::Sprite> _mat;
  engine::Ref<engine::CanvasRenderer> _canvasRenderer;
  std::vector<engine::UIVertex> _mesh;
  static bool SameMesh(const std::vector<engine::UIVertex>& a, const std::vector<engine::UIVertex>& b);

  bool copied_ = false;
  engine::Ref<engine::GameObject> render3D_;
  engine::Ref<CopiedMeshImage> copy_;
};
