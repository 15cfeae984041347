#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/player_scene_events.h"
#include "data/tables/table_manager.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/desktop/desktop_test_layers.h"
#include "platform/platform.h"
#include "runtime/account_logic.h"
#include "runtime/ads_logic.h"
#include "runtime/game_runtime.h"
#include "runtime/game_server_calls.h"
#include "runtime/pay_manager.h"
#include "runtime/scene_logic.h"
#include "screens/meta/meta_screens.h"
#include "screens/meta/shipping_dialog.h"
#include "server/server_fixture.h"
#include "support/core_scene_test.h"
#include "support/loopback_http_server.h"
#include "support/source_files.h"
#include "support/ui_driver.h"
#include "ui/main_waiting_dialog.h"
#include "ui/ui_dialogs.h"

namespace qmtest {

// The game as far as the shop needs it, against our game server on loopback: a guest logged in
// through the desktop stand-in, the shipped shop table, the purchase service, the ads logic, the
// waiting overlay, scene routing and the meta templates.
class ShopTest : public CoreSceneTest {
 protected:
  ShopTest() {
    MetaScreens::Register();
    UIDialogs::Register();
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("iap_store", ShippedTable("iap_store")).ok);
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("game_config", ShippedTable("game_config")).ok);
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("string", ShippedTable("string")).ok);
    Boot();
  }
  ~ShopTest() override {
    engine::WebClient::Get().AbortAll();
    GameServerCalls::baseUrlForTesting.clear();
    DesktopNativePlugin::Get().ResetForTesting();
  }

  // One run of the game up to a finished login, the player data loaded from the folder first.
  void Boot() {
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    DesktopNativePlugin::Get().ResetForTesting();
    ASSERT_TRUE(fx.ok);
    NetwrokManager::Instance();
    GameServerCalls::baseUrlForTesting = "http://127.0.0.1:" + std::to_string(fx.server->port()) + "/api/quillmoor/";
    auto* platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
    platform->InitLoginSdk("http://127.0.0.1:" + std::to_string(fx.server->port()), "true");
    LocalizationManager::Instance()->SetStringTable(&TableManager::Instance().GetString());
    LocalizationManager::Instance()->Init();
    runtime = GameRuntime::Instance();
    runtime->GetAccount().Init(GameRuntime::GetAccountFilePath());
    runtime->GetUserData().Init(GameRuntime::GetUserDataFilePath());
    runtime->AddLogic<AdsLogic>();
    runtime->AddLogic<SceneLogic>();
    int result = -1;
    runtime->AddLogic<AccountLogic>()->Login(Account::kvGuest, [&result](bool r) { result = r; });
    ASSERT_TRUE(PollUntil([&] { return result != -1; }, [this] { Step(); }));
    ASSERT_EQ(result, 1);
    pay = PayManager::Instance();
    pay->Init();
    ui = UIManager::Instance();
    MainWaitingDialog::HideWaiting(true);
    recorder = engine::GameObject::Create("ShopTestRecorder")->AddComponent<Recorder>();
    recorder->GetEventComp()->Listen<SceneEvents::OpenShippingDialog>(
        [this](const SceneEvents::OpenShippingDialog&) { ++shippingRequests; });
    recorder->GetEventComp()->Listen<UIEvents::ShowPromptText>(
        [this](const UIEvents::ShowPromptText& e) { prompts.push_back(e.text); });
    recorder->GetEventComp()->Listen<BIEvents::IAPFinish>(
        [this](const BIEvents::IAPFinish& e) { finishes.push_back(e.reason); });
    recorder->GetEventComp()->Listen<UIEvents::PlayFlyHintAnim>([this](const UIEvents::PlayFlyHintAnim& e) {
      hintFlights.push_back(e.type);
      if (e.onComplete) e.onComplete();
    });
  }

  // Steps frames (with a little real time for the server's replies) until `done`.
  bool StepUntil(const std::function<bool()>& done) {
    return PollUntil(done, [this] { Step(); });
  }
  // A third of a second for an opening clip and for what was just asked to go out, then until every
  // reply in flight has reached its callback, without the game clock running far ahead.
  void Settle() {
    Step(20);
    ASSERT_TRUE(StepUntilAllAnswered([this] { Step(); })) << "a reply never came";
  }

  UserData& User() { return runtime->GetUserData(); }
  // A paid, undelivered order on the server for the logged-in player.
  void PaidOrderOnServer(const std::string& orderId, const std::string& prodId) {
    auto& account = runtime->GetAccount();
    auto reply = fx.Post("create_order", {{"userId", account.UserId()},
                                          {"clientId", "desktop"},
                                          {"authorCode", account.AuthorCode()},
                                          {"orderId", orderId},
                                          {"prodId", prodId},
                                          {"prodPrice", 0.99},
                                          {"prodCount", "1"}});
    ASSERT_EQ(reply["code"], 0) << fx.lastText;
  }
  int ServerOrderState(const std::string& orderId) {
    auto& account = runtime->GetAccount();
    auto reply = fx.Post("get_order_data", {{"userId", account.UserId()},
                                            {"clientId", "desktop"},
                                            {"authorCode", account.AuthorCode()},
                                            {"orderId", orderId}});
    return reply["code"] == 0 ? reply["data"]["state"].get<int>() : -1;
  }
  // The saved file read back as a new run would read it.
  std::unique_ptr<UserData> SavedUser() {
    auto saved = std::make_unique<UserData>();
    saved->Init(GameRuntime::GetUserDataFilePath());
    return saved;
  }

  struct Recorder : MonoBehaviourBase {};

  ThreadSafeLogRecorder log;
  ServerFixture fx;
  GameRuntime* runtime = nullptr;
  PayManager* pay = nullptr;
  UIManager* ui = nullptr;
  Recorder* recorder = nullptr;
  int shippingRequests = 0;
  std::vector<std::string> prompts;
  std::vector<BIEvents::IAPFinish::Reason> finishes;
  std::vector<ReusableGameObjectType> hintFlights;
  UIDriver driver{[this] { Step(); }};
};

}  // namespace qmtest
