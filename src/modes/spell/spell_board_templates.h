#pragma once

#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The pooled views of the Spell board in our art: the tile, the slot, the extra-word flyer and the
// three hint views, registered with the resources under the paths below, with the clips the views
// play. Sizes are those the board measures at run time.
class SpellBoardTemplates {
 public:
  static constexpr const char* SELECT_LETTER_PATH = "Prefabs/Spell/SpellSelectLetterView";
  static constexpr const char* TARGET_LETTER_PATH = "Prefabs/Spell/SpellTargetLetterView";
  static constexpr const char* EXTRA_FLY_PATH = "Prefabs/Spell/SpellExtraFly";
  static constexpr const char* HINT1_PATH = "Prefabs/Spell/SpellHint1View";
  static constexpr const char* HINT2_PATH = "Prefabs/Spell/SpellHint2View";
  static constexpr const char* HINT3_PATH = "Prefabs/Spell/SpellHint3View";

  static constexpr engine::Vector2 TILE_SIZE{150, 160};
  static constexpr engine::Vector2 SLOT_SIZE{112, 132};

  static void Register();

  static engine::GameObject* BuildSelectLetter(engine::Transform* parent);
  static engine::GameObject* BuildTargetLetter(engine::Transform* parent);
  static engine::GameObject* BuildExtraFly(engine::Transform* parent);
  static engine::GameObject* BuildHint1(engine::Transform* parent);
  static engine::GameObject* BuildHint2(engine::Transform* parent);
  static engine::GameObject* BuildHint3(engine::Transform* parent);
};
