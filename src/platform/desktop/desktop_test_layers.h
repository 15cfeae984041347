#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

// What a phone's ad box and pay sheet show, drawn on the desktop in our art over everything else
// (a root canvas of its own above every game layer). Each layer answers its callback once and then
// goes; a layer of the same kind that is still up is replaced (its callback is not called).
// Object names ("DesktopPaySheet/Panel/Buy") are fixed so tests can press them.
namespace DesktopTestLayers {

inline constexpr int SORTING_ORDER = 30500;
// A test video runs this long (real time) before its close button pays out.
inline constexpr double VIDEO_SECONDS = 5.0;

// The product, its price and "Buy" / "Cancel": onAnswer(true) for Buy.
engine::GameObject* ShowPaySheet(const std::string& product, const std::string& price,
                                 std::function<void(bool bought)> onAnswer);
// A full-screen card with a countdown; the close button answers completed once the countdown has
// run out, not completed before.
engine::GameObject* ShowRewardedVideo(std::function<void(bool completed)> onClose);
engine::GameObject* ShowInterstitial(std::function<void()> onClose);
// A strip along the bottom, `pixels` high on the screen.
engine::GameObject* ShowBanner(int pixels);
void HideBanner();
// Takes every layer away without answering (tests).
void HideAll();

// Auto-play's turn while a layer is up, taken as a player would: the video's close once its countdown
// has run out, the interstitial's close, the pay sheet's Buy. True while a layer covers the game (the
// game's own screens wait their turn); the banner covers nothing.
bool StepAutoPlay();

}  // namespace DesktopTestLayers
