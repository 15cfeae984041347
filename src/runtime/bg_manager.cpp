/*
 * Loads background copies, swaps the shown one with or without an animation, and renders previews
 * to a texture. Changes, plain loads and previews all go through LoadCopy, which builds the copy
 * on a layer the display camera skips and reports through a shared LoadResult. ChangeTask then
 * snapshots the new and the old copy, runs the effect and ends in Complete, which updates the
 * record and clears isChanging. The tasks span several frames, so scene objects and transition
 * parts are held by weak references and tested again after waits. Awake must have built the roots
 * before a load or preview starts.
 */
#include "runtime/bg_manager.h"

#include <cmath>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/layer_mask.h"
#include "engine/render/render_texture.h"
#include "engine/resources.h"
#include "engine/ui/canvas_scaler.h"
#include "framework/asset.h"
#include "framework/asset_bundle.h"
#include "framework/asset_loader.h"
#include "runtime/background_templates.h"
#include "runtime/remote_asset_manager.h"

namespace {

constexpr const char* kTag = "BGManager";

int NamedLayer(const char* name, int fallback) {
  int layer = engine::LayerMask::NameToLayer(name);
  // A layer that already has this name wins over the fallback number. Otherwise the fallback is
  // named here, so later lookups find the same layer.
  if (layer >= 0) return layer;
  engine::LayerMask::SetLayerName(fallback, name);
  return fallback;
}

// Raised by Hold and lowered by Release, over all holders together.
int liveBundleHandles = 0;

// Keeps a downloaded background's bundle loaded while its copy lives and gives the handle back
// when the copy goes, whichever way it goes.
class BundleHolder final : public engine::Component {
 public:
  // Call once per holder, with a real asset: a second call would overwrite the first handle
  // without unloading it, and a null one would raise the count with nothing to lower it.
  void Hold(std::shared_ptr<Nivra::Asset> asset) {
    asset_ = std::move(asset);
    loader_ = Nivra::Asset::Loader::Instance();
    ++liveBundleHandles;
  }
  void OnDestroy() override { Release(); }
  ~BundleHolder() override { Release(); }

 private:
  void Release() {
    // Runs from both OnDestroy and the destructor; the reset below makes the second run do
    // nothing, so the handle is counted down and unloaded once.
    if (!asset_) return;
    --liveBundleHandles;
    // The loader is held weakly because it may be gone before the last copy.
    if (Nivra::Asset::Loader* loader = loader_.Get()) loader->Unload(asset_, true);
    asset_.reset();
  }
  std::shared_ptr<Nivra::Asset> asset_;
  engine::Ref<Nivra::Asset::Loader> loader_;
};

engine::GameObject* InstantiateFallback(engine::Transform* parent) {
  return engine::Resources::Instantiate(std::string(BGManager::BACKGROUND_PATH) + BGManager::DEFAULT_BG, parent);
}

}  // namespace

int BGManager::InvisibleLayer() { return NamedLayer(INVISIBLE_LAYER, 8); }
int BGManager::SnapshotLayer() { return NamedLayer(SNAPSHOT_LAYER, 9); }
int BGManager::PreviewLayer() { return NamedLayer(PREVIEW_LAYER, 10); }
int BGManager::LiveBundleHandles() { return liveBundleHandles; }

void BGManager::Awake() {
  engine::GameObject* self = gameObject();
  // With the fallback layers 8, 9 and 10 this is 256 + 512 + 1024 = 1792, the bits taken out of
  // the display camera's mask.
  const std::uint32_t hidden = engine::LayerMask::Bit(InvisibleLayer()) | engine::LayerMask::Bit(SnapshotLayer()) |
                               engine::LayerMask::Bit(PreviewLayer());

  engine::GameObject* cameraGo = engine::GameObject::Create("BgCamera", self->transform());
  bgCamera = cameraGo->AddComponent<engine::Camera>();
  bgCamera->SetOrthographicSize(ORTHOGRAPHIC_SIZE);
  bgCamera->SetCullingMask(engine::LayerMask::kEverything & ~hidden);
  bgCamera->SetDepth(-100.0f);
  bgCamera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  // Takes the main role only when no other camera has it.
  if (!engine::Camera::main()) bgCamera->SetMain(true);

  mainBgRoot = engine::GameObject::Create("MainBg", self->transform());
  normalBgRoot = engine::GameObject::Create("NormalBg", mainBgRoot->transform());
  bgRoot = engine::GameObject::Create("Bg", normalBgRoot->transform());
  previewBgRoot = engine::GameObject::Create("PreviewBg", self->transform());
  previewBgRoot->SetActive(false);

  engine::GameObject* previewGo = engine::GameObject::Create("PreviewCamera", self->transform());
  previewCamera = previewGo->AddComponent<engine::Camera>();
  previewCamera->SetOrthographicSize(ORTHOGRAPHIC_SIZE);
  previewCamera->SetCullingMask(engine::LayerMask::Bit(PreviewLayer()));
  // Stays off until PreviewTask has given it a target texture.
  previewCamera->SetEnabled(false);
  previewGo->SetActive(false);
}

