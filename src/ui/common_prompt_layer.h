#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/float_layer_base.h"
#include "core/game_utils.h"
#include "core/ui_events.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/tween/sequence.h"

enum class ReusableGameObjectType;

namespace engine {
class Animation;
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
class Transform;
}  // namespace engine

// The floating layer above the top bar for short messages and flying rewards, reached only through
// UIEvents: toasts (one line that drops in from the top edge, stays 3 s and leaves; a new one replaces it),
// task-complete cards shown one after another from a queue, the hint receiver, and the flights of coins,
// energy, letter coins and hints (common_prompt_layer_fly.cpp).
//
// Flights: every flight calls its callbacks, once each, also when its flying object cannot be had (a kind
// with no template) or its count is 0 or less (the completion then comes at once). The callers grant their
// rewards before they ask for a flight, so a flight cut short by the app's end loses nothing.
class CommonPromptLayer : public FloatLayerBase {
 public:
  static constexpr const char* PATH = "Dialogs/Common_Prompt_Layer";
  static constexpr int SORTING_ORDER = 10001;
  static constexpr float TOAST_IN = 0.5f;
  static constexpr float TOAST_HOLD = 3.0f;
  static constexpr float TOAST_OUT = 0.5f;
  using TaskPromptData = UIEvents::ShowTaskCompletePrompt::TaskPromptData;

  // Loads the layer (kept by the UI manager, not here) and configures the pools of the flying objects.
  static void Load();

  // ---- template wiring ----
  engine::Ref<engine::RectTransform> promptTextRoot;
  engine::Ref<engine::Text> promptLabel;
  engine::Ref<engine::CanvasGroup> taskPromptGroup;
  engine::Ref<engine::Image> taskIcon;
  engine::Ref<engine::Text> taskContentText;
  engine::Ref<engine::Text> taskRewardNumText;
  engine::Ref<engine::Transform> effect;
  engine::Ref<engine::GameObject> tipCoinNumGo;
  engine::Ref<engine::Text> coinNumText;
  engine::Ref<engine::Animation> hintReceiverAnim;
  engine::Ref<engine::RectTransform> hintFlyTarget;

  // ---- messages ----
  // The text is shown as it stands: markup in it is not read.
  void ShowPromptText(const std::string& text);
  void ShowTaskPrompt(const TaskPromptData& data);
  void CheckAndShowNextTaskPrompt();
  void SetPromptOffset(engine::RectTransform* trans, float ratio);
  void ShowHintReceiver();
  void HideHintReceiver();
  bool IsTaskPromptShowing() const { return isTaskPromptShowing; }
  std::size_t QueuedTaskPrompts() const { return taskPromptDatas.size(); }

  // ---- flights (positions in layer space unless said) ----
  engine::Vector3 ToLayer(engine::Vector3 world) const;
  engine::Vector3 GetCoinToPosition() const;
  void PlayFlyEnergyAnim(float fromScale, float toScale, engine::Vector3 worldFrom, engine::Vector3 worldTo,
                         float delay, float flyTime, std::function<void()> onFlyEnd);
  void PlayFlyLetterCoinAnim(float fromScale, float toScale, engine::Vector3 worldFrom, float delay, float flyTime,
                             std::function<void()> onFlyEnd);
  void ShowTipCoinGo();
  void HideTipCoinGo();

  // ---- motion primitives ----
  void FlyAndScaleObject(engine::Transform* trans, float fromScale, float maxScale, float toScale, engine::Vector3 from,
                         engine::Vector3 to, float delay, float duration, std::function<void()> onComplete);
  // from, a bend to one side, the jittered middle, a bend to the other side, to; start == end gives no bend.
  static std::vector<engine::Vector3> GenSPath(engine::Vector3 from, engine::Vector3 to);
  static engine::Vector3 Rotate90(engine::Vector3 p) { return {p.y, -p.x, 0}; }
  void FlyObjectBySPath(engine::Transform* trans, engine::Vector3 from, engine::Vector3 to, float duration,
                        std::function<void()> onComplete);
  float MoveAroundWaitAndFly(engine::Transform* trans, engine::Vector3 center, float range, engine::Vector3 to,
                             float delay, float flyTime, std::function<void()> onComplete);
  void JumpFlyObject(engine::Transform* trans, engine::Vector3 from, engine::Vector3 to, float delay, float duration,
                     std::function<void()> onComplete);
  // Stops the referenced sequence without completing it (its OnComplete does not run) and clears it.
  static void KillTween(engine::Sequence& t) { GameUtils::SafeKillTween(t, false); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task CheckTaskPrompts();
  // How far below the top edge the toast's strip reaches once in place: its card then lands on the
  // highest place under the top where it covers no text, button or small picture of the screens
  // below, also those a pop-up hides for now (they show again when it closes); failing that, none
  // of what shows now; failing that, the least of it.
  float ToastDepth() const;
  // The toast's text at its style's size on as few lines as the card's width allows, the words
  // spread evenly over them (no last word left alone on a line), and the card as tall as the lines.
  void FitPromptCard();
  engine::Task PlayFlyCoinAnim(int num, engine::Vector3 from, engine::Vector3 to, float flyTime,
                               std::function<void(int)> onFlyEnd, std::function<void()> onComplete, int repeat,
                               bool explode);
  engine::Task PlayFlyHintAnim(ReusableGameObjectType type, engine::Vector3 from, engine::Vector3 to, float flyTime,
                               std::function<void(int)> onFlyEnd, std::function<void()> onComplete, int repeat);
  // A pooled object of the kind under `effect`, or none (the flight then lands at once).
  engine::GameObject* TakeFlyer(ReusableGameObjectType type);
  static void ReturnFlyer(ReusableGameObjectType type, const engine::Ref<engine::GameObject>& flyer);

  engine::Sequence promptTween;
  // The template's card height and the margin round its text: the card never shrinks below it.
  float promptCardHeight = 0;
  float promptTextInset = 0;
  engine::Sequence taskPromptTween;
  bool isTaskPromptShowing = false;
  std::deque<TaskPromptData> taskPromptDatas;
  float promptOffsetRatio = 1.0f;
  bool isHintReceiverShow = false;
  engine::TaskHandle tipClose;
};
