#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

// One tutorial step: what its begin and its end do (either may be empty).
struct GuideStep {
  using Action = std::function<void(GuideStep&)>;
  std::string id;
  Action guideAction;
  Action clearAction;
};

// A screen's registry of tutorial steps. The screen owns it and it clears itself when the screen
// goes: a tutorial cut short (its end never triggered) hides the tutorial layer, so the layer never
// reads as showing behind a screen that is gone. Actions are called on the step they belong to.
class Guider {
 public:
  Guider() = default;
  Guider(const Guider&) = delete;
  Guider& operator=(const Guider&) = delete;
  ~Guider() { Clear(); }

  // Adds or replaces.
  void AddStep(const std::string& id, GuideStep step);
  void RemoveStep(const std::string& id);
  GuideStep& CreateGuideStep(const std::string& id, GuideStep::Action guideAction, GuideStep::Action clearAction);
  void TriggerGuideBegin(const std::string& id);
  void TriggerGuideEnd(const std::string& id);
  // Empties the registry and hides the layer's parts; the layer itself too when a begun step never
  // ended.
  void Clear();

  bool HasStep(const std::string& id) const { return steps.count(id) != 0; }

 private:
  std::map<std::string, std::shared_ptr<GuideStep>> steps;
  std::set<std::string> begun;
};
