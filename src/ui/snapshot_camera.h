#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/mono_behaviour_base.h"
#include "engine/object.h"
#include "runtime/bg_manager.h"

namespace engine {
class Camera;
}

// The camera that renders one background alone into a picture: the subtree is moved to the layer
// "Snapshot" for the one render and its layers are given back at once. Off except while it renders.
class SnapshotCamera final : public MonoBehaviourBase, public IBgSnapshotCamera {
 public:
  engine::Vector2 GetSnapshotSize() const override;
  void Snapshot(const std::shared_ptr<engine::RenderTexture>& target, engine::GameObject* objRoot) override;
  std::shared_ptr<engine::Texture2D> GenThumb(int width, int height, engine::GameObject* objRoot) override;

 protected:
  void Start() override;

 private:
  engine::Camera* Camera() const;
  void Isolate(engine::GameObject* root);
  void Restore();
  void RenderOnce(const std::shared_ptr<engine::RenderTexture>& target);

  std::map<std::uint64_t, std::pair<engine::Ref<engine::GameObject>, int>> oldLayers;
};

// The preview camera's component: off from its first frame until a preview switches it on.
class PreviewCamera final : public MonoBehaviourBase {
 protected:
  void Start() override;
};

// Keeps the visible width (2 x halfWidth units) on screens wider than 9:16; narrower ones keep the
// camera's own size. The background camera keeps the 10.8 units of a 1080-pixel background.
class CameraScaler final : public MonoBehaviourBase {
 public:
  static float OrthographicSizeFor(int screenWidth, int screenHeight, float editorSize, float halfWidth = 3.6f);
  // The same for the view the world is drawn in: the canvas fitted inside the window, whatever the
  // window's own shape.
  static float OrthographicSizeForTheView(float editorSize, float halfWidth = 3.6f);
  float halfWidth = 3.6f;

 protected:
  void Awake() override;
};
