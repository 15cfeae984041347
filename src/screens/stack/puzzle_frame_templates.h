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

  // The desk block comes in one look per square colour set; its pool sub-type is the set's index.
  static constexpr int SQUARE_COLOR_SETS = 3;
  // The block template of a square colour set (sub-type 0 is STACK_LETTER_SELECT_PATH; an index
  // outside the sets gives it too).
  static std::string StackLetterSelectPath(int squareColorIndex);

  // Registers the templates above with the resources.
  static void Register();
  // Registers the linked-word preview's letter block with the object pool (kind LinkedAreaLetterView,
  // sub-type 0). A screen that carries the block variant calls it before building its board.
  static void RegisterLinkedAreaPool();
  // Registers the desk blocks of square colour sets 1 and 2 with the object pool (sub-types 1, 2);
  // sub-type 0 is the screen's own block template.
  static void RegisterStackBlockPools();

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
  static engine::GameObject* BuildStackLetterSelect(engine::Transform* parent, int squareColorIndex = 0);
  static engine::GameObject* BuildStackLetterTarget(engine::Transform* parent);
  static engine::GameObject* BuildStackAnswer(engine::Transform* parent);
  static engine::GameObject* BuildStackHint1(engine::Transform* parent);
  static engine::GameObject* BuildStackHint2(engine::Transform* parent);
  static engine::GameObject* BuildStackLetterFly(engine::Transform* parent);
  static engine::GameObject* BuildLinkedAreaLetter(engine::Transform* parent);
};
