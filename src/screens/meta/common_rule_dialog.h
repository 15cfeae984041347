#pragma once

#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The view holder of "Common_Rule_Dialog"; `contentText` lies inside a vertical scroll view.
class CommonRuleView : public DialogViewBase {
 public:
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> contentText;
  engine::Ref<engine::Button> closeButton;
};

// The rule popup: a title over a scrolling rule text, both translated by the caller. Closes on its
// close button, the back key and a tap on the mask, without a callback.
class CommonRuleDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Common_Rule_Dialog";

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;

  void Init(const std::string& title, const std::string& content);
  void OnCloseButtonClick();
  bool CloseByMask() const override { return true; }
  void OnBackKey() override { CloseDialog(); }

  CommonRuleView* ruleView() const { return view_.Get(); }

 private:
  engine::Ref<CommonRuleView> view_;
};
