#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/ui/sprite.h"
#include "runtime/tab_navigation_page.h"

// What the runtime's rules ask of the layers above the runtime (the UI shell's displays and tutorial
// overlay, the texture service). Each layer sets its hooks when it starts and clears them
// before whatever they capture goes away. An empty hook gives the safe answer written beside it, so
// the rules work (and every completion is called) before those layers exist.
struct RuntimeHooks {
  using SpriteCallback = std::function<void(std::shared_ptr<engine::Sprite>)>;

  // World position of the coin display's icon; empty or nullopt: there is no coin display.
  static inline std::function<std::optional<engine::Vector3>()> coinIconWorldPosition;
  // World position of the energy display's icon; empty or nullopt: the world origin.
  static inline std::function<std::optional<engine::Vector3>()> energyIconWorldPosition;
  // The tutorial overlay is showing; empty: not showing.
  static inline std::function<bool()> isGuideShowing;
  // A built-in avatar sprite by name; empty: no sprite (null).
  static inline std::function<std::shared_ptr<engine::Sprite>(const std::string&)> getAvatarSprite;
  // A downloaded picture by address, handed to the callback when it arrives; empty: never arrives.
  static inline std::function<void(const std::string&, SpriteCallback)> getNetImage;
  // Tells the tab bar which page scene routing switched to (None hides it); empty: there is no tab bar.
  static inline std::function<void(TabNavigationPage)> setTabPage;
  // Hides the combo layer with its clip, unforced (scene routing, on the way to the hall); empty: there is no
  // combo layer.
  static inline std::function<void()> hideComboLayer;

  // ---- start-up: what the app (which links every layer) does at its steps ----
  // Registers the templates of the layers above the runtime (step "preload", before the preload).
  static inline std::function<void()> registerTemplates;
  // Loads the floating layers, in their order (step "float layer"); empty: no layers.
  static inline std::function<void()> loadFloatLayers;
  // Loads the debug layer (step "debug" of a Debug build); empty: none.
  static inline std::function<void()> loadDebugLayer;

  static void Reset() {
    coinIconWorldPosition = nullptr;
    energyIconWorldPosition = nullptr;
    isGuideShowing = nullptr;
    getAvatarSprite = nullptr;
    getNetImage = nullptr;
    setTabPage = nullptr;
    hideComboLayer = nullptr;
    registerTemplates = nullptr;
    loadFloatLayers = nullptr;
    loadDebugLayer = nullptr;
  }
};
