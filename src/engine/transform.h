#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/redraw.h"

namespace engine {

class RectTransform;

// Position, z rotation and scale of an object relative to its parent. The hierarchy itself lives on
// GameObject; these are views of it. World values are computed on read from the parent chain.
// Subclasses (RectTransform) may compute the local position from their own layout data.
class Transform : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  Transform() = default;

  virtual Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vector3 p) {
    if (p != localPosition_) Redraw::Request();
    localPosition_ = p;
  }
  // Degrees about z, free beyond 360.
  float localRotationZ() const { return localRotationZ_; }
  void SetLocalRotationZ(float degrees) {
    if (degrees != localRotationZ_) Redraw::Request();
    localRotationZ_ = degrees;
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    if (s != localScale_) Redraw::Request();
    localScale_ = s;
  }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  float rotationZ() const;
  void SetRotationZ(float worldDegrees);
  Vector3 lossyScale() const;

  Affine LocalToParent() const;
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().Point(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().Point(world); }
  Vector3 TransformVector(Vector3 local) const { return LocalToWorld().Vector(local); }
  Vector3 InverseTransformVector(Vector3 world) const { return WorldToLocal().Vector(world); }

  // Hierarchy.
  Transform* parent() const;
  // Moves this object under `parent` (nullptr: the scene root), at the end of its children. With
  // worldPositionStays the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by a "a/b/c" path of names, or nullptr.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  // The canvas transform this is, without a dynamic_cast: it is read on every layout and hit test.
  virtual RectTransform* asRectTransform() { return nullptr; }

 protected:
  // Called after the parent changed (layout-driven transforms recompute from the new parent).
  virtual void OnParentChanged() {}

 private:
  friend class GameObject;
  Vector3 localPosition_;
  float localRotationZ_ = 0.0f;
  Vector3 localScale_ = Vector3::One();
};

}  // namespace engine
