#pragma once

#include <string>
#include <vector>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "core/mono_behaviour_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

// An extra-word button with its count and red point, for templates; no behaviour of its own.
class ExtraWordButtonView : public MonoBehaviourBase {
 public:
  engine::Ref<engine::Text> Count;
  engine::Ref<engine::GameObject> RedPoint;
  engine::Ref<engine::Button> button;
};

// A prize wheel's parts, for templates; no behaviour of its own.
class LotteryView : public MonoBehaviourBase {
 public:
  engine::Ref<engine::RectTransform> rotateRoot;
  std::vector<engine::Ref<engine::GameObject>> itemFlyPos;
  engine::Ref<engine::RectTransform> pointerTrans;
};

// One row of the extra-word list: tapping it opens the word's definition.
class ExtraWordItemView : public MonoBehaviourBase {
 public:
  engine::Ref<engine::Text> wordText;
  engine::Ref<engine::Button> button;

  void OnClick();
};

class ExtraWordView : public DialogViewBase {
 public:
  // The resource path of the row template (an ExtraWordItemView).
  std::string wordItem;
  float rowHeight = 0.0f;
  engine::Ref<engine::RectTransform> wordItemRoot;
  engine::Ref<engine::Button> closeButton;
  // The line shown in place of the list while the level has no extra word.
  engine::Ref<engine::GameObject> emptyState;
};

// The extra words found in the level, each opening the definition viewer.
class ExtraWordDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Extra_Word_Dialog";

  ExtraWordDialog() { maxTouchBlockDuration = 0.5f; }
  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;
  bool CloseByMask() const override { return true; }
  void OnBackKey() override { OnCloseButtonClick(); }

  void Init(const std::vector<std::string>& extraFounds);
  void AddExtraWord(const std::string& word);
  void OnCloseButtonClick();

  const std::vector<engine::Ref<ExtraWordItemView>>& Items() const { return wordItemList; }

 private:
  engine::Ref<ExtraWordView> view_;
  std::vector<std::string> wordList;
  std::vector<engine::Ref<ExtraWordItemView>> wordItemList;
};
