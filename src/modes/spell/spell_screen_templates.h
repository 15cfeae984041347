#pragma once

#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds the Spell mode's screens in our art: "Dialogs/Main_Spell_Puzzle_Dialog" (the sentence
// panel with its blanks, the progress bar and the author line over the spell board with its
// buttons; the first blank view, which the screen copies for the others), the level-clear screen,
// the level map and the how-to-play page.
class SpellScreenTemplates {
 public:
  static constexpr const char* PUZZLE_PATH = "Dialogs/Main_Spell_Puzzle_Dialog";
  static constexpr const char* SETTLEMENT_PATH = "Dialogs/Main_Spell_Settlement_Dialog";
  static constexpr const char* MAP_PATH = "Dialogs/Main_Spell_Map_Dialog";
  static constexpr const char* HOW_TO_PLAY_PATH = "Dialogs/Main_Spell_How_To_Play_Dialog";

  // Where the board stands on the reference canvas.
  static constexpr float SENTENCE_Y = 560.0f;
  static constexpr engine::Vector2 SENTENCE_SIZE{900, 230};
  static constexpr float TARGET_Y = 90.0f;
  static constexpr float SELECT_Y = -400.0f;
  static constexpr float HINT_Y = -850.0f;
  static constexpr float SIDE_X = 445.0f;

  static void Register();

  static engine::GameObject* BuildPuzzle(engine::Transform* parent);
  static engine::GameObject* BuildBlankView(engine::Transform* parent);
  static engine::GameObject* BuildSettlement(engine::Transform* parent);
  static engine::GameObject* BuildMap(engine::Transform* parent);
  static engine::GameObject* BuildHowToPlay(engine::Transform* parent);
};
