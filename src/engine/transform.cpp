/*
 * Derives world values by walking the parent chain on each read, and turns world writes into local
 * ones against the parent. Nothing is cached here, so a change to an ancestor shows at the next
 * read. Parent links and sibling order are held by the game objects, so SetParent and
 * SetSiblingIndex edit those and report the change to Redraw.
 */
#include "engine/transform.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

Affine Transform::LocalToParent() const { return Affine::Trs(localPosition(), localRotationZ_, localScale_); }

Affine Transform::LocalToWorld() const {
  Affine m = LocalToParent();
  // Each parent multiplies from the left, so a point passes through the nearest transform first
  // and the root last.
  for (Transform* p = parent(); p; p = p->parent()) m = p->LocalToParent() * m;
  return m;
}

Vector3 Transform::position() const {
  Affine m = LocalToWorld();
  return {m.tx, m.ty, m.tz};
}

void Transform::SetPosition(Vector3 world) {
  Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

float Transform::rotationZ() const {
  float r = localRotationZ_;
  for (Transform* p = parent(); p; p = p->parent()) r += p->localRotationZ_;
  return r;
}

void Transform::SetRotationZ(float worldDegrees) {
  Transform* p = parent();
  SetLocalRotationZ(worldDegrees - (p ? p->rotationZ() : 0.0f));
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // A per-axis product that ignores rotation, so it is inexact under a rotated, unevenly scaled
  // parent.
  for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Transform* Transform::parent() const {
  GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
  return p ? p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent()) return;
  // Refusing a descendant keeps the chain free of loops; the parent walks end only at a null
  // parent.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    Log::Error("Transform", "cannot parent \"" + gameObject()->name() + "\" under its own descendant");
    return;
  }
  Redraw::ListChanged();
  // World values come from the parent chain, so they must be read before the move.
  Vector3 worldPos = position();
  float worldRot = rotationZ();
  Vector3 worldScale = lossyScale();
  gameObject()->SetParentObject(newParent ? newParent->gameObject() : nullptr);
  if (worldPositionStays) {
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
    // A zero parent scale cannot be divided out, so the world value is stored as is; otherwise
    // world 6 under 2 becomes local 3.
    auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
    localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    SetRotationZ(worldRot);
    OnParentChanged();
    // Position comes after the hook, so a subclass that recomputes from its new parent does not
    // override it.
    SetPosition(worldPos);
  } else {
    OnParentChanged();
  }
}

int Transform::childCount() const { return gameObject()->childCount(); }

Transform* Transform::GetChild(int index) const {
  GameObject* child = gameObject()->GetChild(index);
  return child ? child->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
  auto& list = gameObject()->SiblingList();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == gameObject()) return static_cast<int>(i);
  }
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = gameObject()->SiblingList();
  int from = GetSiblingIndex();
  // Being found also proves the list is not empty, which the clamp needs for a valid upper bound.
  if (from < 0) return;
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  Redraw::ListChanged();
  auto moved = std::move(list[from]);
  list.erase(list.begin() + from);
  // The index counts after the removal: moving A to 2 in A B C D inserts into B C D and gives B C
  // A D.
  list.insert(list.begin() + to, std::move(moved));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(gameObject()->SiblingList().size()) - 1); }

Transform* Transform::Find(std::string_view path) const {
  GameObject* found = gameObject()->FindChild(path);
  return found ? found->transform() : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent()) {
    if (t == ancestor) return true;
  }
  return false;
}

}  // namespace engine
