#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/logic_base.h"
#include "data/account.h"
#include "engine/task.h"
#include "runtime/server_result.h"

class UserData;

// Logs the player in through the native account platform, fetches the cloud copy of the player data,
// merges it with the local copy, stores the account and announces the sync; afterwards it uploads the
// data whenever the saving logic asks. A failed guest login is retried every 5 s; a social failure
// (a message beginning with "socail") is not, and neither is a user id the game cannot hold.
//
// Every attempt has its own number: an answer (native or cloud) of an attempt that a newer one, or
// the time-out, has replaced is dropped. Every caller of Login hears one outcome: its attempt's, or
// false when a newer attempt replaced it.
class AccountLogic : public LogicBase {
 public:
  enum class State { waitLogin = 0, logging = 1, loginFailed = 2, socailLoginFailed = 3, logged = 4 };
  using Callback = std::function<void(bool)>;
  using Json = nlohmann::ordered_json;

  static constexpr float RELOGIN_INTERVAL = 5.0f;
  // Real seconds a native login may take before it counts as failed.
  static constexpr float LOGIN_TIMEOUT = 30.0f;

  void Login(Account::LoginType loginType, Callback callback);
  void OnLoginSuccess(const std::string& loginfo, Account::LoginType loginType, Callback callback);
  void OnLoginFailed(const std::string& msg);
  void GetCloudUserData(const Account& account, Callback callback);
  // userData is the cloud copy; isCreate: the server held none.
  void ChangeAccount(const Account& account, const UserData& userData, bool isCreate);
  // onStored (may be empty) gets whether the server took the upload.
  void SaveCloudUserData(const Account& account, const UserData* userData, Callback onStored = nullptr);
  void LogOutSocail(Account::LoginType type);
  bool IsLogin() const { return isLogin; }
  State state() const { return state_; }
  const Json& SdkLoginInfo() const { return sdkLoginInfo; }

  // Whether the cloud copy replaces the local one. The server holding nothing keeps the local data
  // (it is uploaded next); another player's stored account takes the cloud's; for the same player the
  // copy with more progress wins (highest cleared Stack level, then the change counter), local on a tie.
  static bool CloudWins(const Account& stored, const Account& incoming, const UserData& local, const UserData& cloud,
                        bool isCreate);

  static const char* LoginTypeName(Account::LoginType type);

 protected:
  void registerEvents() override;
  void Awake() override;

 private:
  void StartAttempt(Account::LoginType loginType, Callback callback);
  engine::Task ReLogin();
  // Clears the dialogs and shows the hall again once the loading screen has finished.
  engine::Task ShowHallAfterCloudWin();
  void FetchCloud(const Account& account, Callback callback, int attempt);
  void OnCloudReply(bool ok, const std::string& text, const Account& account, const Callback& callback);
  // The failure of the current attempt: state, log, caller told.
  void FailAttempt(const std::string& msg, const Callback& callback);

  State state_ = State::waitLogin;
  Account::LoginType lastLoginType = Account::kvGuest;
  bool isLogin = false;
  Json sdkLoginInfo = Json::object();
  ServerResult lastFetch;
  int attempt_ = 0;
  // The caller of the attempt in flight, until that attempt has answered it.
  Callback caller_;
  // The platform answered with an identity the game cannot use: no automatic retries of it.
  bool refused_ = false;
  engine::TaskHandle timeout_;
  engine::TaskHandle hallAfterCloudWin_;
};
