#pragma once

#include "core/template_kit.h"
#include "engine/game_object.h"

namespace engine {
class Animation;
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine
class BaseSettlementView;
class GiftBoxRewardView;
class SkinRewardView;

// Builds "Dialogs/Main_Stack_Settlement_Dialog": the level's sentence and answers, the title block,
// the section gift-box and background-skin bars, the continue block with its energy badge, and the
// cash button, with the clips the enter sequence plays.
class MainStackSettlementDialogTemplate {
 public:
  static constexpr float GIFT_BOX_CLIP_LENGTH = 0.8f;
  static constexpr float SKIN_ICON_CLIP_LENGTH = 0.8f;
  static constexpr float BAR_OPEN_CLIP_LENGTH = 0.3f;
  static constexpr float CONTINUE_OPEN_CLIP_LENGTH = 0.4f;
  static constexpr float ANSWERS_OPEN_CLIP_LENGTH = 0.5f;

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);

  // The parts every mode's level-clear screen shares, built under `root` (the title block, the
  // section gift-box and background-skin bars, the continue block with its energy badge, the cash
  // button); Wire hands them to a view holder.
  struct Frame {
    engine::GameObject* title = nullptr;
    engine::Text* levelText = nullptr;
    GiftBoxRewardView* gift = nullptr;
    SkinRewardView* skin = nullptr;
    engine::GameObject* cont = nullptr;
    engine::Button* continueButton = nullptr;
    engine::GameObject* energy = nullptr;
    engine::GameObject* energyOn = nullptr;
    engine::Button* cash = nullptr;
    engine::Animation* cashIdle = nullptr;
    void Wire(BaseSettlementView& view) const;
    // For a mode whose levels cost no energy: the badge is hidden and left out of the view, so
    // nothing shows it.
    void WireWithoutEnergy(BaseSettlementView& view) const;
  };
  static Frame BuildFrame(engine::Transform* root);
  // The level-clear template of a mode whose levels cost no energy and whose screen shows the frame
  // alone: a full-screen root named as the dialog's template, wired to TView, with TDialog.
  template <class TView, class TDialog>
  static engine::GameObject* BuildFreeMode(engine::Transform* parent) {
    engine::GameObject* root = kit::Stretch(TDialog::TEMPLATE_NAME, parent);
    kit::Fill(root, "night", 0.35f, true);
    const Frame frame = BuildFrame(root->transform());
    frame.WireWithoutEnergy(*root->AddComponent<TView>());
    root->AddComponent<TDialog>();
    return root;
  }
};
