#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "runtime/bg_info.h"

namespace engine {
class Camera;
class GameObject;
class RenderTexture;
class Texture2D;
}  // namespace engine
namespace Nivra {
class Asset;
}

enum class BGChangeAnimType { Immediately = 0, Fade = 1, Shift = 2 };

// What the background manager needs of the snapshot camera and of the transition effect. Both live
// in the UI shell above this layer, which hands them over with BGManager::SetTransitionParts.
class IBgSnapshotCamera {
 public:
  virtual ~IBgSnapshotCamera() = default;
  // Pixels, in floating point (callers round them).
  virtual engine::Vector2 GetSnapshotSize() const = 0;
  // Renders the subtree alone into target.
  virtual void Snapshot(const std::shared_ptr<engine::RenderTexture>& target, engine::GameObject* objRoot) = 0;
  virtual std::shared_ptr<engine::Texture2D> GenThumb(int width, int height, engine::GameObject* objRoot) = 0;
};

class IBgTransitionEffect {
 public:
  virtual ~IBgTransitionEffect() = default;
  // Copy the render texture's pixels; the texture may be released right after.
  virtual void SetRT1(const std::shared_ptr<engine::RenderTexture>& rt1) = 0;
  virtual void SetRT2(const std::shared_ptr<engine::RenderTexture>& rt2) = 0;
  // Each calls back exactly once, also when it has nothing to draw.
  virtual void Fade(std::function<void()> onCompleted) = 0;
  virtual void Shift(int rt1Width, engine::Color from, engine::Color to, std::function<void()> onCompleted) = 0;
  // Frees both snapshot pictures (after the transition).
  virtual void ReleaseSnapshots() = 0;
};

// Shows the full-screen background behind every dialog and changes it at once, by a fade or by a
// shift; keeps the record of the background shown (its theme drives the themed sprites) and renders
// previews for the skin display dialog.
//
// The manager builds its own roots and cameras on its object when it wakes: the display camera
// "BgCamera" (draws everything but the layers "Invisible", "Snapshot" and "Preview"), "MainBg" >
// "NormalBg" > "Bg" (the shown copy), "PreviewBg" and the preview camera.
//
// Callbacks: a change always calls its onCompleted exactly once with the background now shown (a
// dropped change calls at once with the current one). The change runs on the manager's own task.
class BGManager final : public Singleton<BGManager> {
 public:
  using OnChanged = std::function<void(const BGInfo& shown)>;
  using OnLoaded = std::function<void(engine::GameObject* copy)>;
  using OnPreview = std::function<void(std::shared_ptr<engine::RenderTexture> texture)>;

  static constexpr const char* BACKGROUND_PATH = "Prefabs/Background/";
  static constexpr const char* DEFAULT_BG = "Map_BG_YELLOWFLOWER_1";
  static constexpr const char* INVISIBLE_LAYER = "Invisible";
  static constexpr const char* SNAPSHOT_LAYER = "Snapshot";
  static constexpr const char* PREVIEW_LAYER = "Preview";
  // The layers the manager names when nobody did: 8, 9, 10.
  static int InvisibleLayer();
  static int SnapshotLayer();
  static int PreviewLayer();
  static std::string GetDefaultBgResource() { return DEFAULT_BG; }
  // The display camera's size: 1920 reference pixels at 100 pixels per unit.
  static constexpr float ORTHOGRAPHIC_SIZE = 9.6f;

  // The record of the background shown; a magenta default (id 0, theme 0) before any.
  const BGInfo& CurrentBgInfo();
  bool IsChanging() const { return isChanging; }
  engine::GameObject* CurrentBgGo() const { return currentBgGo.Get(); }

  void ChangeToBackgroud(const BGInfo& to, BGChangeAnimType type, OnChanged onCompleted = {});
  void PreloadBG(const BGInfo& info);
  void LoadBGAsyn(const BGInfo& info, OnLoaded onCompleted);
  void ShowPreviewBg(const BGInfo& bgInfo, OnPreview onPreview);
  void HidePreviewBG();
  void ShowNormalBackground();
  void HideNormalBackground();
  bool IsShowNormalBackground() const;
  // Development tool (the debug panel): gives the shown background's record another theme; the
  // caller announces the change.
  void SetDebugThemeId(int themeId);

  // Both held by weak handle: a part that is gone makes a change complete without animation.
  void SetTransitionParts(IBgSnapshotCamera* snapshot, IBgTransitionEffect* effect);

  // ---- scene parts (made on wake) ----
  engine::Ref<engine::Camera> bgCamera;
  engine::Ref<engine::Camera> previewCamera;
  engine::Ref<engine::GameObject> mainBgRoot;
  engine::Ref<engine::GameObject> normalBgRoot;
  engine::Ref<engine::GameObject> bgRoot;
  engine::Ref<engine::GameObject> previewBgRoot;
  engine::Ref<engine::GameObject> transitionEffectGo;

  // The bundle handles of downloaded backgrounds now alive (tests and diagnostics).
  static int LiveBundleHandles();

 protected:
  void Awake() override;

 private:
  using SavedLayers = std::map<std::uint64_t, std::pair<engine::Ref<engine::GameObject>, int>>;
  // Each load keeps the layers it moved in its own result, so a change and a preview that load in
  // the same frames cannot give each other's copies back.
  struct LoadResult {
    engine::Ref<engine::GameObject> copy;
    SavedLayers layers;
    bool done = false;
    bool IsDone() const { return done; }
  };

  engine::Task ChangeTask(BGInfo to, BGChangeAnimType type, OnChanged onCompleted);
  engine::Task LoadCopy(BGInfo info, engine::Ref<engine::GameObject> root, int hideLayer,
                        std::shared_ptr<LoadResult> out);
  engine::Task PreviewTask(BGInfo info, OnPreview onPreview);
  engine::Task LoadTask(BGInfo info, OnLoaded onCompleted);
  void Complete(const BGInfo& to, const OnChanged& onCompleted);
  static void MoveToLayer(engine::GameObject* root, int layer, SavedLayers& saved);
  void RestoreLayers();
  IBgSnapshotCamera* Snapshotter() const;
  IBgTransitionEffect* Effect() const;

  std::optional<BGInfo> currentBgInfo;
  engine::Ref<engine::GameObject> currentBgGo;
  std::shared_ptr<engine::RenderTexture> previewRT;
  bool isChanging = false;
  // The layers the running change moved out of sight.
  SavedLayers oldLayers;
  engine::TaskHandle previewCoroutine;
  engine::Ref<engine::Component> snapshotCamera;
  engine::Ref<engine::Component> transitionEffect;
};
