#pragma once

#include <functional>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class ConnectSocailView : public DialogViewBase {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Button> closeButton;
  // Its first child holds the button's label.
  engine::Ref<engine::Button> connectButton;
  // Shown for Facebook only.
  engine::Ref<engine::GameObject> fbItem;
};

// The prompt before linking the account to Facebook or Apple. Continue closes it and starts the
// link at once (not after the close clip); the link runs once however often continue is pressed.
class ConnectSocailDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Connect_Socail_Dialog";

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;

  // `type`: an Account::LoginType value.
  void Init(int type, std::function<void()> onConnect);
  void OnCloseButtonClick();
  void OnConnectButtonClick(const std::function<void()>& onConnect);

  ConnectSocailView* socailView() const { return view_.Get(); }

 private:
  engine::Ref<ConnectSocailView> view_;
  bool connected = false;
};
