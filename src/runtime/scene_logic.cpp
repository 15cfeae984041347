/*
 * Routes scene requests through one static table, in which each entry pairs a route's description
 * with the function that installs its listener. registerEvents walks that table; from then on a
 * handler checks that its template exists, does the record, reward or analytics work of its kind
 * of move, and calls SceneLogic::Open to push the dialog and hand it the request. Tab bar and
 * music change only after the push, so a push that yields no dialog leaves both as they were.
 * Per-mode screens build the template name from the puzzle type, whose numeric value indexes the
 * arrays below.
 */
#include "runtime/scene_logic.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>

#include "core/bi_events.h"
#include "core/class_name.h"
#include "core/event_manager.h"
#include "core/game_dialog_base.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/player_scene_events.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_mode_sources.h"
#include "data/puzzle_record.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "runtime/analytics_managers.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/level_clear_rewards.h"
#include "runtime/runtime_hooks.h"

using namespace SceneEvents;

namespace {

constexpr const char* TAG = "SceneLogic";
// Indexed by the numeric value of PuzzleType, so the order here must follow the enum. The words
// become part of template names and must match them letter for letter.
constexpr std::array<const char*, 4> MODE_WORDS = {"Stack", "Cross", "Connect", "Spell"};
// Same order as MODE_WORDS; these lower-case forms go into analytics event names.
constexpr std::array<const char*, 4> MODE_EVENTS = {"stack", "cross", "connect", "spell"};

// Guards the array lookups by puzzle type: a value that fails this test must not be used as an
// index into MODE_WORDS, MODE_EVENTS or the map handler's modes.
bool IsMode(PuzzleType type) {
  const int t = static_cast<int>(type);
  return t >= 0 && t < static_cast<int>(MODE_WORDS.size());
}

// Whether the template exists; the first miss of each name is logged.
bool Registered(const std::string& name) {
  // An empty name, which ModeTemplate gives for a type outside the modes, counts as missing
  // without a load being tried.
  if (!name.empty() && engine::Resources::Load("Dialogs/" + name)) return true;
  static std::set<std::string> reported;
  // insert reports true only for a name not yet in the set, which is what limits the warning to
  // one per name.
  if (reported.insert(name).second) engine::Log::Warning(TAG, "no dialog template \"" + name + "\": nothing opens");
  return false;
}

void Send(std::unique_ptr<GameEvent> event) { EventManager::GlobalSend(std::move(event)); }

void SetTabPage(TabNavigationPage page) {
  if (RuntimeHooks::setTabPage) RuntimeHooks::setTabPage(page);
}

// Without an audio manager the request is dropped, so routing works the same with no sound.
void PlayMusic(const char* clip) {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlayBGM(clip, true, 1.0f, false);
}

void ClearStack() {
  if (UIManager* ui = UIManager::Instance()) ui->ClearAllDialogs(false);
}

// The mode's record, or none (logged): only modes that keep progress have one.
PuzzleRecord* RecordOf(PuzzleType type) {
  // A missing runtime and a missing record end the same way, in null plus a warning, so callers
  // need a single check.
  GameRuntime* runtime = GameRuntime::Instance();
  PuzzleRecord* record = runtime ? runtime->GetUserData().GetPuzzleRecord(type) : nullptr;
  if (!record)
    engine::Log::Warning(TAG, "no progress record for puzzle type " + std::to_string(static_cast<int>(type)));
  return record;
}

// Progress is written at once, so a game killed before the next auto-save does not replay a cleared
// level: the Stack record with the player data, another mode's record where that mode keeps it.
void RecordChanged(PuzzleType type) {
  if (type == PuzzleType::MainStack) {
    Send(UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  } else {
    // Any outcome other than Written is logged and not retried here; the move to the next screen
    // goes on regardless.
    if (const RecordWrite write = PuzzleModeSources::SaveRecord(type); write != RecordWrite::Written)
      engine::Log::Warning(TAG, "the mode's record " + std::string(RecordWriteNote(write)));
  }
}

// The first-time report of a mode's level, counted once per level and device.
void TrackFirstTime(PuzzleType type, const std::string& what, int level) {
  const std::string name = std::string("fresh_") + MODE_EVENTS[static_cast<std::size_t>(type)] + "_" + what;
  AnalyticsValue::Map params = AnalyticsValue::Map::object();
  params["lv"] = level;
  const std::string flag = name + std::to_string(level);
  NewcomerTracker::TrackEventOnce(name, params, true, flag);
  NewcomerTracker::TrackEventOnceByTA(name, params, true, flag);
}

using Route = SceneLogic::Route;
using Listen = void (*)(EventRegistrar, const Route&);

// One row of the routing table. The listener receives the route when it is installed, so a generic
// listener can serve many templates.
struct Entry {
  Route route;
  Listen listen;
};

// ---- pages: the stack is replaced ----------------------------------------------------------------

template <class E, TabNavigationPage PAGE>
void ListenPage(EventRegistrar h, const Route& route) {
  // The template name is copied into the handler, so the handler does not hold on to the route it
  // was installed with.
  h->Listen<E>([name = route.templateName](const E& e) {
    // Tested before any side effect: a missing template must not hide the combo layer, report a
    // visit or clear the current screens.
    if (!Registered(name)) return;
    if constexpr (PAGE == TabNavigationPage::Hall) {
      if (RuntimeHooks::hideComboLayer) RuntimeHooks::hideComboLayer();
      Send(BIEvents::LogEnterMain::Create());
    }
    bool clearWithAnim = false;
    // Only some page requests have a fade field. The requires test picks them at compile time, and
    // the others clear the stack without animation.
    if constexpr (requires { e.fade; }) clearWithAnim = e.fade;
    // The push itself replaces the stack here (clearOther is true), unlike the puzzle and map
    // handlers, which empty it beforehand.
    if (!SceneLogic::Open(name, e, e.shiftDir, true, clearWithAnim)) return;
    SetTabPage(PAGE);
    if constexpr (PAGE == TabNavigationPage::Hall) PlayMusic("m_main");
    if constexpr (PAGE == TabNavigationPage::Shop) Send(BIEvents::LogUIOpen::Create(BIEvents::LogUIOpen::Reason::SHOP));
  });
}

// ---- level screens ------------------------------------------------------------------------------

void ListenPuzzle(EventRegistrar h, const Route&) {
  h->Listen<SwitchToPuzzleDialog>([](const SwitchToPuzzleDialog& e) {
    // The level is recorded and saved before any screen check, so progress holds even if the
    // template is missing or the clear screen below takes over.
    if (PuzzleRecord* record = RecordOf(e.puzzleType)) {
      record->SetLevel(e.level);
      record->SetLastPlayLevel(e.level);
      RecordChanged(e.puzzleType);
    }
    // A first clear whose screen a kill kept from the player: that screen comes first, granting
    // nothing again; its continue then enters this level (already paid for at the energy gate).
    if (const std::optional<int> owed = LevelClearRewards::PendingScreen(e.puzzleType)) {
      engine::Log::Info(TAG, "showing the clear screen of level " + std::to_string(*owed) + " first");
      // Sent as a request of its own, so ListenSettlement does the record and opening steps as for
      // any other clear. Returning afterwards keeps the puzzle screen from being pushed as well.
      Send(SwitchToSettlementDialog::Create(e.puzzleType, *owed, true, 0));
      return;
    }
    const bool mode = IsMode(e.puzzleType);
    const std::string name = SceneLogic::ModeTemplate(e.puzzleType, "_Puzzle_Dialog");
    // Only a real mode can stop here. For a type outside the four modes nothing is opened, yet the
    // stack is still emptied, the tab bar hidden and the game music started.
    if (mode && !Registered(name)) return;
    // Must come before Open, which is called with its default of leaving other dialogs in place;
    // clearing afterwards would remove the new puzzle screen too.
    ClearStack();
    if (mode) {
      TrackFirstTime(e.puzzleType, "enter_level", e.level);
      // The mode test above limits the type to the four cases. A new mode needs a case here as
      // well as entries in the word and event arrays.
      switch (e.puzzleType) {
        case PuzzleType::MainStack: Send(BIEvents::LogStackEnterLevel::Create(e.level)); break;
        case PuzzleType::MainCross: Send(BIEvents::LogCrossEnterLevel::Create(e.level)); break;
        case PuzzleType::MainConnect: Send(BIEvents::LogConnectEnterLevel::Create(e.level)); break;
        case PuzzleType::MainSpell: Send(BIEvents::LogSpellEnterLevel::Create(e.level)); break;
      }
      if (!SceneLogic::Open(name, e)) return;
    }
    SetTabPage(TabNavigationPage::None);
    PlayMusic("m_game");
  });
}

void ListenMap(EventRegistrar h, const Route&) {
  h->Listen<SwitchToMapDialog>([](const SwitchToMapDialog& e) {
    const bool mode = IsMode(e.puzzleType);
    const std::string name = SceneLogic::ModeTemplate(e.puzzleType, "_Map_Dialog");
    // As for the puzzle screen, a mode without a template leaves the current screens alone, while
    // a type outside the modes still clears the stack and hides the tab bar.
    if (mode && !Registered(name)) return;
    ClearStack();
    if (mode) {
      using Mode = BIEvents::LogEnterMap::Mode;
      // Listed in the order of MODE_WORDS because the puzzle type indexes it; a different order
      // would report the wrong mode.
      constexpr std::array<Mode, 4> modes = {Mode::STACK, Mode::CROSS, Mode::CONNECT, Mode::SPELL};
      Send(BIEvents::LogEnterMap::Create(modes[static_cast<std::size_t>(e.puzzleType)]));
      if (!SceneLogic::Open(name, e)) return;
    }
    SetTabPage(TabNavigationPage::None);
  });
}

void ListenSettlement(EventRegistrar h, const Route&) {
  h->Listen<SwitchToSettlementDialog>([](const SwitchToSettlementDialog& e) {
    // A clear grants itself when it happens, in every mode: it is not granted again here.
    if (RecordOf(e.puzzleType)) {
      // Runs ahead of the template check, so a missing clear screen does not cost the player the
      // record of the clear.
      LevelClearRewards::Grant(e.puzzleType, e.level, e.firstPass);
      // A record kept apart goes only once the player data, which can give it back its pass, is kept.
      if (e.puzzleType != PuzzleType::MainStack) {
        (void)LevelClearRewards::SaveClear(e.puzzleType, e.level);
      } else {
        RecordChanged(e.puzzleType);
      }
    }
    const bool mode = IsMode(e.puzzleType);
    const std::string name = SceneLogic::ModeTemplate(e.puzzleType, "_Settlement_Dialog");
    if (mode && !Registered(name)) return;
    if (mode) {
      TrackFirstTime(e.puzzleType, "pass_level", e.level);
      // No ClearStack before this, so the clear screen lies over the puzzle that was just
      // finished.
      if (!SceneLogic::Open(name, e)) return;
    }
    SetTabPage(TabNavigationPage::None);
  });
}

void ListenHowToPlay(EventRegistrar h, const Route&) {
  h->Listen<OpenHowToPlayDialog>([](const OpenHowToPlayDialog& e) {
    // A type outside the modes is ignored altogether here, because this handler has no stack, tab
    // bar or music to change.
    if (!IsMode(e.puzzleType)) return;
    const std::string name = SceneLogic::ModeTemplate(e.puzzleType, "_How_To_Play_Dialog");
    if (Registered(name)) SceneLogic::Open(name, e);
  });
}

// ---- overlays: pushed over what is shown -----------------------------------------------------------

template <class E>
void ListenOverlay(EventRegistrar h, const Route& route) {
  h->Listen<E>([name = route.templateName](const E& e) {
    if (!Registered(name)) return;
    GameDialogBase* opened = SceneLogic::Open(name, e);
    // Opening reports exist for just two of the overlays. They are chosen at compile time and sent
    // only when a dialog was really pushed.
    if constexpr (std::is_same_v<E, OpenMainSkinDisplayDialog>) {
      if (opened) Send(BIEvents::LogUIOpen::Create(BIEvents::LogUIOpen::Reason::SKIN));
    }
    if constexpr (std::is_same_v<E, OpenShopDialog>) {
      if (opened) Send(BIEvents::LogUIOpen::Create(BIEvents::LogUIOpen::Reason::SHOP));
    }
  });
}

void ListenShipping(EventRegistrar h, const Route& route) {
  h->Listen<OpenShippingDialog>([name = route.templateName](const OpenShippingDialog& e) {
    // The open delivery dialog sends the orders still waiting itself once it is done.
    if (UIManager* ui = UIManager::Instance()) {
      // Compares by dialog name over the whole stack, so the delivery dialog is found even when
      // another dialog lies above it. The null test skips references whose dialog is already gone.
      for (const auto& ref : ui->dialogs()) {
        if (const GameDialogBase* d = ref.Get(); d && d->DialogName() == name) return;
      }
    }
    if (Registered(name)) SceneLogic::Open(name, e);
  });
}

// The three flags are clearOther, clearedFirst and usesShiftDir, in Route's field order. Pages
// replace the stack during the push and slide in the direction the request gives.
template <class E>
Entry Page(const char* name, Listen listen) {
  return {{ClassNameOf<E>(), name, true, false, true}, listen};
}
// clearedFirst describes what the listener does and does not cause it: a row's flag and the
// ClearStack call in its handler have to be changed together.
template <class E>
Entry Level(const char* stackName, bool clearedFirst, Listen listen) {
  return {{ClassNameOf<E>(), stackName, false, clearedFirst, false}, listen};
}
// With no listener given, the generic ListenOverlay for the event type is used; shipping passes
// its own to refuse a second dialog.
template <class E>
Entry Overlay(const char* name, Listen listen = &ListenOverlay<E>) {
  return {{ClassNameOf<E>(), name, false, false, false}, listen};
}

const std::vector<Entry>& Entries() {
  using P = TabNavigationPage;
  // Built once on first use and then constant, so references to its rows stay valid. Level rows
  // name the Stack template only as a description, since their handlers ask ModeTemplate for the
  // real name. A new request needs a row here, or nothing listens for it.
  static const std::vector<Entry> entries = {
      Page<SwitchToGameHallDialog>("Main_Dialog", &ListenPage<SwitchToGameHallDialog, P::Hall>),
      Page<SwitchToMainSkinDialog>("Main_Skin_Dialog", &ListenPage<SwitchToMainSkinDialog, P::Skin>),
      Page<SwitchToMainShopDialog>("Main_Shop_Dialog", &ListenPage<SwitchToMainShopDialog, P::Shop>),
      Page<SwitchToMainInfoDialog>("Main_Info_Dialog", &ListenPage<SwitchToMainInfoDialog, P::Info>),

      Level<SwitchToPuzzleDialog>("Main_Stack_Puzzle_Dialog", true, &ListenPuzzle),
      Level<SwitchToMapDialog>("Main_Stack_Map_Dialog", true, &ListenMap),
      Level<SwitchToSettlementDialog>("Main_Stack_Settlement_Dialog", false, &ListenSettlement),
      Level<OpenHowToPlayDialog>("Main_Stack_How_To_Play_Dialog", false, &ListenHowToPlay),

      Overlay<OpenSettingDialog>("Main_Setting_Dialog"),
      Overlay<OpenGameMenuDialog>("Game_Menu_Dialog"),
      Overlay<OpenMainSkinDisplayDialog>("Main_Skin_Display_Dialog"),
      Overlay<OpenCashBalanceDialog>("Cash_Balance_Dialog"),
      Overlay<OpenCashRewardDialog>("Cash_Reward_Dialog"),
      Overlay<OpenCashOutDialog>("Cash_Out_Dialog"),
      Overlay<OpenCashPopupDialog>("Cash_Popup_Dialog"),
      Overlay<OpenPaypalCashTipsDialog>("Paypal_Cash_Tips_Dialog"),
      Overlay<OpenTransactionRecordDialog>("Transcation_Record_Dialog"),
      Overlay<OpenRateUsDialog>("Rate_Us_Dialog"),
      Overlay<OpenRewardedAdToCoinDialog>("Rewarded_Ad_To_Coin_Dialog"),
      Overlay<OpenRewardedAdToEnergyDialog>("Rewarded_Ad_To_Energy_Dialog"),
      Overlay<OpenRewardedAdSuccessDialog>("Rewarded_Ad_Success_Dialog"),
      Overlay<OpenCommonRuleDialog>("Common_Rule_Dialog"),
      Overlay<OpenCommonMessageDialog>("Common_Message_Dialog"),
      Overlay<OpenConnectSocailDialog>("Connect_Socail_Dialog"),
      Overlay<OpenUserAgreementDialog>("User_Agreement_Dialog"),
      Overlay<OpenUserInfoDialog>("UserInfo_Dialog"),
      Overlay<OpenProfilePhotoDialog>("ProfilePhoto_Dialog"),
      Overlay<OpenNickNameDialog>("NickName_Dialog"),
      Overlay<OpenDictionaryDialog>("Dictionary_Dialog"),
      Overlay<OpenExtraWordDialog>("Extra_Word_Dialog"),
      Overlay<OpenDailyBonusDialog>("Daily_Bonus_Dialog"),
      Overlay<OpenShopDialog>("Pop_Shop_Dialog"),
      Overlay<OpenShippingDialog>(SceneLogic::SHIPPING_DIALOG, &ListenShipping),
  };
  return entries;
}

}  // namespace

const std::vector<SceneLogic::Route>& SceneLogic::Routes() {
  // A copy of the table without the listener functions, made on the first call and kept for the
  // life of the program.
  static const std::vector<Route> routes = [] {
    std::vector<Route> out;
    for (const Entry& entry : Entries()) out.push_back(entry.route);
    return out;
  }();
  return routes;
}

std::string SceneLogic::ModeTemplate(PuzzleType type, const std::string& suffix) {
  if (!IsMode(type)) return {};
  // A type of value 1 with "_Map_Dialog" gives "Main_Cross_Map_Dialog".
  return std::string("Main_") + MODE_WORDS[static_cast<std::size_t>(type)] + suffix;
}

GameDialogBase* SceneLogic::Open(const std::string& name, const GameEvent& request, ShiftDir dir, bool clearOther,
                                 bool clearWithAnim) {
  UIManager* ui = UIManager::Instance();
  // Checked again although most handlers already did, because Open is public and can be called
  // directly. A null result covers a missing UI manager, a missing template and a failed push
  // alike.
  if (!ui || !Registered(name)) return nullptr;
  GameDialogBase* dialog = ui->PushDialog<GameDialogBase>(name, dir, clearOther, clearWithAnim);
  // Runs after the push, so the dialog already exists in the stack when it receives its request.
  // The request is passed by reference, and a dialog that needs it later has to copy what it
  // wants.
  if (dialog) dialog->OnSceneRouted(request);
  return dialog;
}

void SceneLogic::Awake() {
  LogicBase::Awake();
  // Before any screen reads a mode's record: a clear a kill left half written is made whole or dropped.
  LevelClearRewards::SettleAfterKill();
}

void SceneLogic::registerEvents() {
  EventRegistrar holder = GetEventComp();
  // All listeners go through this object's own event component, which ties them to the object that
  // carries the logic.
  for (const Entry& entry : Entries()) entry.listen(holder, entry.route);
}
