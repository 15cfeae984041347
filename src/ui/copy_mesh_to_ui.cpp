/*
 * Mirrors a source image's mesh and sprite onto a child image. Start creates the child and fixes
 * its rotation and scale once; LateUpdate then rebuilds the source's mesh, compares it with the
 * last one copied and passes on a change. CopiedMeshImage stores what it is given and returns it
 * when its own mesh is populated.
 */
#include "ui/copy_mesh_to_ui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/rect_transform.h"

void CopiedMeshImage::SetMesh(std::vector<engine::UIVertex> mesh) {
  mesh_ = std::move(mesh);
  SetVerticesDirty();
}

void CopyMeshToUI::Start() {
  engine::Image* source = SkinnedMeshRenderer.Get();
  if (source) _mat = source->sprite();
  engine::GameObject* child = engine::GameObject::CreateWith<engine::RectTransform>("Render3D", transform());
  child->transform()->SetAsFirstSibling();
  child->transform()->SetLocalPosition({0, 0, 0});
  copy_ = child->AddComponent<CopiedMeshImage>();
  copy_->SetRaycastTarget(false);
  _canvasRenderer = copy_->canvasRenderer();
  render3D_ = child;
  if (source) {
    child->transform()->SetRotationZ(source->transform()->rotationZ());
    const engine::Transform* parent = transform()->parent();
    const float parentScale = parent ? parent->lossyScale().x : 1.0f;
    // A source at world scale 2 under a parent scale of 4 gives 0.5. A parent scale of 0 cannot be
    // divided by and falls back to 1.
    const float scale = parentScale != 0.0f ? source->transform()->lossyScale().x / parentScale : 1.0f;
    child->transform()->SetLocalScale({scale, scale, scale});
  }
}

void CopyMeshToUI::LateUpdate() {
  CopiedMeshImage* copy = copy_.Get();
  engine::Image* source = SkinnedMeshRenderer.Get();
  if (!copy || !source) return;
  std::vector<engine::UIVertex> mesh = source->BuildMesh();
  std::shared_ptr<engine::Sprite> sprite = source->sprite();
  // A pose that did not change is not handed over again: an idle screen must not redraw.
  if (copied_ && sprite == _mat && SameMesh(mesh, _mesh)) return;
  // Start already seeded `_mat`, so without this flag an empty first mesh would count as unchanged
  // and the copy would not get its sprite.
  copied_ = true;
  _mesh = std::move(mesh);
  _mat = std::move(sprite);
  copy->SetSprite(_mat);
  copy->SetMesh(_mesh);
}

bool CopyMeshToUI::SameMesh(const std::vector<engine::UIVertex>& a, const std::vector<engine::UIVertex>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const engine::UIVertex& x, const engine::UIVertex& y) {
    return x.position == y.position && x.color == y.color && x.uv == y.uv;
  });
}
