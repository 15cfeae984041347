#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "screens/base/base_settlement_dialog.h"

namespace engine {
class CanvasGroup;
struct Template;
}  // namespace engine

class StackAnswerView;

class BaseStackSettlementView : public BaseSettlementView {
 public:
  // Carries a group-opacity component and a clip ending in "_open".
  engine::Ref<engine::RectTransform> answersRoot;
  const engine::Template* stackAnswerPrefab = nullptr;
  engine::Ref<engine::Text> sentenceText;
};

class MainStackSettlementView : public BaseStackSettlementView {};

// The Stack level-clear screen ("Main_Stack_Settlement_Dialog"): the level-clear template with the
// cleared level's sentence and its answers in centred rows that shrink to fit a 700 x 180 box; its
// continue button enters the next level through the energy gate.
//
// Lifetime: the answer words are pooled objects the screen owns and returns when it is destroyed;
// the gate's handlers hold a weak handle and do nothing once the screen is gone.
class MainStackSettlementDialog : public BaseSettlementDialog<MainStackSettlementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Stack_Settlement_Dialog";
  static constexpr const char* PATH = "Dialogs/Main_Stack_Settlement_Dialog";
  static constexpr const char* ENERGY_SOURCE = "settlement";

  struct Layout {
    std::vector<std::vector<engine::Vector2>> rows;
    float bestFitScale = 1.0f;
  };
  // The answer rows (StackPuzzleLayout::LayOutRows in that box): items in order, left to right,
  // closing a row when the next does not fit; the width grows by 50 units (the scale shrinking)
  // until the closed rows fit the height. An item wider than a whole row gets a row to itself and
  // the width grows until it fits too, so the layout always ends. Centres are relative to the
  // block's centre.
  static Layout CalcPositions(const std::vector<engine::Vector2>& sizes, float hBorder, float vBorder, float hSpace,
                              float vSpace, float preferredWidth, float preferredHeight, float scale);

  void Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) override;
  float PlayPuzzleAnim() override;
  void AdjustTargetLetterPositions();
  void OnContinueButtonClick() override;
  void TryEnterGame();
  void EnterGame();

  const std::vector<engine::Ref<StackAnswerView>>& AnswerViews() const { return answerViews; }

 protected:
  void OnDialogDestroy() override;

 private:
  std::vector<engine::Ref<StackAnswerView>> answerViews;
  bool entering = false;
};
