#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// Scales a root canvas to the screen: with ScaleWithScreenSize a screen of the reference resolution
// shows the canvas at scale 1, and other screens scale it by a blend (in log space) of their width and
// height ratios, `matchWidthOrHeight` 0 following the width and 1 the height. With FitInside the
// canvas keeps the reference size and scales by the smaller ratio, centred on the screen: a window
// of another shape shows the whole canvas with bars beside or above it (the game's root canvases).
class CanvasScaler : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, FitInside };
  static constexpr Vector2 kDefaultReference{1080.0f, 1920.0f};
  // The smallest scale a FitInside canvas is laid out at: its captions (32 units) land at 10 pixels
  // and its round buttons (110) at 34, so every screen still reads and takes a click. A window made
  // smaller than that from outside shows the canvas at this scale, centred, its edges cut.
  static constexpr float kMinFitScale = 0.3125f;

  // The screen pixels (origin bottom-left) a FitInside canvas of `reference` covers on a screen of
  // `screen` pixels; the rest of the screen is letter- or pillar-box. Never below kMinFitScale.
  static Rect FittedArea(Vector2 screen, Vector2 reference = kDefaultReference);
  // The default canvas fitted inside the screen as it is now: where the canvases, and the world's
  // view behind them, are drawn. A camera of the world sees this shape, never the window's.
  static Rect FittedScreenArea();

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  Vector2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vector2 r);
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);
  // ConstantPixelSize's factor.
  float scaleFactor() const { return constantFactor_; }
  void SetScaleFactor(float factor);

  // The factor for a screen of that size.
  float ComputeScaleFactor(float screenWidth, float screenHeight) const;
  // The canvas size in canvas units for a screen of that size and the factor above.
  Vector2 CanvasSize(float screenWidth, float screenHeight, float factor) const;

  void Awake() override;
  void OnEnable() override;

 private:
  void Apply();
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 reference_ = kDefaultReference;
  float match_ = 0.0f;
  float constantFactor_ = 1.0f;
};

}  // namespace engine