void BGManager::SetTransitionParts(IBgSnapshotCamera* snapshot, IBgTransitionEffect* effect) {
  // The interfaces are no components themselves, so the cast finds the component behind them,
  // which a weak reference can follow; Snapshotter and Effect cast back. A null part, or one that
  // is no component, ends up null and makes changes immediate.
  snapshotCamera = dynamic_cast<engine::Component*>(snapshot);
  transitionEffect = dynamic_cast<engine::Component*>(effect);
  transitionEffectGo = transitionEffect ? transitionEffect->gameObject() : nullptr;
}

IBgSnapshotCamera* BGManager::Snapshotter() const { return dynamic_cast<IBgSnapshotCamera*>(snapshotCamera.Get()); }
IBgTransitionEffect* BGManager::Effect() const { return dynamic_cast<IBgTransitionEffect*>(transitionEffect.Get()); }

const BGInfo& BGManager::CurrentBgInfo() {
  // The default is stored on first use, so asking for the record also creates it.
  if (!currentBgInfo) {
    BGInfo info;
    info.color = info.themeColor = engine::Color(1, 0, 1, 1);
    info.squareColorIndex = 1;
    currentBgInfo = info;
  }
  return *currentBgInfo;
}

void BGManager::SetDebugThemeId(int themeId) {
  // Called for its side effect: it fills the record, so the access below has a value to work on.
  CurrentBgInfo();
  currentBgInfo->themeId = themeId;
}

// ---- loading a copy -------------------------------------------------------------------------

engine::Task BGManager::LoadCopy(BGInfo info, engine::Ref<engine::GameObject> root, int hideLayer,
                                 std::shared_ptr<LoadResult> out) {
  // Tries the built-in template or the downloaded bundle, then the default background. Callers
  // read the outcome from `out`; if the root goes away during the load, `out` keeps a null copy.
  engine::GameObject* copy = nullptr;
  bool tried = false;
  if (!info.ota) {
    auto request = engine::Resources::LoadAsync(BACKGROUND_PATH + info.resourceName);
    co_await engine::WaitFor(request);
    // The root may have been destroyed while the request ran.
    if (!root) co_return;
    if (request->result) copy = engine::Resources::Instantiate(*request->result, root->transform());
    tried = request->result != nullptr;
  } else if (RemoteAssetManager* remote = RemoteAssetManager::Instance();
             remote && remote->IsBundleDownloaded(info.bundle)) {
    struct Answer {
      bool done = false;
      bool abandoned = false;
      std::shared_ptr<Nivra::Asset> asset;
      bool IsDone() const { return done; }
    };
    // Marks the answer abandoned when this task is stopped before it came (a preview hidden
    // mid-load), so the bundle that arrives later goes straight back instead of staying loaded.
    struct AbandonGuard {
      std::shared_ptr<Answer> answer;
      ~AbandonGuard() {
        if (!answer->done) answer->abandoned = true;
      }
    };
    // Shared by this task and the loader's callback, because either may outlive the other.
    auto answer = std::make_shared<Answer>();
    AbandonGuard guard{answer};
    remote->LoadAsset(info.bundle, [answer](bool ok, std::shared_ptr<Nivra::Asset> asset) {
      if (answer->abandoned) {
        if (Nivra::Asset::Loader* loader = Nivra::Asset::Loader::Instance(); ok && asset && loader) {
          loader->Unload(asset, true);
        }
        return;
      }
      // A failed load still counts as done, with a null asset, so the wait ends and the fallback
      // is used.
      answer->asset = ok ? std::move(asset) : nullptr;
      answer->done = true;
    });
    co_await engine::WaitFor(answer);
    if (answer->asset) {
      auto picture = answer->asset->Load<Nivra::TextAsset>(info.resourceName);
      if (root && picture)
        copy = BackgroundTemplates::BuildFromPng(info.resourceName, picture->bytes(), root->transform());
      if (copy) {
        // From here the copy owns the bundle handle. Without a copy nobody would give it back, so
        // the other branch unloads it at once.
        copy->AddComponent<BundleHolder>()->Hold(answer->asset);
      } else if (Nivra::Asset::Loader* loader = Nivra::Asset::Loader::Instance()) {
        engine::Log::Warning(kTag, "bundle " + info.bundle + " has no background " + info.resourceName);
        loader->Unload(answer->asset, true);
      }
    }
    // Tested only after the bundle has found an owner or been unloaded; returning earlier would
    // leave the handle loaded.
    if (!root) co_return;
    tried = copy != nullptr;
  }
  // A failed copy leaves nothing under the root (the builders clean up after themselves), so the
  // fallback only adds: the copy shown now stays for the transition's first snapshot.
  if (!copy && root) {
    if (tried || info.ota) engine::Log::Info(kTag, "fallback background for " + info.resourceName);
    copy = InstantiateFallback(root->transform());
  }
  if (copy) {
    // Done before the frame passes, so the display camera does not draw the copy while it waits
    // for its turn.
    MoveToLayer(copy, hideLayer, out->layers);
    co_await engine::NextFrame();
  }
  out->copy = copy;
  out->done = true;
}

