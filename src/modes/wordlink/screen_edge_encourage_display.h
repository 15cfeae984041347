#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/component_base.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

// The glow along the screen's edges during a streak of right answers: a full-screen frame that
// slides in from 50 units outside every edge, plays one of three edge clips and slides out. The
// screens decide when; the display only shows.
class ScreenEdgeEncourageDisplay : public ComponentBase {
 public:
  static constexpr const char* CLIP_PREFIX = "anim_screen_edge_encourage_";
  static constexpr float OVERSCAN = 100.0f;
  static constexpr float SHOW_SECONDS = 0.3f;
  static constexpr float HIDE_SECONDS = 0.15f;
  static constexpr std::array<const char*, 3> SOUND_NAMES = {"e_encourage_word1", "e_encourage_word2",
                                                             "e_encourage_word3"};

  // Listens to banner changes for as long as the component lives and resets the glow.
  void Init();
  void Show();
  void Hide(std::function<void()> onComplete);
  void ShowEncourage(int level);
  void HideEncourage();
  void OnBannerStateChange(bool showing);

  bool IsShowing() const { return isShowing; }
  void SetIsShowing(bool value) { isShowing = value; }
  int Index() const { return index; }

  // ---- view, wired by the template ----
  std::vector<engine::Ref<engine::GameObject>> encourageGos;
  engine::Ref<engine::Animation> anim;

 protected:
  void OnDestroy() override;

 private:
  // The frame's centre on the world origin; returns the screen size in UI units.
  engine::Vector2 Centre();

  bool isShowing = false;
  int index = -1;
  engine::Vector2 screenSize;
  engine::Tween sizeTween;
};
