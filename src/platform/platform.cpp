/*
 * Forwards device, login, payment and analytics requests to the plug-in's two objects as method
 * names with text arguments, and brings the login answers back. Awake fetches both objects; until
 * then requests do nothing and return an empty text. Login stores a single receiver, and the
 * answer comes in through OnNativeMessage, which leads to the handler that takes the receiver out
 * and runs it once. Device facts are asked for on first use and kept in this component's fields.
 */
#include "platform/platform.h"

#include "core/game_utils.h"
#include "engine/log.h"
#include "platform/native_plugin.h"

void Platform::Awake() {
  // A second instance leaves before fetching the plug-in objects, so its own calls return "" and
  // the first instance stays registered.
  if (instance.Get() && instance.Get() != this) {
    engine::Log::Error("Platform instance already exist.");
    return;
  }
  instance = this;
  engine::Log::Info("Platform init");
  agent = NativePlugin::Agent();
  activity = NativePlugin::Activity();
}

void Platform::OnDestroy() {
  // Only the registered instance clears the reference; destroying a rejected duplicate must not
  // unregister the working one.
  if (instance.Get() == this) instance.Reset();
  ComponentBase::OnDestroy();
}

std::string Platform::CallAgent(const std::string& method, const std::vector<std::string>& args) {
  return agent ? agent->Call(method, args) : std::string();
}

std::string Platform::CallActivity(const std::string& method, const std::vector<std::string>& args) {
  return activity ? activity->Call(method, args) : std::string();
}

std::string Platform::Cached(std::string& cache, const std::string& method, const std::vector<std::string>& args) {
  if (cache.empty()) cache = CallAgent(method, args);
  return cache;
}

void Platform::ScheduleNotifications(const NotifyObjectList& notifyObjects) {
  engine::Log::Debug(notifyObjects.ToString());
  CallAgent("scheduleNotifications", {notifyObjects.ToJSON()});
}

void Platform::CancelNotifications() { CallAgent("cancelAllNotifications"); }

void Platform::NativeShare(const ShareObject& shareObject) { CallAgent("share", {shareObject.ToJson()}); }

void Platform::SendEmail(const EmailObject& emailObject) { CallAgent("sendEmail", {emailObject.ToJson()}); }

std::string Platform::GetUDID() {
  // The agent's answer is kept, not the UUID passed to it. Cached is not used here because its
  // arguments are built on each call, which would generate a UUID even when the answer is already
  // known.
  if (udid.empty()) udid = CallAgent("getUDID", {GameUtils::GenUUID()});
  return udid;
}

std::string Platform::GetDeviceName() { return Cached(deviceName, "getDeviceName"); }

std::string Platform::GetSystemLanguage() {
  if (systemLanguage.empty()) {
    std::string device = CallAgent("getLanguage");
    // With no answer the default is returned but not stored, so the next call asks again. An
    // unlisted code, by contrast, is mapped to the default and kept.
    if (device.empty()) return DefaultLanguage;
    systemLanguage = SystemLangToLanguageCode(device);
  }
  return systemLanguage;
}

std::string Platform::GetCountryCode() { return Cached(countryCode, "getCountryCode"); }

std::string Platform::GetPlatformVersion() { return Cached(platformVersion, "getOSVersion"); }

void Platform::RateApp(const std::string& appId) { CallAgent("rateApp", {appId}); }

void Platform::InitAdbox(const std::string& server, const std::string& isDebug) {
  CallActivity("initAdBox", {server, isDebug});
}

void Platform::GAAddParam(const std::string& k, const std::string& v) { CallActivity("GAAddParam", {k, v}); }

void Platform::GAReport(const std::string& e, const std::string& param) {
  CallActivity("GAReport", {e.empty() ? "track" : e, param});
}

void Platform::InitLoginSdk(const std::string& server, const std::string& isDebug) {
  CallActivity("InitAloneSDK", {server, isDebug});
}

void Platform::Login(const std::string& type, LoginResult onResult) {
  // Stored before the call: a plug-in may answer at once, and that answer must find its receiver.
  result = std::move(onResult);
  CallActivity("Login", {type});
}

void Platform::LogOutSocail(const std::string& type) { CallActivity("LogOutSocail", {type}); }

void Platform::Pay(const std::string& price, const std::string& prodCount, const std::string& prodId,
                   const std::string& productName, const std::string& userId, const std::string& gameId,
                   const std::string& payType, const std::string& cpOrderId) {
  CallActivity("Pay", {price, prodCount, prodId, productName, userId, gameId, payType, cpOrderId});
}

void Platform::GetNotificationStatus(const std::function<void(NotifyStatus)>& onResult) {
  // Answered inside the call without asking the plug-in, so the callback has already run when this
  // returns.
  if (onResult) onResult(NotifyStatus::Authorized);
}

void Platform::RequestNotificationPermission(const std::function<void(NotifyStatus)>& onResult) {
  if (onResult) onResult(NotifyStatus::Authorized);
}

void Platform::onLoginSuccess(const std::string& info) {
  // Only the success text is converted; a failure message reaches the receiver unchanged.
  std::string text = GameUtils::UnicodeToString(info);
  isLogin = true;
  // Taken out first: the receiver may start the next login, which stores a new one.
  LoginResult receiver = std::move(result);
  // A moved-from std::function has an unspecified content, so it is emptied explicitly; a repeated
  // answer then finds no receiver and is dropped.
  result = nullptr;
  if (!receiver) {
    engine::Log::Warning("Platform", "login answer with no pending login; dropped");
    return;
  }
  receiver(true, text);
}

void Platform::onLoginFailed(const std::string& msg) {
  // Taken out before it runs, as on success, so that a login started by the receiver keeps its own
  // stored receiver.
  LoginResult receiver = std::move(result);
  result = nullptr;
  if (!receiver) {
    engine::Log::Warning("Platform", "login failure with no pending login; dropped");
    return;
  }
  receiver(false, msg);
}

void Platform::OnNativeMessage(std::string_view method, std::string_view argument) {
  if (method == "onLoginSuccess") onLoginSuccess(std::string(argument));
  else if (method == "onLoginFailed") onLoginFailed(std::string(argument));
  else engine::Log::Warning("Platform", "unknown native message " + std::string(method));
}
