#pragma once

#include "core/mono_behaviour_base.h"
#include "engine/object.h"
#include "engine/tween/sequence.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine
struct ThemeAssets;

// An image that shows one slot of the current background's theme sprite set and cross-fades to the
// new theme's sprite (1 s) when the theme changes. Without an image on its object it does nothing.
class ThemeComp final : public MonoBehaviourBase {
 public:
  enum class SlotType {
    None = 0,
    AnswerBg = 1,
    BG0 = 2,
    BG1 = 3,
    BG2 = 4,
    BG3 = 5,
    ADD = 6,
    NEXT_LEVEL_BG = 7,
    TOP_BTN_BG = 8,
    BOTTOM_BTN_BG = 9,
    BLOCK = 10,
  };
  static constexpr float CROSS_FADE = 1.0f;

  SlotType type = SlotType::None;

  // Makes the image on `go` show `slot` of the current theme from now on; templates call it after
  // making the image (the image keeps its template sprite until a theme set is loaded).
  static ThemeComp* Attach(engine::GameObject* go, SlotType slot);

  void RefreshTheme(bool fade);
  static std::shared_ptr<engine::Sprite> SlotSprite(const ThemeAssets& set, SlotType slot);
  engine::GameObject* oldImageObject() const { return oldImage.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::GameObject> oldImage;
  engine::Sequence tween;
  float restAlpha = 1.0f;
};
