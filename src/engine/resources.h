#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// A template: a registered C++ builder that makes an object tree (and wires its view holder) under
// the given parent. Builders live beside the screens they build and register at start-up.
struct Template {
  std::string path;
  std::function<GameObject*(Transform* parent)> build;
};

// A load that completes on a later frame.
template <class T>
struct AsyncLoad {
  bool done = false;
  T result{};
  // Set by loads that run off the frame: waits for the load and completes it now.
  std::function<void()> finishNow;
  bool IsDone() const { return done; }
};

// Built-in resources by path: templates ("Dialogs/Main_Dialog", "Prefabs/Effects/X") and text
// resources ("tables/0/string"), the latter read from StreamingAssetsPath()/"Resources"/<path>,
// then <path>.txt.
class Resources {
 public:
  static void RegisterTemplate(std::string path, std::function<GameObject*(Transform* parent)> build);
  static void UnregisterTemplate(std::string_view path);
  // nullptr when no template has that path.
  static const Template* Load(std::string_view path);
  // Every registered template's path, sorted.
  static std::vector<std::string> TemplatePaths();
  // Runs the builder; nullptr (and an error line) when the path has no template or the builder fails.
  static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
  static GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
  // A copy of a live object with everything below it, placed under `parent` with its local layout
  // (the scene root without one), woken as an object made now. Settings, active flags and the
  // components' values are copied; references into the copied subtree point at the copies, others
  // stay; event listeners owned by something inside the subtree are left out (their closures act on
  // the original), the rest are copied. A component type that cannot be copied refuses the whole
  // copy: nullptr and an error line.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

  static std::optional<std::string> LoadText(std::string_view path);

  // Complete in the FrameStart phase of the next frame (result is null / nullopt when not found).
  static std::shared_ptr<AsyncLoad<const Template*>> LoadAsync(std::string_view path);
  static std::shared_ptr<AsyncLoad<std::optional<std::string>>> LoadTextAsync(std::string_view path);

  // Runs `work` on a thread of its own, off the frame, and the closure it returns at the start of the
  // first frame after it is done, on the main thread. `work` must touch no scene object; what it
  // hands back does that. An engine reset waits for work under way and drops its closure.
  // The id it returns names the work for FinishBackground.
  static int RunInBackground(std::function<std::function<void()>()> work);
  // Waits for that work and runs its closure now, when it has not been handed back yet.
  static void FinishBackground(int id);
  // Background work started and not yet handed back.
  static int BackgroundPending();

  // Engine use.
  static void CompletePending();
  static void ClearPending();
};

}  // namespace engine