void BGManager::MoveToLayer(engine::GameObject* root, int layer, SavedLayers& saved) {
  // An inactive object is skipped with its whole subtree and keeps its layers.
  if (!root || !root->activeInHierarchy()) return;
  // The old layer is noted with a weak reference, so restoring passes over objects destroyed in
  // the meantime.
  saved[root->instanceId()] = {engine::Ref<engine::GameObject>(root), root->layer()};
  root->SetLayer(layer);
  for (const auto& child : root->children()) MoveToLayer(child.get(), layer, saved);
}

void BGManager::RestoreLayers() {
  for (auto& [id, saved] : oldLayers) {
    if (engine::GameObject* go = saved.first.Get()) go->SetLayer(saved.second);
  }
  oldLayers.clear();
}

// ---- changing ---------------------------------------------------------------------------------

void BGManager::ChangeToBackgroud(const BGInfo& to, BGChangeAnimType type, OnChanged onCompleted) {
  if (isChanging) {
    // The running change wins; the caller still hears which background is shown.
    engine::Log::Info(kTag, "change to " + to.resourceName + " dropped: a change is running");
    if (onCompleted) onCompleted(CurrentBgInfo());
    return;
  }
  // Set before the task starts: with equal ids the task can finish in its first step, and setting
  // the flag afterwards would leave it on and block later changes.
  isChanging = true;
  StartCoroutine(ChangeTask(to, type, std::move(onCompleted)));
}

