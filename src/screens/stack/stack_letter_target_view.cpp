/*
 * Draws one cell of an answer row, a coloured square with a letter over it. The block, the text
 * and the letter's visibility are set separately: SetModel only stores the block, Refresh writes
 * its letter, and the state calls show or hide it.
 */
#include "screens/stack/stack_letter_target_view.h"

#include "data/project_config.h"
#include "runtime/reusable_game_object_manager.h"

StackLetterTargetView* StackLetterTargetView::Create(engine::RectTransform* parent, engine::Vector3 localPosition,
                                                     engine::Color themeColor, int squareColorIndex) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(ReusableGameObjectType::StackLetterTargetView);
  if (!go) return nullptr;
  auto* view = go->GetComponent<StackLetterTargetView>();
  if (!view) return nullptr;
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(localPosition);
  view->SetThemeColor(themeColor, squareColorIndex);
  if (view->letterText) view->letterText->SetColor(ProjectConfig::HintColor(squareColorIndex));
  return view;
}

// The theme colour is ignored here; the index alone picks the cell's colour.
void StackLetterTargetView::SetThemeColor(engine::Color, int squareColorIndex) {
  if (letterBg) letterBg->SetColor(ProjectConfig::SquareColor(squareColorIndex));
}

void StackLetterTargetView::Refresh() {
  if (letterText) letterText->SetText(block ? block->ToString() : std::string());
}

void StackLetterTargetView::BeEmpty() {
  // Only the letter is hidden; the coloured square stays visible as an empty cell.
  if (letterText) letterText->gameObject()->SetActive(false);
}

void StackLetterTargetView::BeHinted() {
  if (letterText) letterText->gameObject()->SetActive(true);
}

void StackLetterTargetView::BeSpelled() {
  if (letterText) letterText->gameObject()->SetActive(true);
}

void StackLetterTargetView::Recycle() {
  // The letter's visibility is not reset here or in Create, so whoever fetches a cell has to set
  // it.
  block.reset();
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::StackLetterTargetView, gameObject());
}
