/*
 * Renders a chosen subtree into a texture through a camera that is otherwise off, and fits
 * orthographic sizes to the screen's shape. A snapshot runs in a fixed order: Isolate saves the
 * layers in oldLayers and moves the objects, RenderOnce draws, and Restore puts the layers back.
 * Snapshot leaves the result in the caller's texture, while GenThumb copies it out of a temporary
 * one. CameraScaler adjusts its camera on waking.
 */
#include "ui/snapshot_camera.h"

#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/canvas_scaler.h"

engine::Camera* SnapshotCamera::Camera() const { return GetComponent<engine::Camera>(); }

void SnapshotCamera::Start() {
  if (engine::Camera* cam = Camera()) cam->SetEnabled(false);
  gameObject()->SetActive(false);
}

// The orthographic size is half the visible height and a unit counts as 100 pixels: size 6.4 gives
// 2 x 6.4 x 100 = 1280 high, and a 9:16 view makes that 720 wide. A view without height gives a
// square.
engine::Vector2 SnapshotCamera::GetSnapshotSize() const {
  engine::Camera* cam = Camera();
  const float height = 2.0f * (cam ? cam->orthographicSize() : BGManager::ORTHOGRAPHIC_SIZE) * 100.0f;
  const engine::Rect view = engine::CanvasScaler::FittedScreenArea();
  const float width = view.height > 0 ? height * view.width / view.height : height;
  return {width, height};
}

// An inactive object ends the descent, so nothing below it is moved either. The old layer is saved
// before the change, for Restore.
void SnapshotCamera::Isolate(engine::GameObject* root) {
  if (!root || !root->activeInHierarchy()) return;
  oldLayers[root->instanceId()] = {engine::Ref<engine::GameObject>(root), root->layer()};
  root->SetLayer(BGManager::SnapshotLayer());
  for (const auto& child : root->children()) Isolate(child.get());
}

void SnapshotCamera::Restore() {
  for (auto& [id, saved] : oldLayers) {
    if (engine::GameObject* go = saved.first.Get()) go->SetLayer(saved.second);
  }
  oldLayers.clear();
}

void SnapshotCamera::RenderOnce(const std::shared_ptr<engine::RenderTexture>& target) {
  engine::Camera* cam = Camera();
  if (!cam || !target) return;
  cam->SetTargetTexture(target);
  gameObject()->SetActive(true);
  cam->SetEnabled(true);
  cam->Render();
  cam->SetEnabled(false);
  cam->SetTargetTexture(nullptr);
  gameObject()->SetActive(false);
}

void SnapshotCamera::Snapshot(const std::shared_ptr<engine::RenderTexture>& target, engine::GameObject* objRoot) {
  oldLayers.clear();
  Isolate(objRoot);
  RenderOnce(target);
  Restore();
}

std::shared_ptr<engine::Texture2D> SnapshotCamera::GenThumb(int width, int height, engine::GameObject* objRoot) {
  auto picture = std::make_shared<engine::Texture2D>(width, height);
  auto rt = engine::RenderTexture::GetTemporary(width, height, 24, engine::RenderTextureFormat::ARGB32);
  oldLayers.clear();
  Isolate(objRoot);
  RenderOnce(rt);
  // ReadPixels takes its pixels from the active render texture, so rt is made active for the copy,
  // and the former one is put back before rt is released.
  auto previous = engine::RenderTexture::active();
  engine::RenderTexture::SetActive(rt);
  picture->ReadPixels(engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  engine::RenderTexture::SetActive(previous);
  engine::RenderTexture::ReleaseTemporary(rt);
  Restore();
  return picture;
}

void PreviewCamera::Start() {
  if (auto* cam = GetComponent<engine::Camera>()) cam->SetEnabled(false);
  gameObject()->SetActive(false);
}

namespace {

// The visible half width is size x aspect. With halfWidth 3.6 an aspect of 0.75 gives size 4.8,
// and 4.8 x 0.75 is 3.6 again.
float SizeForAspect(float aspect, float editorSize, float halfWidth) {
  return aspect > 0.5625f ? halfWidth / aspect : editorSize;
}

}  // namespace

float CameraScaler::OrthographicSizeFor(int screenWidth, int screenHeight, float editorSize, float halfWidth) {
  return SizeForAspect(static_cast<float>(screenWidth) / static_cast<float>(std::max(1, screenHeight)), editorSize,
                       halfWidth);
}

float CameraScaler::OrthographicSizeForTheView(float editorSize, float halfWidth) {
  const engine::Rect view = engine::CanvasScaler::FittedScreenArea();
  return view.height > 0 ? SizeForAspect(view.width / view.height, editorSize, halfWidth) : editorSize;
}

void CameraScaler::Awake() {
  if (auto* cam = GetComponent<engine::Camera>()) {
    cam->SetOrthographicSize(OrthographicSizeForTheView(cam->orthographicSize(), halfWidth));
  }
}