engine::Task BGManager::ChangeTask(BGInfo to, BGChangeAnimType type, OnChanged onCompleted) {
  BGInfo from;
  if (currentBgInfo) {
    from = *currentBgInfo;
  } else {
    from.color = engine::Color(0, 0, 0, 1);
  }
  // Same skin: no copy is loaded, but the record is replaced, so a differing theme id is still
  // announced by Complete.
  if (from.id == to.id) {
    Complete(to, onCompleted);
    co_return;
  }
  auto loaded = std::make_shared<LoadResult>();
  co_await LoadCopy(to, bgRoot, InvisibleLayer(), loaded);
  oldLayers = std::move(loaded->layers);
  // The copy gets its own layers back for the snapshot. No frame passes between here and the point
  // where it is deactivated or becomes the shown one, so it does not flash up early.
  RestoreLayers();
  engine::Ref<engine::GameObject> oldGo = currentBgGo;
  engine::Ref<engine::GameObject> newGo = loaded->copy;
  // Not even the fallback could be built. Completing still clears isChanging and answers the
  // caller.
  if (!newGo) {
    Complete(to, onCompleted);
    co_return;
  }
  currentBgGo = newGo;
  IBgSnapshotCamera* snapshot = Snapshotter();
  IBgTransitionEffect* effect = Effect();
  // Nothing to animate from, or nothing to animate with: the change happens at once.
  if (type == BGChangeAnimType::Immediately || !oldGo || !snapshot || !effect || !transitionEffectGo) {
    if (engine::GameObject* old = oldGo.Get()) engine::Destroy(old);
    newGo->SetActive(true);
    Complete(to, onCompleted);
    co_return;
  }

  const engine::Vector2 size = snapshot->GetSnapshotSize();
  const int width = static_cast<int>(std::lround(size.x));
  const int height = static_cast<int>(std::lround(size.y));
  auto rt2 = engine::RenderTexture::GetTemporary(width, height, 24, engine::RenderTextureFormat::ARGB32);
  // The new copy is pictured first and then hidden, while the old one stays on screen through the
  // frames that follow.
  snapshot->Snapshot(rt2, newGo.Get());
  newGo->SetActive(false);
  co_await engine::NextFrame();

  // Fetched anew after each wait, since the effect may have been destroyed meanwhile. The texture
  // is released in either case.
  if ((effect = Effect())) effect->SetRT2(rt2);
  engine::RenderTexture::ReleaseTemporary(rt2);
  co_await engine::NextFrame();

  auto rt1 = engine::RenderTexture::GetTemporary(width, height, 24, engine::RenderTextureFormat::ARGB32);
  if ((snapshot = Snapshotter()) && oldGo) snapshot->Snapshot(rt1, oldGo.Get());
  co_await engine::NextFrame();

  // On the heap because the effect's callback may come after this task is gone.
  auto done = std::make_shared<bool>(false);
  effect = Effect();
  if (effect && transitionEffectGo) {
    effect->SetRT1(rt1);
    engine::RenderTexture::ReleaseTemporary(rt1);
    transitionEffectGo->SetActive(true);
    auto finished = [done] { *done = true; };
    if (type == BGChangeAnimType::Shift) {
      effect->Shift(width, from.color, to.color, finished);
    } else {
      effect->Fade(finished);
    }
  } else {
    engine::RenderTexture::ReleaseTemporary(rt1);
    *done = true;
  }
  co_await engine::NextFrame();

  // Destroyed a frame after the effect was started, so the old copy still stands behind it at
  // first.
  if (engine::GameObject* old = oldGo.Get()) engine::Destroy(old);
  engine::Ref<engine::Component> effectRef = transitionEffect;
  // Also ends when the effect is destroyed. Its callback might then never come, and isChanging
  // would stay on for good.
  co_await engine::WaitUntil([done, effectRef] { return *done || !effectRef.Get(); });

  // The new copy comes on in the same step in which the effect goes off, so no frame shows
  // neither.
  if (engine::GameObject* shown = currentBgGo.Get()) shown->SetActive(true);
  if (engine::GameObject* go = transitionEffectGo.Get()) go->SetActive(false);
  if ((effect = Effect())) effect->ReleaseSnapshots();
  // The two screen-sized snapshot textures wait in the pool for the next change otherwise, and
  // skins change seldom.
  engine::RenderTexture::ClearPool();
  Complete(to, onCompleted);
}

void BGManager::Complete(const BGInfo& to, const OnChanged& onCompleted) {
  // Read before the record is overwritten. With no record yet it is the default theme 0, so a
  // first change to theme 0 sends nothing and one to theme 3 sends the event.
  const int notedTheme = CurrentBgInfo().themeId;
  currentBgInfo = to;
  // Cleared before the event and the callback, so either may start the next change.
  isChanging = false;
  if (to.themeId != notedTheme) EventManager::GlobalSend<UIEvents::ThemeChanged>();
  if (onCompleted) onCompleted(to);
}

// ---- loading without showing --------------------------------------------------------------------

void BGManager::LoadBGAsyn(const BGInfo& info, OnLoaded onCompleted) {
  StartCoroutine(LoadTask(info, std::move(onCompleted)));
}

engine::Task BGManager::LoadTask(BGInfo info, OnLoaded onCompleted) {
  auto loaded = std::make_shared<LoadResult>();
  co_await LoadCopy(info, bgRoot, InvisibleLayer(), loaded);
  // The saved layers are dropped with the result, so the copy stays on the invisible layer. It is
  // not recorded as the shown background either: the receiver has to place or destroy it. A failed
  // load passes null.
  if (onCompleted) onCompleted(loaded->copy.Get());
}

