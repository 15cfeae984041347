#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/native_plugin.h"

// The desktop stand-in of the native plug-in. Device answers come from this machine (the device id
// is kept in the data folder, so it is stable per data folder; language and country from the locale
// environment). The guest login asks our game server for an identity and answers "onLoginSuccess"
// with {"userId","authorCode"}; social logins fail. The ad box answers to "AdManager" as the phone's
// does: loads succeed (or fail, with the deployment setting "desktop_ads_fail_load"). Shown ads and
// payments appear on screen (DesktopTestLayers: a test video with its countdown, an interstitial, a
// banner strip, a pay sheet) when the run draws pixels, and are answered at once otherwise: a video
// watched to the end, an interstitial shown and closed, a payment bought. A bought payment is first
// recorded on our game server as a paid order. Tests script answers; the deployment setting
// "desktop_pay_fail" fails every payment. Notifications, share, e-mail and rating are recorded and
// logged. Every answer arrives on a later frame through the engine's native message queue.
class DesktopNativePlugin {
 public:
  static DesktopNativePlugin& Get();

  INativeObject* agent() { return agent_.get(); }
  INativeObject* activity() { return activity_.get(); }

  // ---- what the game asked for ----
  struct Call {
    std::string target;  // "agent" or "activity"
    std::string method;
    std::vector<std::string> args;
  };
  const std::vector<Call>& Calls() const { return calls_; }
  std::size_t CountCalls(const std::string& method) const;
  void ClearCalls() { calls_.clear(); }

  // ---- scripted answers ----
  // The next Login answers with this message instead of asking the server.
  void ScriptLoginAnswer(bool success, std::string text);
  // The next Pay answers "OnPayCallback" to "PayManager" with this message ("1" success; for a
  // success the order is first recorded on the game server as paid).
  void ScriptPayAnswer(std::string message);
  // The next Pay gets no answer at all (a result lost on its way).
  void ScriptPayLost();
  // The next call of the ad box method `call` ("LoadRewardedVideo", "ShowRewardedVideo", ...) answers
  // with these messages instead; none at all stands for a lost answer.
  struct AdAnswer {
    std::string method;
    std::string argument;
  };
  void ScriptAdAnswer(std::string call, std::vector<AdAnswer> answers);
  // Whether shown ads and payments appear on screen; unset: when the graphics backend draws pixels.
  void SetOnScreen(std::optional<bool> onScreen) { onScreen_ = onScreen; }
  bool OnScreen() const;

  // Every answer passes here on its way to the engine's native message queue. A test may take the
  // way over (to lose, hold or repeat answers); none: straight to the queue.
  using AnswerRoute = std::function<void(std::string object, std::string method, std::string argument)>;
  void SetAnswerRoute(AnswerRoute route) { answerRoute_ = std::move(route); }
  void Answer(std::string object, std::string method, std::string argument);

  // Forgets scripts, calls, the answer route, the login server, the on-screen choice and its layers
  // (tests).
  void ResetForTesting();

  // The account-platform address given to InitAloneSDK; the guest login goes there.
  const std::string& loginServer() const { return loginServer_; }

  // The notifications scheduled and not cancelled, as a JSON array in the data folder.
  static std::filesystem::path NotificationsFile();

  std::string Handle(const std::string& target, const std::string& method, const std::vector<std::string>& args);

 private:
  DesktopNativePlugin();
  std::string DeviceId(const std::string& fresh);
  void GuestLogin();
  // An empty payload is a cancel.
  void RecordNotifications(const std::string& payload);
  void AnswerPay(const std::vector<std::string>& args);
  // Posts the pay result; a success is first recorded on the game server as a paid order.
  void SettlePay(const std::vector<std::string>& args, std::string message);
  void AnswerAdBox(const std::string& method);

  std::unique_ptr<INativeObject> agent_;
  std::unique_ptr<INativeObject> activity_;
  std::vector<Call> calls_;
  std::deque<std::pair<bool, std::string>> loginScript_;
  // None: the answer is lost.
  std::deque<std::optional<std::string>> payScript_;
  std::optional<bool> onScreen_;
  AnswerRoute answerRoute_;
  std::deque<std::pair<std::string, std::vector<AdAnswer>>> adScript_;
  std::string loginServer_ = "http://127.0.0.1:8787";
};

// The device's locale from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" -> "de", "DE"); "en", "US"
// for none or "C"/"POSIX".
struct DesktopLocale {
  std::string language;
  std::string country;
  static DesktopLocale FromEnvironment();
  static DesktopLocale Parse(const std::string& value);
};
