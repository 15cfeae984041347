/*
 * Builds the settings pop-up as a tree of objects in code and hands its parts to the view.
 * Register files Build under a path, and Build then makes the frame, the switch rows, the voice
 * pair, the link grid and the version line from top to bottom, storing references in
 * MainSettingView as it goes. The view component comes first, so there is somewhere to store them,
 * and the dialog component comes last. No click handler is attached here and no look is shown or
 * hidden; both are left to code that holds the view.
 */
#include "screens/meta/main_setting_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/main_setting_dialog.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;

// Carries one row's three parts from SwitchRow to Build, which copies them into the view's
// references. These are plain pointers, meant for use during the build alone.
struct Switch {
  engine::Button* button = nullptr;
  GameObject* on = nullptr;
  GameObject* off = nullptr;
};

// A labelled row with a two-look switch on the right: "ON" on green, "OFF" on grey.
Switch SwitchRow(Transform* panel, const std::string& name, const std::string& caption, float y) {
  // Rows are 110 high and Build places them 130 apart (560, 430, 300, 170), which leaves a gap of
  // 20.
  GameObject* row = kit::Rect(name + "Row", panel, {0, y}, {780, 110});
  kit::Label(kit::Rect("Label", row->transform(), {-150, 0}, {460, 100}), "body", caption,
             engine::TextAnchor::MiddleLeft);
  Switch s;
  // Measured from the row's centre, the label spans -380 to 80 and the switch 150 to 370, so both
  // fit in the 780 width without touching.
  GameObject* button = kit::Rect(name + "Button", row->transform(), {260, 0}, {220, 100});
  kit::Fill(button, "white", 0.0f, true);  // the whole switch takes the tap
  s.button = kit::Button(button);
  // Both looks fill the same rectangle, so whoever sets the state must show one and hide the
  // other, as SetSwitchState does with such a pair.
  s.on = kit::Rect("On", button->transform(), {0, 0}, {220, 100});
  kit::Sprite(s.on, "button_green");
  kit::Label(kit::Rect("Text", s.on->transform(), {0, 4}, {180, 70}), "button", "ON");
  s.off = kit::Rect("Off", button->transform(), {0, 0}, {220, 100});
  kit::Sprite(s.off, "button_grey");
  kit::Label(kit::Rect("Text", s.off->transform(), {0, 4}, {180, 70}), "button", "OFF");
  return s;
}

// One size for the links keeps the grid even: at x = -200 and 200, buttons 380 wide leave 20
// between the columns.
engine::Button* LinkButton(Transform* panel, const std::string& name, const std::string& caption, Vector2 at,
                           const char* sprite = "button_blue") {
  return kit::SpriteButton(name, panel, at, {380, 112}, sprite, caption);
}

}  // namespace

// Only the function is handed over, so nothing is built until the path is asked for. This must run
// before that first request.
void MainSettingDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainSettingDialogTemplate::Build(Transform* parent) {
  GameObject* root = kit::Stretch(MainSettingDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<MainSettingView>();
  kit::Popup popup = kit::PopupFrame(root, {940, 1560}, "Settings");
  Transform* p = popup.panel->transform();
  view->closeButton = popup.close;

  Switch music = SwitchRow(p, "Music", "Music", 560);
  Switch sound = SwitchRow(p, "Sound", "Sound effects", 430);
  Switch notify = SwitchRow(p, "Notification", "Notifications", 300);
  Switch voice = SwitchRow(p, "Voice", "Praise voice", 170);
  view->musicButton = music.button;
  view->musicOnGo = music.on;
  view->musicOffGo = music.off;
  view->soundButton = sound.button;
  view->soundOnGo = sound.on;
  view->soundOffGo = sound.off;
  view->notificationButton = notify.button;
  view->notificationOnGo = notify.on;
  view->notificationOffGo = notify.off;
  view->voiceButton = voice.button;
  view->voiceOnGo = voice.on;
  view->voiceOffGo = voice.off;

  // Both voice buttons sit under this one object, so toggling it shows or hides the pair together.
  GameObject* voiceSelect = kit::Rect("VoiceSelect", p, {0, 40}, {780, 120});
  view->voiceSelect = voiceSelect;
  // The chosen voice shows its coloured face; the other one's face goes clear over a light chip.
  auto voiceButton = [&](const char* name, float x, const char* face, const char* caption) {
    // The chip is a sibling made before the button, not its child, so it stays visible when the
    // button's face goes clear.
    kit::Sprite(kit::Rect(std::string(name) + "Chip", voiceSelect->transform(), {x, 0}, {340, 110}), "cell");
    engine::Button* button = kit::SpriteButton(name, voiceSelect->transform(), {x, 0}, {340, 110}, face);
    kit::Label(kit::Rect("Text", button->transform(), {0, 6}, {300, 80}), "button", caption, "ink");
    return button;
  };
  view->maleVoice = voiceButton("MaleVoice", -200, "button_orange", "Male voice");
  view->femaleVoice = voiceButton("FemaleVoice", 200, "button_pink", "Female voice");

  kit::Fill(kit::Rect("Divider", p, {0, -60}, {780, 4}), "inkSoft", 0.25f);

  view->howToPlayButton = LinkButton(p, "HowToPlayButton", "How to play", {-200, -150}, "button_green");
  view->rateUsButton = LinkButton(p, "RateUsButton", "Rate us", {200, -150}, "button_orange");
  view->shareButton = LinkButton(p, "ShareButton", "Share", {-200, -280});
  view->contactUsButton = LinkButton(p, "ContactUsButton", "Contact us", {200, -280});
  view->faqButton = LinkButton(p, "FaqButton", "FAQ", {-200, -410});
  view->privacyPolicyButton = LinkButton(p, "PrivacyPolicyButton", "Privacy", {200, -410});
  view->termsOfServiceButton = LinkButton(p, "TermsOfServiceButton", "Terms", {-200, -540});
  view->restoreButton = LinkButton(p, "RestoreButton", "Restore", {200, -540}, "button_purple");

  // The social links take the last row when a build enables them; each has its two looks.
  auto social = [&](const std::string& name, const char* linkCaption, const char* unlinkCaption, float x,
                    engine::Ref<GameObject>& loginGo, engine::Ref<GameObject>& logoutGo) {
    // The caption is empty because the Login and Logout children carry the text, and one of them
    // is meant to show at a time.
    engine::Button* button = LinkButton(p, name, "", {x, -660}, "button_purple");
    GameObject* in = kit::Rect("Login", button->transform(), {0, 6}, {340, 90});
    kit::Label(in, "button", linkCaption);
    GameObject* out = kit::Rect("Logout", button->transform(), {0, 6}, {340, 90});
    kit::Label(out, "button", unlinkCaption);
    // The two looks go out through reference parameters, straight into the view's fields, since
    // the return value is taken by the button.
    loginGo = in;
    logoutGo = out;
    return button;
  };
  view->fbConnectButton = social("FbConnectButton", "Link Facebook", "Unlink", -200, view->fbLoginGo, view->fbLogoutGo);
  view->appleConnectButton =
      social("AppleConnectButton", "Link Apple", "Unlink", 200, view->appleLoginGo, view->appleLogoutGo);

  // The text is a placeholder; MainSettingDialog::VersionLine makes the real line.
  view->versionText = kit::Label(kit::Rect("Version", p, {0, -735}, {700, 60}), "caption", "Version");

  // Added last, so the view and its references are complete before the dialog component exists.
  root->AddComponent<MainSettingDialog>();
  return root;
}
