/*
 * Keeps a registry of object templates by path, reads text resources and runs deferred work.
 * Asynchronous loads are queued as closures, and background work runs on its own thread and hands
 * back a finishing step; CompletePending runs both on the thread that calls it, so nothing queued
 * by LoadAsync or LoadTextAsync finishes until it is called. All of this state sits in one engine
 * service without a lock, so background work should leave it alone and touch it from its finishing
 * step.
 */
#include "engine/resources.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace engine {
namespace {

struct ResourceState final : EngineService {
  std::map<std::string, Template, std::less<>> templates;
  std::vector<std::function<void()>> pending;
  struct Background {
    // The future yields a function, not a plain result: the thread does the slow part and the
    // returned function applies it later on the caller's thread.
    int id;
    std::future<std::function<void()>> result;
  };
  std::vector<Background> background;
  int lastBackgroundId = 0;
};

ResourceState& State() { return Engine::Get().service<ResourceState>(ServiceId::Resources); }

// Accepts only relative paths whose parts are neither empty nor "..", so "ui/menu" passes while
// "/ui", "ui//menu" and "ui/../x" fail.
bool SafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The bound includes path.size() so that a trailing slash gets one more round: for "ui/" start
  // becomes 3, the part is empty and the path is refused.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part.empty()) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

std::unique_ptr<EngineService> MakeResourcesService() { return std::make_unique<ResourceState>(); }

void Resources::RegisterTemplate(std::string path, std::function<GameObject*(Transform* parent)> build) {
  // The path is copied here because the next line moves it into the map key.
  Template t{path, std::move(build)};
  State().templates.insert_or_assign(std::move(path), std::move(t));
}

void Resources::UnregisterTemplate(std::string_view path) {
  auto& templates = State().templates;
  if (auto it = templates.find(path); it != templates.end()) templates.erase(it);
}

// The pointer refers to the map's own entry. Adding or removing other templates does not disturb
// it, registering the same path again changes what it points to, and unregistering that path
// leaves it dangling.
const Template* Resources::Load(std::string_view path) {
  auto& templates = State().templates;
  auto it = templates.find(path);
  return it == templates.end() ? nullptr : &it->second;
}

std::vector<std::string> Resources::TemplatePaths() {
  std::vector<std::string> paths;
  for (const auto& [path, t] : State().templates) paths.push_back(path);
  return paths;
}

GameObject* Resources::Instantiate(std::string_view path, Transform* parent) {
  const Template* t = Load(path);
  if (!t) {
    Log::Error("Resources", "no template at \"" + std::string(path) + "\"");
    return nullptr;
  }
  return Instantiate(*t, parent);
}

GameObject* Resources::Instantiate(const GameObject& original, Transform* parent) {
  return GameObject::CopyOf(original, parent);
}

GameObject* Resources::Instantiate(const Template& tmpl, Transform* parent) {
  GameObject* made = tmpl.build ? tmpl.build(parent) : nullptr;
  if (!made) Log::Error("Resources", "template \"" + tmpl.path + "\" built nothing");
  return made;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  if (!SafeRelativePath(path)) {
    Log::Error("Resources", "refused resource path \"" + std::string(path) + "\"");
    return std::nullopt;
  }
  auto base = Storage::StreamingAssetsPath() / "Resources";
  // The exact name wins; ".txt" is tried only when that read gives nothing.
  if (auto text = ReadFile(base / std::string(path), ANY_FILE_SIZE)) return text;
  return ReadFile(base / (std::string(path) + ".txt"), ANY_FILE_SIZE);
}

std::shared_ptr<AsyncLoad<const Template*>> Resources::LoadAsync(std::string_view path) {
  auto load = std::make_shared<AsyncLoad<const Template*>>();
  // The path is copied into the closure because the caller's view may be gone by the time it runs.
  // The lookup also happens then, so a template registered in the meantime is found.
  State().pending.push_back([load, p = std::string(path)] {
    load->result = Load(p);
    load->done = true;
  });
  return load;
}

std::shared_ptr<AsyncLoad<std::optional<std::string>>> Resources::LoadTextAsync(std::string_view path) {
  auto load = std::make_shared<AsyncLoad<std::optional<std::string>>>();
  State().pending.push_back([load, p = std::string(path)] {
    load->result = LoadText(p);
    load->done = true;
  });
  return load;
}

int Resources::RunInBackground(std::function<std::function<void()>()> work) {
  ResourceState& state = State();
  // Ids start at 1 and count up, so a later job is not mistaken for one already finished.
  const int id = ++state.lastBackgroundId;
  state.background.push_back({id, std::async(std::launch::async, std::move(work))});
  return id;
}

void Resources::FinishBackground(int id) {
  auto& background = State().background;
  auto it = std::find_if(background.begin(), background.end(), [id](const auto& b) { return b.id == id; });
  // An unknown id, such as one CompletePending has already collected, is ignored.
  if (it == background.end()) return;
  // Blocks until the work is done.
  std::function<void()> finish = it->result.get();
  // The entry goes before the finishing step runs, since that step may start new background work
  // and so invalidate the iterator.
  background.erase(it);
  if (finish) finish();
}

int Resources::BackgroundPending() { return static_cast<int>(State().background.size()); }

void Resources::CompletePending() {
  std::vector<std::function<void()>> batch;
  // Swapping the queue out first means loads queued by a callback wait for the next call and
  // cannot disturb the loop over the batch.
  batch.swap(State().pending);
  auto& background = State().background;
  for (auto it = background.begin(); it != background.end();) {
    // A zero wait only polls, so unfinished work stays listed for a later call. Queued loads run
    // before the finishing steps collected here.
    if (it->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      batch.push_back(it->result.get());
      it = background.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& fn : batch) {
    if (fn) fn();
  }
}

void Resources::ClearPending() {
  // Dropped loads never run, so whoever polls their done flag must not wait for it after this.
  // Finishing steps of background work are discarded as well.
  State().pending.clear();
  // Each future waits for its thread as it goes.
  State().background.clear();
}

}  // namespace engine
