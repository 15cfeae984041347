/*
 * Runs tutorial steps by id: a begin marks the step as begun and calls its first action, an end
 * takes the mark away and calls the second. A mark still present when the registry is cleared
 * means the tutorial was cut short.
 */
#include "ui/guider.h"

#include "ui/guide_layer.h"

void Guider::AddStep(const std::string& id, GuideStep step) {
  step.id = id;
  steps[id] = std::make_shared<GuideStep>(std::move(step));
}

void Guider::RemoveStep(const std::string& id) {
  steps.erase(id);
  begun.erase(id);
}

GuideStep& Guider::CreateGuideStep(const std::string& id, GuideStep::Action guideAction,
                                   GuideStep::Action clearAction) {
  AddStep(id, GuideStep{id, std::move(guideAction), std::move(clearAction)});
  return *steps[id];
}

void Guider::TriggerGuideBegin(const std::string& id) {
  auto it = steps.find(id);
  if (it == steps.end() || !it->second->guideAction) return;
  // The step stays alive through its action even if the action replaces it.
  std::shared_ptr<GuideStep> step = it->second;
  // Marked before the action runs, so an action that triggers its own end leaves no mark behind.
  begun.insert(id);
  step->guideAction(*step);
}

void Guider::TriggerGuideEnd(const std::string& id) {
  auto it = steps.find(id);
  if (it == steps.end()) return;
  begun.erase(id);
  if (!it->second->clearAction) return;
  std::shared_ptr<GuideStep> step = it->second;
  step->clearAction(*step);
}

void Guider::Clear() {
  // Read before the marks are erased below.
  const bool cutShort = !begun.empty();
  steps.clear();
  begun.clear();
  GuideLayer::HideMask();
  GuideLayer::HideContinueButton();
  GuideLayer::HideGuideHand();
  GuideLayer::HideMsgBox();
  GuideLayer::HideTouchArea();
  if (cutShort) GuideLayer::Hide();
}
