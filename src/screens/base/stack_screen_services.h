#pragma once

#include <memory>
#include <string>

#include "runtime/bg_info.h"
#include "ui/top_flags.h"

namespace engine {
class Sprite;
}

// What the hall, map, level-clear and menu screens ask of the shell and the background service in
// one place: the top bar state under a dialog's name, the background of the skin in use and the tab
// bar. Each call does nothing while the layer it reaches is not loaded.
namespace StackScreenServices {

// The top bar's whole state becomes (tag, state), not immediately.
void SwitchTopBar(const std::string& tag, int state);
void PushTopBar(const std::string& tag, int state);
void PopTopBar(const std::string& tag);

// The background of the skin in use; none when the background table has no row for it.
std::shared_ptr<BGInfo> UsedSkinInfo();
// Shows the normal background root and changes to the skin in use at once; returns its info.
std::shared_ptr<BGInfo> ShowUsedSkin();
// Changes the shown background to the skin in use at once when another one is shown.
void ShowUsedSkinIfStale();
// The background shown now (the skin in use until the background service shows one).
std::shared_ptr<BGInfo> CurrentBgInfo();
// Fades the shown background to `info`.
void FadeToBackground(const BGInfo& info);
// The thumbnail "Textures/Thumbs/<resourceName>" of a background; none when it is missing.
std::shared_ptr<engine::Sprite> LoadThumb(const std::string& resourceName);

// The star picture of a map section: number (id - 1) modulo the number of star pictures.
std::shared_ptr<engine::Sprite> StarSprite(int id);

// Hides the tab bar (animated, forced).
void HideTabBar();
// Hides the combo widget at once, forced.
void HideComboLayer();

}  // namespace StackScreenServices