void BGManager::PreloadBG(const BGInfo& info) {
  // Follows the choice LoadCopy will make: the built-in template, the bundle if it is downloaded,
  // or else the default background that would stand in for it.
  RemoteAssetManager* remote = info.ota ? RemoteAssetManager::Instance() : nullptr;
  if (!info.ota) {
    (void)engine::Resources::LoadAsync(BACKGROUND_PATH + info.resourceName);
  } else if (!remote || !remote->IsBundleDownloaded(info.bundle)) {
    (void)engine::Resources::LoadAsync(std::string(BACKGROUND_PATH) + DEFAULT_BG);
  } else {
    // Warms the bundle cache only: the handle goes straight back.
    remote->LoadAsset(info.bundle, [](bool ok, std::shared_ptr<Nivra::Asset> asset) {
      if (ok && asset) Nivra::Asset::Loader::Instance()->Unload(asset, true);
    });
  }
}

// ---- preview ----------------------------------------------------------------------------------

void BGManager::ShowPreviewBg(const BGInfo& bgInfo, OnPreview onPreview) {
  // Stops a load still under way, so its callback does not arrive after the newer one. Stopping it
  // also triggers the guard in LoadCopy that returns a late bundle.
  previewCoroutine.Cancel();
  // Counts down so that the remaining indexes stay valid even if a destroyed child leaves the list
  // at once.
  for (int i = previewBgRoot->childCount() - 1; i >= 0; --i) engine::Destroy(previewBgRoot->GetChild(i));
  previewBgRoot->SetActive(true);
  previewCoroutine = StartCoroutine(PreviewTask(bgInfo, std::move(onPreview)));
}

engine::Task BGManager::PreviewTask(BGInfo info, OnPreview onPreview) {
  for (int i = previewBgRoot->childCount() - 1; i >= 0; --i) engine::Destroy(previewBgRoot->GetChild(i));
  auto loaded = std::make_shared<LoadResult>();
  co_await LoadCopy(info, previewBgRoot, PreviewLayer(), loaded);
  engine::GameObject* copy = loaded->copy.Get();
  if (!copy || !previewCamera) {
    if (onPreview) onPreview(nullptr);
    co_return;
  }
  // The preview keeps its own layer (its saved layers are dropped with its load result).
  previewCoroutine = {};
  if (!previewRT) {
    // 2 x 9.6 x 100 gives 1920 pixels. With a fitted area of 1080 x 1920 the width becomes 1080;
    // an area without height gives a square instead of a division by zero.
    const int height = static_cast<int>(std::lround(2.0f * previewCamera->orthographicSize() * 100.0f));
    // The preview is the world's view, which has the fitted canvas's shape in a window of any shape.
    const engine::Rect view = engine::CanvasScaler::FittedScreenArea();
    const int width = view.height > 0 ? static_cast<int>(std::lround(height * view.width / view.height)) : height;
    previewRT = std::make_shared<engine::RenderTexture>(width, height, 24, engine::RenderTextureFormat::ARGB32);
  }
  // The target is set before the camera is switched on, or it would have no texture to draw into.
  previewCamera->SetTargetTexture(previewRT);
  previewCamera->gameObject()->SetActive(true);
  previewCamera->SetEnabled(true);
  if (onPreview) onPreview(previewRT);
}

void BGManager::HidePreviewBG() {
  // A preview still loading is dropped and its callback is not called. The render texture is kept
  // for the next preview.
  previewCoroutine.Cancel();
  for (int i = previewBgRoot->childCount() - 1; i >= 0; --i) engine::Destroy(previewBgRoot->GetChild(i));
  previewBgRoot->SetActive(false);
  if (previewCamera) {
    previewCamera->gameObject()->SetActive(false);
    previewCamera->SetEnabled(false);
  }
}

// ---- normal background --------------------------------------------------------------------------

void BGManager::ShowNormalBackground() { normalBgRoot->SetActive(true); }
// Hides the shown copy with its root. A copy loaded meanwhile is not active in the hierarchy, so
// MoveToLayer leaves its layers alone.
void BGManager::HideNormalBackground() { normalBgRoot->SetActive(false); }
// Reads the root's own flag, not that of its parents; false before Awake has made the root.
bool BGManager::IsShowNormalBackground() const { return normalBgRoot && normalBgRoot->activeSelf(); }
