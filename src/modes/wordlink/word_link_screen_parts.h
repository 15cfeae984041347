#pragma once

#include <string>

#include "engine/math.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine

class BaseWordLinkPuzzleView;

// The parts both word-link screen templates lay out the same way: the background, the level label,
// the preview, the wheel, the edge glow, the combo badges, the shuffle, extra-word and dictionary
// buttons and the pooled templates. The screen template adds its board and hint buttons.
namespace WordLinkScreenParts {

constexpr float BOARD_Y = 300.0f;
constexpr engine::Vector2 BOARD_SIZE{980.0f, 760.0f};
constexpr float PREVIEW_Y = -150.0f;
constexpr float WHEEL_Y = -560.0f;
constexpr float SIDE_X = 420.0f;

struct Paths {
  const char* letterTarget;
  const char* letterSelect;
  const char* letterFly;
  const char* hint1;
  const char* hint2;
  const char* hint3;
};

// The screen root with its background; the view holder is wired with the shared parts.
engine::GameObject* BuildShared(const std::string& name, engine::Transform* parent,
                                BaseWordLinkPuzzleView* (*addView)(engine::GameObject*), const Paths& paths,
                                BaseWordLinkPuzzleView** view);
// A round side button at the left column.
engine::Button* SideButton(const std::string& name, engine::Transform* parent, engine::Vector2 position,
                           const std::string& icon);
// Adds the Hint2 mask and the fly layer last, above everything the template added.
void Finish(engine::GameObject* root, BaseWordLinkPuzzleView* view);

}  // namespace WordLinkScreenParts
