#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/redraw.h"
#include "engine/tween/tween.h"

namespace engine {

class Canvas;
class CanvasRenderer;
class RectTransform;

// One vertex of a UI mesh. Meshes are quads of four vertices: top-left, top-right, bottom-right,
// bottom-left, in the graphic's local space.
struct UIVertex {
  Vector3 position;
  Color color = Color::White();
  Vector2 uv;
};

// A mesh of any shape: three indices into `vertices` per triangle, in the graphic's local space.
struct UITriangles {
  std::vector<UIVertex> vertices;
  std::vector<int> indices;
};

// Implemented by components that change the mesh of the graphic on their object (gradients, bends)
// each time it is built.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(std::vector<UIVertex>& vertices) = 0;
};

// Base of everything a canvas draws and hits: a colour, a raycast-target switch and a mesh built
// from the rectangle. The object gets a CanvasRenderer when the graphic wakes.
class Graphic : public Component {
 public:
  Graphic() = default;
  // A running tint stays with the original.
  Graphic(const Graphic& other)
      : Component(other),
        color_(other.color_),
        raycastTarget_(other.raycastTarget_),
        fillsWindow_(other.fillsWindow_) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  static constexpr std::uint32_t kKind = ComponentKind::Graphic;
  std::uint32_t kinds() const override { return kKind; }

  Color color() const { return color_; }
  virtual void SetColor(Color c);
  float alpha() const { return color_.a; }
  void SetAlpha(float a);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }
  // A graphic that fills the window goes on past the fitted canvas where it reaches the canvas's
  // edge, out to the window's edge: a shade or backdrop over a whole screen covers the world beside
  // the canvas too, and the screen does not read as a strip in a wider window. Its touches are the
  // canvas's as ever.
  bool fillsWindow() const { return fillsWindow_; }
  void SetFillsWindow(bool value);

  RectTransform* rectTransform() const;
  // The nearest canvas on the object or above it.
  Canvas* canvas() const;
  CanvasRenderer* canvasRenderer() const;

  // The colour it draws with: its colour, its renderer's colour and the canvas groups' alpha.
  Color drawColor() const;
  // Whether a touch at the screen point lands on it: inside its rectangle and let through by every
  // filter from its object up to the nearest sorting canvas.
  virtual bool Raycast(Vector2 screenPoint) const;
  bool IsActiveForRaycast() const;

  // Tints the renderer toward `target` over `duration` seconds of unscaled time (0: at once).
  void CrossFadeColor(Color target, float duration, bool useAlpha = true);

  // The mesh, built on read: OnPopulateMesh, then every mesh modifier on the object in order.
  std::vector<UIVertex> BuildMesh() const;
  // Graphics that are not made of quads (a layer with a hole) fill `out` and return true; the
  // renderer then draws these triangles, untextured in their vertex colours, instead of the quad
  // mesh, and mesh modifiers do not apply.
  virtual bool PopulateTriangles(UITriangles& out) const { return false; }
  // Layout sizes of the graphic (text and images know theirs).
  virtual float preferredWidth() const { return 0.0f; }
  virtual float preferredHeight() const { return 0.0f; }
  virtual float minWidth() const { return 0.0f; }
  virtual float minHeight() const { return 0.0f; }

  void SetLayoutDirty();
  // What it draws changed in a way no setter of the engine saw (a mesh modifier's own setting).
  void SetVerticesDirty() { Redraw::Request(); }

  void Awake() override;
  void OnEnable() override { Redraw::ListChanged(); }
  void OnDisable() override { Redraw::ListChanged(); }

 protected:
  // A quad covering the rectangle, by default.
  virtual void OnPopulateMesh(std::vector<UIVertex>& out) const;
  static void AddQuad(std::vector<UIVertex>& out, Vector2 min, Vector2 max, Color color, Vector2 uvMin = {0, 0},
                      Vector2 uvMax = {1, 1});

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
  bool fillsWindow_ = false;
  Tween fade_;  // a running tint
};

}  // namespace engine
