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
#include "support/ui_driver.h"

namespace qmtest {

// The runtime object, the dialog stack and every screen template over a tuning row of the test's
// choosing; prompts and shop requests are recorded.
class ScreensTest : public CoreSceneTest {
 protected:
  // Columns of the tuning row.
  enum Tuning {
    LEVEL_RV_COIN = 1,
    LEVEL_EXTRA_COIN = 6,
    STACK_HINT1_COST = 18,
    STACK_HINT2_COST = 19,
    STACK_HINT3_COST = 20,
    NICKNAME_MAX_CHAR = 21,
    IS_MAIMAI_OPEN = 24,
    FIRST_FB_RWD = 25,
    WATCH_ADS_ENERGY = 32,
    ENERGY_CAP = 33,
    ENERGY_STEP = 34,
    ENERGY_COIN = 35,
    HB_LIMIT = 37,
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
    listeners.push_back(
        bus->Listen<UIEvents::ShowPromptText>([this](const UIEvents::ShowPromptText& e) { prompts.push_back(e.text); }));
    listeners.push_back(bus->Listen<SceneEvents::OpenShopDialog>([this](const SceneEvents::OpenShopDialog&) { ++shopOpens; }));
  }
  ~ScreensTest() override {
    engine::Engine::Get().Reset();
    RuntimeHooks::Reset();
    DesktopNativePlugin::Get().ResetForTesting();
  }

  // The game's own English string table.
  void LoadStrings() {
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/content/tables/0/string.txt");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("string", text.str()).ok);
    LocalizationManager* strings = LocalizationManager::Instance();
    strings->SetStringTable(&TableManager::Instance().GetString());
    strings->Init();
    Step(3);
  }

  static void LoadTuning(const std::map<int, int>& values) {
    std::vector<std::string> cells(38, "0");
    cells[0] = "1";
    for (auto [k, v] : values) cells[k] = std::to_string(v);
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "\t" : "") + cells[i];
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("game_config", row + "\n").ok);
  }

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
