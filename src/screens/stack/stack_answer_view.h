#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/component_base.h"
#include "data/letter_block.h"
#include "data/stack_puzzle_desk_data.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/stack/stack_letter_target_view.h"

// One answer row (pool kind StackAnswerView): a cell per letter on the puzzle screen, or the bare
// word on the level-clear screen. Once spelled it shows the whole word, which opens its definition.
//
// The row keeps the answer data it shows by pointer: the puzzle screen's desk data outlives its rows.
class StackAnswerView : public ComponentBase {
 public:
  static constexpr float SPACE = 2.0f;
  static constexpr const char* OPEN_ANIM_SUFFIX = "-open";

  static StackAnswerView* Create(engine::RectTransform* parent, engine::Vector3 localPosition);

  // The puzzle form: a cell per letter, 44 wide and 2 apart, centred.
  void Init(const StackPuzzleDeskData::AnswerData* answerData, engine::Color themeColor, int squareColorIndex);
  // The level-clear form: only the word.
  void ShowAnswer(const std::string& answer);

  // Spelled: the whole word (with its "-open" clip when withAnim); else the cells. Then the cells.
  void Refresh(bool withAnim);
  void RefreshLetters();
  void ShowOutline();
  void HideOutline();
  void OnButtonClick();

  engine::Vector2 GetSize() const { return {width, height}; }
  const StackPuzzleDeskData::AnswerData* GetAnswerData() const { return answerData; }
  const std::map<const LetterBlock*, engine::Ref<StackLetterTargetView>>& GetBlockToLetterTargetViewMap() const {
    return blockToLetterTargetViewMap;
  }
  const std::vector<engine::Ref<StackLetterTargetView>>& TargetLetterViews() const { return targetLetterViews; }
  // Sets width and height for n letters; returns the x of the first cell's centre.
  float CalcLettersPositions(int lettersCount);
  void Recycle();

  // The row's width for n letters: 44n + 2(n - 1).
  static float RowWidth(int lettersCount);

  // ---- view, wired by the template ----
  engine::Ref<engine::RectTransform> lettersRoot;
  engine::Ref<engine::GameObject> outlineGo;
  engine::Ref<engine::GameObject> answerGo;
  engine::Ref<engine::Text> answerText;
  engine::Ref<engine::Button> button;

 private:
  void SetWidth(int lettersCount);
  void BindButton();

  const StackPuzzleDeskData::AnswerData* answerData = nullptr;
  std::vector<engine::Ref<StackLetterTargetView>> targetLetterViews;
  float width = 0.0f;
  float height = 0.0f;
  std::vector<engine::Vector3> letterPositions;
  std::map<const LetterBlock*, engine::Ref<StackLetterTargetView>> blockToLetterTargetViewMap;
  engine::Color themeColor;
  bool onlyShowAnswer = false;
  std::string answer;
  engine::TaskHandle hideLettersTask;
};
