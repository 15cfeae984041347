#pragma once

#include <string>
#include <vector>

#include "core/logic_base.h"
#include "core/shift_dir.h"
#include "data/base_puzzle_data.h"
#include "runtime/tab_navigation_page.h"

class GameDialogBase;
class GameEvent;

// Scene routing: turns every scene request (SceneEvents) into a push or a switch of the named dialog
// template, then hands the pushed dialog the request (GameDialogBase::OnSceneRouted) so that the screen
// runs its own Init from it. Routing never names a screen class. It also keeps the tab bar's page, the
// music and the analytics of the moves in step.
//
// Three kinds of move: the four tab pages replace the whole stack; the puzzle screen and the level map
// start from an empty stack, the level-clear and how-to-play screens lie over what is shown; every other
// screen is an overlay pushed on top.
//
// Attach it to the runtime object (GameRuntime::Instance()->AddLogic<SceneLogic>()); it listens from then
// until its object goes. A request whose template is not registered logs once per template and opens
// nothing; the rest of its handler still runs.
class SceneLogic : public LogicBase {
 public:
  // One request kind as routing handles it: the template pushed (for the per-mode screens, the Stack
  // one) and how.
  struct Route {
    std::string event;
    std::string templateName;
    bool clearOther = false;
    // Handlers that empty the stack themselves first (puzzle screen, level map).
    bool clearedFirst = false;
    // Slides by the request's shiftDir; otherwise the push uses None.
    bool usesShiftDir = false;
  };
  // Every request of the catalogue, in the catalogue's order of kinds: pages, level screens, overlays.
  static const std::vector<Route>& Routes();

  // "Main_" + mode word + suffix ("_Puzzle_Dialog", ...); "" for a type outside the four modes.
  static std::string ModeTemplate(PuzzleType type, const std::string& suffix);

  // Pushes "Dialogs/<name>" and hands it the request; none (logged once per name) when the template is
  // not registered.
  static GameDialogBase* Open(const std::string& name, const GameEvent& request, ShiftDir dir = ShiftDir::None,
                              bool clearOther = false, bool clearWithAnim = false);

  // The dialog that delivers purchases is open (a second delivery request is dropped meanwhile).
  static constexpr const char* SHIPPING_DIALOG = "Shipping_Dialog";

 protected:
  void Awake() override;
  void registerEvents() override;
};
