#include "core/ui_manager.h"

#include <algorithm>
#include <utility>

#include "core/float_layer_base.h"
#include "core/game_event_component.h"
#include "core/page_tracker.h"
#include "core/string_format.h"
#include "core/ui_events.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace {

constexpr int MASK_BELOW_DIALOG = 50;

engine::RectTransform* CreateStretched(std::string name, engine::Transform* parent) {
  auto* object = engine::GameObject::CreateWith<engine::RectTransform>(std::move(name), parent);
  auto* rt = object->transformAs<engine::RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  return rt;
}

}  // namespace

// ---- scene set-up ---------------------------------------------------------------------------------

void UIManager::Awake() { BuildScene(); }

void UIManager::BuildScene() {
  engine::GameObject* canvasObject = engine::Canvas::CreateCanvasObject("UICanvas", 0);
  canvasObject->transform()->SetParent(transform(), false);
  _rootCanvas = canvasObject->GetComponent<engine::Canvas>();
  engine::Transform* root = canvasObject->transform();

  engine::RectTransform* safe = CreateStretched("SafeArea", root);
  _safeArea = safe;
  _contentTrans = CreateStretched("Content", safe);
  _overlayTrans = CreateStretched("Overlay", safe);

  // Mask and blocker cover the whole screen, outside the safe-area rectangle.
  engine::GameObject* mask = engine::Canvas::CreateCanvasObject("BlackMask", 0, root);
  auto* maskImage = mask->AddComponent<engine::Image>();
  maskImage->SetColor({0, 0, 0, 0});
  maskImage->SetRaycastTarget(false);
  _blackMask = mask->GetComponent<engine::Canvas>();
  // The world beside the canvas is dimmed with it: one picture, one shade.
  _blackMask->SetFillsWindow(true);
  _blackMaskImage = maskImage;
  mask->SetActive(false);

  engine::GameObject* blocker = engine::Canvas::CreateCanvasObject("TouchBlocker", -1, root);
  auto* blockerImage = blocker->AddComponent<engine::Image>();
  blockerImage->SetColor({0, 0, 0, 0});
  auto* button = blocker->AddComponent<engine::Button>();
  button->onClick().AddListener(this, [this] { OnClickMask(); });
  _touchBlocker = blocker->GetComponent<engine::Canvas>();
}

void UIManager::Start() { ApplySafeArea(); }

void UIManager::ApplySafeArea() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  const engine::Rect safe = engine::Screen::safeArea();
  engine::Log::Info(StringFormatArgs("Screen: {0}, {1}", width, height));
  engine::Log::Info(
      StringFormatArgs("SafeArea: {0}, {1}, {2}, {3}", safe.xMin(), safe.xMax(), safe.yMin(), safe.yMax()));
  engine::RectTransform* rt = _safeArea.Get();
  if (!rt || width <= 0) return;
  const float scale = GetScreenSize().x / static_cast<float>(width);
  const float top = scale * (static_cast<float>(height) - safe.yMax());
  const float bottom = scale * safe.yMin();
  engine::Vector2 offMax = rt->offsetMax();
  engine::Vector2 offMin = rt->offsetMin();
  rt->SetOffsetMax({offMax.x, offMax.y - top});
  rt->SetOffsetMin({offMin.x, offMin.y + bottom});
  _cutoff += top + bottom;
}

