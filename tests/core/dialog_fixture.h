/*
 * Gives dialog tests a stack they can script and one ordered record of what it did. RegisterDialog
 * installs a template with clip lengths the test picks, and Push opens a ScriptedDialog on it. The
 * dialog's hooks and the fixture's event listeners then append to the same journal, so a test can
 * check callbacks and events in one sequence. The fixture owns the journal and the dialogs only
 * point at it, so teardown resets the engine while the journal still exists.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_event_component.h"
#include "core/game_view_dialog_base.h"
#include "core/page_tracker.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/animation/animation.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/core_scene_test.h"

namespace qmtest {

// A dialog that writes what the stack does to it into a journal.
class ScriptedDialog : public GameViewDialogBase<DialogViewBase> {
 public:
  bool ignoreMask = false;
  bool closeByMask = false;
  float maskOpacity = 0.7f;
  int backKeys = 0;
  int destroyedCalls = 0;
  // Not owned. Null until DialogStackTest::Push sets it after PushDialog has returned, so a hook
  // that runs during the push itself leaves no entry.
  std::vector<std::string>* journal = nullptr;
  // Runs inside OnPop, after the pop sound (a dialog that switches screens as it closes).
  std::function<void()> onPop;

  bool IsIgnoreBlackBG() const override { return ignoreMask; }
  bool CloseByMask() const override { return closeByMask; }
  float BlackMaskOpacity() const override { return maskOpacity; }
  void OnBackKey() override { ++backKeys; }
  void OnPop() override {
    GameViewDialogBase<DialogViewBase>::OnPop();
    if (onPop) onPop();
  }
  void OnLoseTop() override { Note("lose-top"); }
  void OnBecomeTop() override { Note("become-top"); }
  void OnAppearFinished() override { Note("appear-finished"); }
  void OnDisappearFinished() override { Note("disappear-finished"); }
  void OnDialogDestroy() override {
    ++destroyedCalls;
    Note("destroyed");
  }

 private:
  // Puts the dialog's name first, as in "Shop:lose-top"; the fixture's event entries put it last,
  // as in "will-pop:Shop", which tells the two sources apart.
  void Note(const std::string& what) {
    if (journal) journal->push_back(DialogName() + ":" + what);
  }
};

// The dialog stack on a fake clock, with templates "Dialogs/<name>" whose clips have known lengths
// ("<name>_open", "<name>_close"; a length of 0 leaves the clip out) and a journal of the stack's
// events.
class DialogStackTest : public CoreSceneTest {
 protected:
  DialogStackTest() {
    listener_ = engine::GameObject::Create("EventsProbe");
    // The handlers capture this, so none of them may run once the fixture is gone.
    auto* events = GameEventComponent::Create(listener_.Get());
    events->Listen<UIEvents::DialogWillPush>([this](const auto& e) { journal.push_back("will-push:" + e.dialogName); });
    events->Listen<UIEvents::DialogPushFinish>(
        [this](const auto& e) { journal.push_back("push-finish:" + e.dialogName); });
    events->Listen<UIEvents::DialogWillPop>([this](const auto& e) { journal.push_back("will-pop:" + e.dialogName); });
    events->Listen<UIEvents::DialogPopFinish>(
        [this](const auto& e) { journal.push_back("pop-finish:" + e.dialogName); });
    PageTracker::ResetTracker();
  }
  ~DialogStackTest() override {
    // The dialogs write into the journal until they are gone.
    engine::Engine::Get().Reset();
    // Templates are registered through static calls, so they are removed by hand; a later test can
    // then use the same name with other clip lengths.
    for (const auto& name : registered_) engine::Resources::UnregisterTemplate(name);
  }

  // The factory copies its arguments because it can run after this call has returned. For example,
  // ("Shop", 0.5f, 0) gives "Dialogs/Shop" a clip "Shop_open" of length 0.5 and no "Shop_close".
  void RegisterDialog(const std::string& name, float openLength, float closeLength) {
    const std::string path = "Dialogs/" + name;
    registered_.push_back(path);
    engine::Resources::RegisterTemplate(path, [name, openLength, closeLength](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
      auto* rt = go->transformAs<engine::RectTransform>();
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetSizeDelta({0, 0});
      auto* player = go->AddComponent<engine::Animation>();
      if (openLength > 0) player->AddClip(std::make_shared<engine::AnimationClip>(name + "_open", openLength));
      if (closeLength > 0) player->AddClip(std::make_shared<engine::AnimationClip>(name + "_close", closeLength));
      go->AddComponent<DialogViewBase>();
      return go;
    });
  }

  ScriptedDialog* Push(const std::string& name) {
    auto* d = Manager()->PushDialog<ScriptedDialog>(name);
    if (d) d->journal = &journal;
    return d;
  }

  // The accessors below dereference this unchecked, so they need a live UIManager.
  static UIManager* Manager() { return UIManager::Instance(); }
  static int BlockerOrder() { return Manager()->touchBlocker()->sortingOrder(); }
  static int MaskOrder() { return Manager()->blackMask()->sortingOrder(); }
  static bool MaskActive() { return Manager()->blackMask()->gameObject()->activeSelf(); }
  static float MaskAlpha() { return Manager()->blackMaskImage()->color().a; }

  std::vector<std::string> journal;

 private:
  engine::Ref<engine::GameObject> listener_;
  // Full template paths, "Dialogs/" included, as UnregisterTemplate needs them.
  std::vector<std::string> registered_;
};

}  // namespace qmtest
