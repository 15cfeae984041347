#pragma once

#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
struct Template;
}  // namespace engine

class BoosterView;
class LinkedAreaView;

// The pieces every puzzle screen's template is built from, in our art: the pooled board views of the
// Stack screen (desk block, answer cell and row, flying letter, the two hint flyers), the linked-word
// preview in both variants with the letter block of the block variant, the hint button with its
// booster badge, and the fly layer. Positions are on the 1080 x 1920 reference canvas.
class PuzzleFrameTemplates {
 public:
  static constexpr const char* STACK_LETTER_SELECT_PATH = "Prefabs/Stack/StackLetterSelectView";
  static constexpr const char* STACK_LETTER_TARGET_PATH = "Prefabs/Stack/StackLetterTargetView";
  static constexpr const char* STACK_ANSWER_PATH = "Prefabs/Stack/StackAnswerView";
  static constexpr const char* STACK_HINT1_PATH = "Prefabs/Stack/StackHint1View";
  static constexpr const char* STACK_HINT2_PATH = "Prefabs/Stack/StackHint2View";
  static constexpr const char* STACK_LETTER_FLY_PATH = "Prefabs/Stack/StackLetterFly";
  static constexpr const char* LINKED_AREA_LETTER_PATH = "Prefabs/Common/LinkedAreaLetterView";

  // Registers the templates above with the resources.
  static void Register();
  // Registers the linked-word preview's letter block with the object pool (kind LinkedAreaLetterView,
  // sub-type 0). A screen that carries the block variant calls it before building its board.
  static void RegisterLinkedAreaPool();

  // ---- builders of the screen templates' own parts ----
  // The fly layer: stretched over the screen above everything else of the screen, taking no touches.
  static engine::GameObject* FlyRoot(engine::Transform* screenRoot);
  // The preview panel, text variant (the one that shows the linked letters).
  static LinkedAreaView* LinkedAreaWithText(engine::Transform* parent, engine::Vector2 position);
  // The preview panel, block variant.
  static LinkedAreaView* LinkedAreaWithPrefab(engine::Transform* parent, engine::Vector2 position);
  // A round hint button with the icon, its coin price group and its count badge.
  // A hint flyer of the puzzle screens: the icon with its "<name>_reset" and "<name>_cast" clips (the
  // ones BaseFlyableView plays); the caller adds its view.
  static engine::GameObject* HintFlyer(const std::string& name, engine::Transform* parent, std::string_view icon);
  static BoosterView* BoosterButton(std::string name, engine::Transform* parent, engine::Vector2 position,
                                    std::string_view icon, float diameter = 150.0f);

  // The builders of the pooled views (also reached through the registered paths).
  static engine::GameObject* BuildStackLetterSelect(engine::Transform* parent);
  static engine::GameObject* BuildStackLetterTarget(engine::Transform* parent);
  static engine::GameObject* BuildStackAnswer(engine::Transform* parent);
  static engine::GameObject* BuildStackHint1(engine::Transform* parent);
  static engine::GameObject* BuildStackHint2(engine::Transform* parent);
  static engine::GameObject* BuildStackLetterFly(engine::Transform* parent);
  static engine::GameObject* BuildLinkedAreaLetter(engine::Transform* parent);
};
