#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/component_base.h"
#include "engine/native_messages.h"
#include "engine/object.h"
#include "platform/native_payloads.h"
#include "platform/platform_utils.h"

class INativeObject;

// The one bridge to the native plug-in: device and locale, guest and social login, payment, the ad
// back end, the plug-in's analytics, notifications, share, e-mail and rating. Calls go out by method
// name with text arguments; the plug-in answers the login as native messages to this component's
// object ("onLoginSuccess", "onLoginFailed"), delivered at the start of a later frame.
//
// Lifetime: the pending login receiver is held until its answer arrives (or a new Login replaces
// it); it is not tied to the caller, so a caller that may be gone guards itself.
class Platform : public ComponentBase, public engine::INativeMessageReceiver {
 public:
  // The name of the scene object the plug-in addresses.
  static inline const std::string OBJECT_NAME = "Platform";

  std::string target;
  std::string mpath;
  static inline engine::Ref<Platform> instance;
  static inline const std::string DefaultLanguage = PlatformUtils::DefaultLanguage;
  static inline const std::string kvGuest = "kvGuest";
  static inline const std::string facebook = "facebook";
  static inline bool isLogin = false;

  static Platform* Instance() { return instance.Get(); }

  // ---- the agent ----
  void ScheduleNotifications(const NotifyObjectList& notifyObjects);
  void CancelNotifications();
  void NativeShare(const ShareObject& shareObject);
  void SendEmail(const EmailObject& emailObject);
  std::string GetUDID();
  std::string GetDeviceName();
  std::string GetSystemLanguage();
  std::string GetCountryCode();
  std::string GetPlatformVersion();
  void RateApp(const std::string& appId);

  // ---- the activity ----
  void InitAdbox(const std::string& server, const std::string& isDebug);
  void GAAddParam(const std::string& k, const std::string& v);
  void GAReport(const std::string& e, const std::string& param);
  void InitLoginSdk(const std::string& server, const std::string& isDebug);
  using LoginResult = std::function<void(bool success, const std::string& text)>;
  void Login(const std::string& type, LoginResult result);
  void LogOutSocail(const std::string& type);
  void Pay(const std::string& price, const std::string& prodCount, const std::string& prodId,
           const std::string& productName, const std::string& userId, const std::string& gameId,
           const std::string& payType, const std::string& cpOrderId);

  // ---- answered here ----
  static std::string GetPlatform() { return "Android"; }
  void GetNotificationStatus(const std::function<void(NotifyStatus)>& onResult);
  void RequestNotificationPermission(const std::function<void(NotifyStatus)>& onResult);
  bool HasNotch() const { return false; }
  bool IsSignInWithAppleAvailable() const { return false; }
  void showRewardedVideo() {}
  void showInterstitialAd() {}
  void LoadInterstitialAd() {}
  void LoadRewardedVideo() {}
  // The request-object form of Pay; purchases go through the eight-text form above.
  void Pay(const std::string& req) {}
  static std::string SystemLangToLanguageCode(const std::string& sysLang) {
    return PlatformUtils::SystemLangToLanguageCode(sysLang);
  }

  // ---- answers from the plug-in ----
  void onLoginSuccess(const std::string& info);
  void onLoginFailed(const std::string& msg);
  void OnNativeMessage(std::string_view method, std::string_view argument) override;

  void Awake() override;
  void OnDestroy() override;

 private:
  std::string CallAgent(const std::string& method, const std::vector<std::string>& args = {});
  std::string CallActivity(const std::string& method, const std::vector<std::string>& args = {});
  // Asks the agent once; an empty answer is not kept, so the next call asks again.
  std::string Cached(std::string& cache, const std::string& method, const std::vector<std::string>& args = {});

  INativeObject* agent = nullptr;
  INativeObject* activity = nullptr;
  std::string udid;
  std::string deviceName;
  std::string systemLanguage;
  std::string countryCode;
  std::string platformVersion;
  LoginResult result;
};