void UIManager::Update() {
  if (IsHidden() || !engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  GameDialogBase* top = GetTop(0);
  if (top && !top->IsOpening && !top->IsClosing && top->IsTouchEnabled()) top->OnBackKey();
}

void UIManager::OnClickMask() {
  // The blocker still swallows taps while the dialogs are hidden, but an unseen dialog is not closed.
  if (IsHidden()) return;
  GameDialogBase* top = GetTop(0);
  if (top && top->CloseByMask()) top->OnBackKey();
}

// ---- geometry -------------------------------------------------------------------------------------

engine::Vector2 UIManager::GetScreenSize() const {
  engine::Canvas* canvas = rootCanvas();
  if (!canvas || !canvas->rectTransform()) return {};
  engine::Rect r = canvas->rectTransform()->rect();
  return {r.width, r.height};
}

engine::Vector2 UIManager::GetCanvasSize() const {
  engine::Vector2 size = GetScreenSize();
  return {size.x, size.y - _cutoff};
}

void UIManager::Show() {
  if (auto* t = contentTrans()) t->gameObject()->SetActive(true);
  if (engine::Image* image = blackMaskImage()) image->SetEnabled(true);
}

void UIManager::Hide() {
  // The mask lives outside the dialogs' parent: it goes with them, or it darkens an empty screen.
  if (auto* t = contentTrans()) t->gameObject()->SetActive(false);
  if (engine::Image* image = blackMaskImage()) image->SetEnabled(false);
}

bool UIManager::IsHidden() const {
  engine::Transform* t = contentTrans();
  return t && !t->gameObject()->activeSelf();
}

// ---- the stack ------------------------------------------------------------------------------------

GameDialogBase* UIManager::GetTop(int offset) const {
  const int index = DialogCount() - 1 - offset;
  if (offset < 0 || index < 0) return nullptr;
  return _dialogs[static_cast<std::size_t>(index)].Get();
}

GameDialogBase* UIManager::LoadDialog(const std::string& name, const DialogFactory& factory) {
  const engine::Template* tmpl = engine::Resources::Load("Dialogs/" + name);
  if (!tmpl) {
    engine::Log::Warning("Load " + name + " failed");
    return nullptr;
  }
  engine::GameObject* instance = engine::Resources::Instantiate(*tmpl, contentTrans());
  GameDialogBase* dialog = instance && factory ? factory(instance) : nullptr;
  if (!dialog) {
    if (instance) engine::DestroyImmediate(instance);
    engine::Log::Warning("Dialog load " + name + " failed");
    return nullptr;
  }
  dialog->SetDialogName(name);
  return dialog;
}

void UIManager::AppendDialog(GameDialogBase* dialog) {
  GameDialogBase* previous = GetTop(0);
  _dialogs.emplace_back(dialog);
  if (previous) previous->OnLoseTop();
  dialog->OnPush();
}

GameDialogBase* UIManager::PushDialog(const std::string& name, const DialogFactory& factory) {
  engine::Log::Info(StringFormatArgs("PushDialog: {0}", name));
  GameDialogBase* dialog = LoadDialog(name, factory);
  if (!dialog) return nullptr;
  // Only a dialog that exists is a page: a missing template leaves no record behind.
  PageTracker::PagePush(name);
  GetEventComp()->Send(UIEvents::DialogWillPush::Create(name));
  AppendDialog(dialog);
  SetTouchBlockerOrder(DialogCount() * ORDER_GAP + 1);
  dialog->IsOpening = true;
  _transitions.emplace_back(dialog);
  engine::Ref<UIManager> self(this);
  engine::Ref<GameDialogBase> ref(dialog);
  dialog->ShowWithAnimation([self, ref, name] {
    UIManager* manager = self.Get();
    GameDialogBase* d = ref.Get();
    if (!manager || !d) return;
    d->IsOpening = false;
    manager->EndTransition(d);
    manager->GetEventComp()->Send(UIEvents::DialogPushFinish::Create(name));
  });
  _blackMaskOpacity = dialog->BlackMaskOpacity();
  ResetOrder();
  return dialog;
}

GameDialogBase* UIManager::PushDialogSwitch(const std::string& name, const DialogFactory& factory, ShiftDir dir,
                                            bool clearOther, bool clearWithAnim) {
  if (dir != ShiftDir::None) {
    for (const auto& ref : std::vector<engine::Ref<GameDialogBase>>(_dialogs)) {
      if (GameDialogBase* d = ref.Get()) d->ShiftOut(dir);
    }
  }
  if (clearOther) ClearAllDialogs(dir != ShiftDir::None || clearWithAnim);
  GameDialogBase* dialog = PushDialog(name, factory);
  if (dir != ShiftDir::None && dialog) dialog->ShiftIn(dir);
  return dialog;
}

engine::Task UIManager::PushDialogAsyncTask(std::string name, DialogFactory factory,
                                            std::function<void(GameDialogBase*)> completion) {
  engine::Log::Info(StringFormatArgs("PushDialogAsync: {0}", name));
  auto load = engine::Resources::LoadAsync("Dialogs/" + name);
  // NOTE: a named predicate, not a lambda temporary inside co_await (g++ 12 frees its captures twice).
  std::function<bool()> loaded = [load] { return load->IsDone(); };
  co_await engine::WaitUntil(loaded);
  if (!load->result) {
    engine::Log::Warning("Load " + name + " failed");
    co_return;
  }
  engine::Ref<engine::GameObject> instance = engine::Resources::Instantiate(*load->result, contentTrans());
  if (!instance) {
    engine::Log::Warning("Dialog load " + name + " failed");
    co_return;
  }
  instance->SetActive(false);
  co_await engine::NextFrame();
  if (!instance) co_return;
  engine::Ref<GameDialogBase> dialog = factory ? factory(instance.Get()) : nullptr;
  if (!dialog) {
    engine::Destroy(instance.Get());
    engine::Log::Warning("Dialog load " + name + " failed");
    co_return;
  }
  dialog->SetDialogName(name);
  co_await engine::NextFrame();
  if (!dialog) co_return;
  GetEventComp()->Send(UIEvents::DialogWillPush::Create(name));
  AppendDialog(dialog.Get());
  SetTouchBlockerOrder(DialogCount() * ORDER_GAP + 1);
  _transitions.push_back(dialog);
  engine::Ref<UIManager> self(this);
  dialog->ShowWithAnimation([self, dialog, name] {
    UIManager* manager = self.Get();
    if (!manager || !dialog) return;
    manager->EndTransition(dialog.Get());
    manager->GetEventComp()->Send(UIEvents::DialogPushFinish::Create(name));
  });
  co_await engine::NextFrame();
  if (!dialog) co_return;
  _blackMaskOpacity = dialog->BlackMaskOpacity();
  ResetOrder();
  co_await engine::NextFrame();
  if (!dialog) co_return;
  if (completion) completion(dialog.Get());
}

void UIManager::PopDialog(GameDialogBase* dialog, std::function<void()> completion, ShiftDir dir) {
  if (!dialog || dialog->IsClosing) {
    if (completion) completion();
    return;
  }
  const std::string name = dialog->DialogName();
  PageTracker::PagePop(name);
  auto it = std::find_if(_dialogs.begin(), _dialogs.end(), [dialog](const auto& r) { return r.Get() == dialog; });
  if (it == _dialogs.end()) {
    if (completion) completion();
  } else {
    dialog->IsClosing = true;
    // Off the list before its hook runs: an OnPop that switches or clears screens changes the list.
    _dialogs.erase(it);
    dialog->OnPop();
    if (GameDialogBase* top = GetTop(0)) top->OnBecomeTop();
    GetEventComp()->Send(UIEvents::DialogWillPop::Create(name));
    SetTouchBlockerOrder(DialogCount() * ORDER_GAP + ORDER_GAP + 1);
    _blackMaskOpacity = ORIGIN_MASK_OPACITY;
    // An open still under way ends here (the close drops its pending completion), and so does its
    // hold on the blocker: the close holds it from now on.
    dialog->IsOpening = false;
    std::erase_if(_transitions, [dialog](const auto& r) { return r.Get() == dialog; });
    _transitions.emplace_back(dialog);
    engine::Ref<UIManager> self(this);
    engine::Ref<GameDialogBase> ref(dialog);
    float duration = dialog->HideWithAnimation([self, ref, name, completion] {
      UIManager* manager = self.Get();
      if (!manager) return;
      manager->ResetOrder();
      manager->EndTransition(ref.Get());
      manager->GetEventComp()->Send(UIEvents::DialogPopFinish::Create(name));
      if (completion) completion();
    });
    LowerMask(duration);
  }
  if (dir != ShiftDir::None) {
    for (const auto& ref : std::vector<engine::Ref<GameDialogBase>>(_dialogs)) {
      if (GameDialogBase* d = ref.Get()) d->ShiftIn(dir);
    }
  }
}

void UIManager::ClearDialogsTillLevel(int level, bool withAnim) {
  float fade = 0.0f;
  for (int i = DialogCount() - 1; i >= std::max(level, 0); --i) {
    engine::Ref<GameDialogBase> ref = _dialogs[static_cast<std::size_t>(i)];
    _dialogs.erase(_dialogs.begin() + i);
    GameDialogBase* dialog = ref.Get();
    if (!dialog || dialog->IsClosing) continue;
    // Its page ends with it, or the on-top time of whatever stays is booked to a screen gone.
    PageTracker::PagePop(dialog->DialogName());
    // A cleared dialog no longer holds the blocker up.
    std::erase_if(_transitions, [dialog](const auto& r) { return r.Get() == dialog; });
    if (withAnim) {
      // Still on screen for its close clip, above whatever stays: it takes no more touches.
      dialog->IsOpening = false;
      dialog->IsClosing = true;
      dialog->SetTouchEnabled(false);
      fade = std::max(fade, dialog->HideWithAnimation([ref] {
        if (GameDialogBase* d = ref.Get()) engine::Destroy(d->gameObject());
      }));
    } else {
      // Gone from the screen now (its pending open or close calls end with it); freed at the end
      // of the frame, since the caller may be one of its own buttons.
      dialog->gameObject()->SetActive(false);
      engine::Destroy(dialog->gameObject());
    }
  }
  if (GameDialogBase* top = GetTop(0)) top->OnBecomeTop();
  ResetOrder();
  // The next screen must not stay darkened: the mask goes when nothing above the bottom wants it.
  LowerMask(fade);
  if (!AnyTransition()) SetTouchBlockerOrder(DialogCount() * ORDER_GAP - 1);
}

void UIManager::ClearAllDialogs(bool withAnim) {
  ClearDialogsTillLevel(0, withAnim);
  PageTracker::PageClear();
}

void UIManager::EndTransition(GameDialogBase* dialog) {
  // One entry per open or close under way: only this one ends.
  auto it =
      std::find_if(_transitions.begin(), _transitions.end(), [dialog](const auto& r) { return r.Get() == dialog; });
  if (it != _transitions.end()) _transitions.erase(it);
  std::erase_if(_transitions, [](const auto& r) { return !r.Get(); });
  // A newer dialog still opening (or an older one still closing) keeps input blocked.
  if (!AnyTransition()) SetTouchBlockerOrder(DialogCount() * ORDER_GAP - 1);
}

bool UIManager::AnyTransition() const {
  return std::any_of(_transitions.begin(), _transitions.end(), [](const auto& r) { return r.Get() != nullptr; });
}

void UIManager::PruneDialogs() {
  std::erase_if(_dialogs, [](const auto& r) { return !r.Get(); });
}

// ---- orders, mask and blocker ---------------------------------------------------------------------

void UIManager::SetTouchBlockerOrder(int order) {
  if (engine::Canvas* blocker = touchBlocker()) blocker->SetSortingOrder(order);
}

void UIManager::ResetOrder() {
  PruneDialogs();
  const int layer = rootCanvas() ? rootCanvas()->sortingLayerID() : 0;
  for (int i = DialogCount() - 1; i >= 0; --i) {
    GameDialogBase* dialog = _dialogs[static_cast<std::size_t>(i)].Get();
    dialog->SetSortingLayer(layer);
    dialog->SetSortingOrder((i + 1) * ORDER_GAP);
  }
  RaiseMask();
}

int UIManager::MaskOrder() const {
  // By the stack's positions, as ResetOrder gives them: after a pop the orders are reset only once
  // the close clip ends, and a dialog below the top that went leaves the top's order a step too high.
  int position = static_cast<int>(std::count_if(_dialogs.begin(), _dialogs.end(), [](const auto& r) { return r.Get(); }));
  for (auto it = _dialogs.rbegin(); it != _dialogs.rend(); ++it) {
    const GameDialogBase* dialog = it->Get();
    if (!dialog) continue;
    if (!dialog->IsIgnoreBlackBG()) return position * ORDER_GAP - MASK_BELOW_DIALOG;
    --position;
  }
  return 0;
}

bool UIManager::IsUnderMask(const GameDialogBase* dialog) const {
  for (auto it = _dialogs.rbegin(); it != _dialogs.rend(); ++it) {
    const GameDialogBase* above = it->Get();
    if (above == dialog) return false;
    if (above && !above->IsIgnoreBlackBG()) return std::any_of(it + 1, _dialogs.rend(), [&](const auto& d) {
        return d.Get() == dialog;
      });
  }
  return false;
}

void UIManager::RaiseMask(std::optional<int> order) {
  engine::Canvas* mask = blackMask();
  engine::Image* image = blackMaskImage();
  if (!mask || !image) return;
  int target = 0;
  if (order) {
    target = *order;
  } else {
    target = MaskOrder();
  }
  if (target <= ORDER_BASE_NORMAL) return;
  mask->gameObject()->SetActive(true);
  mask->SetSortingOrder(target);
  if (!_blackMaskVisible) {
    // Finishing a fade-out deactivates the mask, so it is switched on again afterwards.
    if (_maskTween.IsActive()) _maskTween.Kill(true);
    mask->gameObject()->SetActive(true);
    image->SetColor({0, 0, 0, 0});
    _maskTween = engine::Tweens::Fade(image, _blackMaskOpacity, MASK_FADE_IN_DURATION);
  }
  _blackMaskVisible = true;
}

void UIManager::LowerMask(float duration) {
  engine::Canvas* mask = blackMask();
  engine::Image* image = blackMaskImage();
  if (!_blackMaskVisible || !mask || !image) return;
  if (const int order = MaskOrder(); order > ORDER_BASE_NORMAL) {
    mask->SetSortingOrder(order);
    return;
  }
  _blackMaskVisible = false;
  if (_maskTween.IsActive()) _maskTween.Kill(true);
  image->SetColor({0, 0, 0, _blackMaskOpacity});
  engine::Ref<engine::GameObject> maskObject = mask->gameObject();
  if (duration <= 0.0f) {
    image->SetColor({0, 0, 0, 0});
    mask->gameObject()->SetActive(false);
    _maskTween = engine::Tween();
    return;
  }
  _maskTween = engine::Tweens::Fade(image, 0.0f, duration);
  _maskTween.OnComplete([maskObject] {
    if (engine::GameObject* o = maskObject.Get()) o->SetActive(false);
  });
}

// ---- preloading and floating layers ---------------------------------------------------------------

engine::TaskHandle UIManager::PreloadDilaog(std::vector<std::string> names, std::function<void()> completion) {
  return StartCoroutine(PreloadTask(std::move(names), std::move(completion)));
}

engine::Task UIManager::PreloadTask(std::vector<std::string> names, std::function<void()> completion) {
  for (const std::string& name : names) {
    // Warms the cache only: the load is not waited for and nothing is kept.
    (void)engine::Resources::LoadAsync("Dialogs/" + name);
    co_await engine::NextFrame();
  }
  if (completion) completion();
}

engine::GameObject* UIManager::LoadFloatLayer(const std::string& path, int order) {
  const engine::Template* tmpl = engine::Resources::Load(path);
  if (!tmpl) {
    engine::Log::Warning("Load " + path + " failed");
    return nullptr;
  }
  engine::GameObject* layer = engine::Resources::Instantiate(*tmpl, overlayTrans());
  if (!layer) {
    engine::Log::Warning("Load " + path + " failed");
    return nullptr;
  }
  layer->SetActive(true);
  if (auto* floatLayer = layer->GetComponent<FloatLayerBase>()) floatLayer->SetSortingOrder(order);
  return layer;
}
