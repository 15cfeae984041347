#pragma once

#include "core/component_base.h"
#include "data/letter_block.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// One cell of an answer row (pool kind StackLetterTargetView): the cell in the level's square colour
// and the answer's letter, hidden until it is hinted or spelled.
class StackLetterTargetView : public ComponentBase {
 public:
  static constexpr float WIDTH = 44.0f;
  static constexpr float HEIGHT = 44.0f;

  static StackLetterTargetView* Create(engine::RectTransform* parent, engine::Vector3 localPosition,
                                       engine::Color themeColor, int squareColorIndex);

  // The cell colour of the index (colour 0 for an index outside the table).
  void SetThemeColor(engine::Color themeColor, int squareColorIndex);
  void SetModel(LetterBlockPtr block) { this->block = std::move(block); }
  const LetterBlockPtr& GetModel() const { return block; }
  // The letter text from the block (upper case).
  void Refresh();
  void BeEmpty();
  void BeHinted();
  void BeSpelled();
  void Recycle();

  // ---- view, wired by the template ----
  engine::Ref<engine::Image> letterBg;
  engine::Ref<engine::Text> letterText;

 private:
  LetterBlockPtr block;
};
