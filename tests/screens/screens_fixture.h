#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/tables/table_manager.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "screens/meta/meta_screens.h"
#include "screens/stack/stack_screens.h"
#include "support/core_scene_test.h"
#include "support/source_files.h"
#include "support/tuning_row.h"
#include "support/ui_driver.h"

namespace qmtest {

// The runtime object, the dialog stack and every screen template over a tuning row of the test's
// choosing; prompts and shop requests are recorded.
class ScreensTest : public CoreSceneTest {
 protected:
  // Columns of the tuning row.
  enum Tuning {
    LEVEL_RV_COIN = TableGameConfigDef::ID_LEVEL_RV_COIN,
    LEVEL_EXTRA_COIN = TableGameConfigDef::ID_LEVEL_EXTRA_COIN_GP,
    STACK_HINT1_COST = TableGameConfigDef::ID_STACK_HINT1_COST,
    STACK_HINT2_COST = TableGameConfigDef::ID_STACK_HINT2_COST,
    STACK_HINT3_COST = TableGameConfigDef::ID_STACK_HINT3_COST,
    NICKNAME_MAX_CHAR = TableGameConfigDef::ID_NICKNAME_MAX_CHAR,
    IS_MAIMAI_OPEN = TableGameConfigDef::ID_IS_MAIMAI_OPEN,
    FIRST_FB_RWD = TableGameConfigDef::ID_FIRST_FB_RWD,
    WATCH_ADS_ENERGY = TableGameConfigDef::ID_LIGHTNING_WATCH_ADS_COUNT,
    ENERGY_CAP = TableGameConfigDef::ID_LIGHTNING_RECOVERLIMIT_COUNT,
    ENERGY_STEP = TableGameConfigDef::ID_LIGHTNING_RECOVER_TIME,
    ENERGY_COIN = TableGameConfigDef::ID_ENERGY_COIN,
    HB_LIMIT = TableGameConfigDef::ID_HB_LIMIT,
  };

  explicit ScreensTest(std::map<int, int> tuning = {}) {
    RuntimeHooks::Reset();
    DesktopNativePlugin::Get().ResetForTesting();
    std::map<int, int> row = {{ENERGY_CAP, 5}, {ENERGY_STEP, 60}};
    for (auto [k, v] : tuning) row[k] = v;
    LoadTuning(row);
    LoadStrings();
    runtime = GameRuntime::Instance();
    data = &runtime->GetUserData();
    UIManager::Instance();
    // The puzzle manager installs its word list as the models' lookup when it wakes: it wakes here,
    // before a test installs its own.
    PuzzleManager::Instance();
    StackScreens::Register();
    MetaScreens::Register();
    EventManager* bus = EventManager::Instance();
    listeners.push_back(bus->Listen<UIEvents::ShowPromptText>(
        [this](const UIEvents::ShowPromptText& e) { prompts.push_back(e.text); }));
    listeners.push_back(
        bus->Listen<SceneEvents::OpenShopDialog>([this](const SceneEvents::OpenShopDialog&) { ++shopOpens; }));
  }
  ~ScreensTest() override {
    engine::Engine::Get().Reset();
    RuntimeHooks::Reset();
    DesktopNativePlugin::Get().ResetForTesting();
  }

  // The game's own English string table.
  void LoadStrings() {
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("string", ShippedTable("string")).ok);
    LocalizationManager* strings = LocalizationManager::Instance();
    strings->SetStringTable(&TableManager::Instance().GetString());
    strings->Init();
    Step(3);
  }

  static void LoadTuning(const std::map<int, int>& values) { LoadTuningRow(values); }

  void SetCoins(int value) {
    data->ClearCoin();
    if (value > 0) data->AddCoin(value, "test");
  }
  void SetEnergy(int value) {
    data->ConsumeEnergy(data->Energy());
    if (value > 0) data->AddEnergy(value, "test");
  }
  // The ad box started with a video loaded.
  void StartAds() {
    runtime->InitAds();
    Step(2);
  }

  // The path of a child of a dialog's object, for the UI driver.
  static std::string PathIn(const engine::Component* dialog, const std::string& child) {
    return dialog->gameObject()->Path() + "/" + child;
  }

  // The dialog of that class on the stack's top, or none.
  template <class T>
  T* Top() const {
    GameDialogBase* top = UIManager::Instance()->GetTop();
    return top ? dynamic_cast<T*>(top) : nullptr;
  }

  GameRuntime* runtime = nullptr;
  UserData* data = nullptr;
  std::vector<std::shared_ptr<EventListener>> listeners;
  std::vector<std::string> prompts;
  int shopOpens = 0;
  UIDriver driver{[this] { Step(); }};
};

}  // namespace qmtest
