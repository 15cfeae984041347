/*
 * Plays the phone's native side on a desktop. The game calls through two Forwarder objects into
 * Handle, which records the call, returns simple values at once and sends the outcome of logins,
 * payments and ads later as messages through Answer. Answers queued by the Script methods come
 * first; otherwise the plug-in talks to the login server, shows a test layer when there is a
 * screen, or answers straight away. The device id, session and notifications are files in the data
 * folder, and a payment relies on the session that a guest login stored.
 */
#include "platform/desktop/desktop_native_plugin.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/deploy_settings.h"
#include "core/file_util_ex.h"
#include "core/netwrok_manager.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/native_messages.h"
#include "engine/render/graphics.h"
#include "platform/desktop/desktop_test_layers.h"
#include "engine/storage.h"
#include "engine/time.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDeviceFile = "desktop_device_id";
// The identity the stand-in account platform issued, kept like the game keeps its account file.
constexpr const char* kSessionFile = "desktop_session.dat";
// Read as a fallback by GuestLogin and never written here.
constexpr const char* kAccountFile = "account.dat";
// Names of the receivers that Answer addresses; they must match the names the game listens under.
constexpr const char* kPlatformObject = "Platform";
constexpr const char* kAdObject = "AdManager";
// What a phone would show later: the pending notifications (id, firing time, title, text).
constexpr const char* kNotificationsFile = "desktop_notifications.json";

// Tags a call with its target, so agent and activity calls share one Handle yet stay apart in the
// record. It holds a plain reference, which is sound because the plug-in owns its forwarders.
class Forwarder final : public INativeObject {
 public:
  Forwarder(DesktopNativePlugin& owner, std::string target) : owner_(owner), target_(std::move(target)) {}
  std::string Call(const std::string& method, const std::vector<std::string>& args) override {
    return owner_.Handle(target_, method, args);
  }

 private:
  DesktopNativePlugin& owner_;
  std::string target_;
};

// A missing argument reads as empty text, so short calls fall into the handlers' empty cases
// instead of reading past the end.
std::string Arg(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

// The text under `key` of an object; none when it is missing or not a text.
const std::string* TextField(const Json& object, const char* key) {
  // The result points into `object` and is valid only while that object lives unchanged.
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

// "de_AT.UTF-8" gives de and AT; "fr" gives fr and keeps the default US; "C.UTF-8" names no
// language and gives en and US.
DesktopLocale DesktopLocale::Parse(const std::string& value) {
  DesktopLocale l{"en", "US"};
  if (value.empty() || value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return l;
  // Cuts off the encoding and the modifier; without either, the whole value is kept.
  std::string base = value.substr(0, value.find_first_of(".@"));
  std::string lang = base.substr(0, base.find('_'));
  std::string country = base.find('_') == std::string::npos ? "" : base.substr(base.find('_') + 1);
  if (!lang.empty()) l.language = engine::AsciiLower(lang);
  if (!country.empty()) l.country = engine::AsciiUpper(country);
  return l;
}

// The usual POSIX precedence: LC_ALL beats LC_MESSAGES, which beats LANG. An empty variable counts
// as unset, but a "C" ends the search and gives the defaults.
DesktopLocale DesktopLocale::FromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return Parse(v);
  }
  return Parse("");
}

// Built on the first call and shared from then on; the answer callbacks go through it, so they
// need not hold a pointer to the plug-in.
DesktopNativePlugin& DesktopNativePlugin::Get() {
  static DesktopNativePlugin plugin;
  return plugin;
}

DesktopNativePlugin::DesktopNativePlugin()
    : agent_(std::make_unique<Forwarder>(*this, "agent")), activity_(std::make_unique<Forwarder>(*this, "activity")) {}

// Compares the method alone, so agent and activity calls of the same name are added together.
std::size_t DesktopNativePlugin::CountCalls(const std::string& method) const {
  std::size_t n = 0;
  for (const auto& c : calls_) n += c.method == method ? 1 : 0;
  return n;
}

// Scripted logins form a queue: each Login call takes the front one, whatever kind of login it
// asks for.
void DesktopNativePlugin::ScriptLoginAnswer(bool success, std::string text) {
  loginScript_.emplace_back(success, std::move(text));
}

void DesktopNativePlugin::ScriptPayAnswer(std::string message) { payScript_.emplace_back(std::move(message)); }

// An entry without a message stands for a payment whose answer never arrives: AnswerPay takes it
// and posts nothing.
void DesktopNativePlugin::ScriptPayLost() { payScript_.emplace_back(std::nullopt); }

// A value set by hand wins over what the backend reports. It decides between showing a test layer
// and answering at once.
bool DesktopNativePlugin::OnScreen() const { return onScreen_.value_or(engine::Graphics::Backend().drawsPixels()); }

// Scripts for the same call are used up in the order they were added, one per call. An empty list
// makes the call go unanswered.
void DesktopNativePlugin::ScriptAdAnswer(std::string call, std::vector<AdAnswer> answers) {
  adScript_.emplace_back(std::move(call), std::move(answers));
}

// With a route set, answers go to it instead of the engine's message queue, so a test can catch
// them.
void DesktopNativePlugin::Answer(std::string object, std::string method, std::string argument) {
  if (answerRoute_) answerRoute_(std::move(object), std::move(method), std::move(argument));
  else engine::NativeMessages::Post(std::move(object), std::move(method), std::move(argument));
}

// The login server is restored too, since InitAloneSDK may have changed it. Files in the data
// folder stay as they are.
void DesktopNativePlugin::ResetForTesting() {
  calls_.clear();
  answerRoute_ = nullptr;
  adScript_.clear();
  loginScript_.clear();
  payScript_.clear();
  onScreen_.reset();
  DesktopTestLayers::HideAll();
  loginServer_ = "http://127.0.0.1:8787";
}

// A stored id wins over `fresh`, so the device stays the same from run to run. `fresh` counts only
// while nothing is stored, and when it is empty too, a fixed name is used and stored.
std::string DesktopNativePlugin::DeviceId(const std::string& fresh) {
  auto path = engine::Storage::PersistentDataPath() / kDeviceFile;
  if (auto stored = engine::ReadFile(path); stored && !stored->empty()) return *stored;
  std::string id = fresh.empty() ? std::string("desktop-device") : fresh;
  std::string error;
  if (!engine::AtomicWriteFile(path, id, engine::FileAccess::OwnerOnly, &error)) {
    // The id is still returned for this run.
    engine::Log::Warning("Desktop", "device id not kept: " + error);
  }
  return id;
}

// The call is recorded before it is looked at, so names not handled below can be counted as well.
// The get methods return their value directly; the others return empty text, and any result
// follows through Answer.
std::string DesktopNativePlugin::Handle(const std::string& target, const std::string& method,
                                        const std::vector<std::string>& args) {
  calls_.push_back({target, method, args});
  if (method == "getUDID") return DeviceId(Arg(args, 0));
  if (method == "getDeviceName") {
    char host[256] = {};
    // One byte is held back because a host name that is cut short may come without its closing
    // zero.
    if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
    return "Desktop";
  }
  if (method == "getLanguage") return DesktopLocale::FromEnvironment().language;
  if (method == "getCountryCode") return DesktopLocale::FromEnvironment().country;
  if (method == "getOSVersion") {
    utsname u{};
    if (::uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "Desktop";
  }
  if (method == "InitAloneSDK") {
    // An empty address keeps the current server.
    if (!Arg(args, 0).empty()) loginServer_ = Arg(args, 0);
    return {};
  }
  if (method == "Login") {
    if (!loginScript_.empty()) {
      auto [ok, text] = loginScript_.front();
      loginScript_.pop_front();
      Get().Answer(kPlatformObject, ok ? "onLoginSuccess" : "onLoginFailed", text);
    } else if (Arg(args, 0) == "kvGuest") {
      GuestLogin();
    } else {
      // Begins with "socail" (sic) as the plug-in's social failures do, so the game does not retry it.
      Get().Answer(kPlatformObject, "onLoginFailed", "socail login is not available on this desktop");
    }
    return {};
  }
  if (method == "Pay") {
    AnswerPay(args);
    return {};
  }
  // These names, with their spelling, must match the ones AnswerAdBox compares, or a call would
  // get no answer.
  if (method == "initAdBox" || method == "LoadRewardedVideo" || method == "ShowRewardedVideo" ||
      method == "LoadInterstitialAd" || method == "ShowInsterstitialAd" || method == "LoadBanner") {
    AnswerAdBox(method);
    return {};
  }
  if (method == "ShowBanner") {
    // Text that is not a number becomes 0.
    if (OnScreen()) DesktopTestLayers::ShowBanner(std::atoi(Arg(args, 0).c_str()));
    return {};
  }
  if (method == "HideBanner") {
    DesktopTestLayers::HideBanner();
    return {};
  }
  if (method == "scheduleNotifications") {
    RecordNotifications(Arg(args, 0));
    return {};
  }
  if (method == "cancelAllNotifications") {
    // Empty text is the sign to cancel: it leads to an empty list being written.
    RecordNotifications({});
    return {};
  }
  // Everything else is recorded; the side effects a phone would show go to the log.
  if (method == "share" || method == "sendEmail" || method == "rateApp") {
    engine::Log::Info("Desktop", method + " recorded");
  }
  return {};
}

std::filesystem::path DesktopNativePlugin::NotificationsFile() {
  return engine::Storage::PersistentDataPath() / kNotificationsFile;
}

// Replaces the whole file, so earlier notifications do not add up. The payload is an object whose
// "list" holds entries with "type", "time", "title" and "content". An unreadable payload returns
// early and leaves the previous file alone.
void DesktopNativePlugin::RecordNotifications(const std::string& payload) {
  Json pending = Json::array();
  if (!payload.empty()) {
    // Parsing without exceptions: broken text gives a discarded value, which the next check
    // catches.
    Json list = Json::parse(payload, nullptr, false);
    if (list.is_discarded() || !list.is_object() || !list.contains("list") || !list["list"].is_array()) {
      engine::Log::Warning("Desktop", "scheduleNotifications: unreadable list, nothing scheduled");
      return;
    }
    const std::int64_t now = engine::Time::UtcNowMillis();
    for (const Json& n : list["list"]) {
      if (!n.is_object()) continue;
      Json entry = Json::object();
      entry["id"] = n.value("type", 0);
      // The time is a delay in milliseconds: 60000 at a clock of 1000000 fires at 1060000. A
      // missing or non-integer one counts as 0, that is, now.
      const auto delay = n.contains("time") && n["time"].is_number_integer() ? n["time"].get<std::int64_t>() : 0;
      entry["fireAtUtcMillis"] = now + delay;
      entry["title"] = n.value("title", std::string());
      entry["text"] = n.value("content", std::string());
      pending.push_back(std::move(entry));
    }
  }
  std::string error;
  // Broken UTF-8 in a title or text is replaced, as dump would otherwise throw on it.
  if (!engine::AtomicWriteFile(NotificationsFile(), pending.dump(2, ' ', false, Json::error_handler_t::replace),
                               engine::FileAccess::OwnerOnly, &error)) {
    engine::Log::Warning("Desktop", "notifications not recorded: " + error);
  }
  if (payload.empty()) {
    engine::Log::Info("Desktop", "notifications cancelled");
  } else {
    engine::Log::Info("Desktop", std::to_string(pending.size()) + " notifications scheduled, recorded in " +
                                     NotificationsFile().filename().string());
  }
}

// Sends the device id, with the remembered account if there is one, and turns the server's reply
// into onLoginSuccess or onLoginFailed. The method returns before the reply comes.
void DesktopNativePlugin::GuestLogin() {
  auto* net = NetwrokManager::Instance();
  if (!net) {
    Get().Answer(kPlatformObject, "onLoginFailed", "login failed: no network manager");
    return;
  }
  Json body = Json::object();
  body["deviceId"] = DeviceId({});
  auto sessionPath = engine::Storage::PersistentDataPath() / kSessionFile;
  auto session = FileUtilEx::ReadJSON(sessionPath, true);
  // Without a session of its own (a fresh data folder) the stand-in logs in as the game's stored
  // account, as a phone's account platform remembers its player.
  if (!session || !session->is_object())
    session = FileUtilEx::ReadJSON(engine::Storage::PersistentDataPath() / kAccountFile, true);
  if (session && session->is_object()) {
    // Both fields are copied just as stored, and one that is missing is left out of the request.
    if (session->contains("userId")) body["userId"] = (*session)["userId"];
    if (session->contains("authorCode")) body["authorCode"] = (*session)["authorCode"];
  }
  std::string url = loginServer_;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/api/account/guest_login";
  // The path is captured by value, because the reply arrives after this method's locals are gone.
  net->SendHttpRequest(url, body.dump(), true, [sessionPath](bool ok, const std::string& text, const auto&) {
    auto data = NetwrokManager::ReplyData(ok, text);
    // Both pointers lead into `data`, which lives to the end of the callback.
    const std::string* idText = data ? TextField(*data, "userId") : nullptr;
    const std::string* authorCode = data ? TextField(*data, "authorCode") : nullptr;
    long long userId = 0;
    bool idOk = false;
    if (idText) {
      auto [end, err] = std::from_chars(idText->data(), idText->data() + idText->size(), userId);
      // The whole text must be one number: "42" passes, while "42a" stops early and a number too
      // large for the type reports an error.
      idOk = err == std::errc() && end == idText->data() + idText->size() && !idText->empty();
    }
    if (!idOk || !authorCode) {
      engine::Log::Warning("Desktop", ok ? "guest login reply unusable" : "guest login failed: " + text);
      Get().Answer(kPlatformObject, "onLoginFailed", ok ? "login failed: bad reply" : "login failed: " + text);
      return;
    }
    // The game receives the user id as text, while the session file keeps it as a number.
    Json info = Json::object();
    info["userId"] = *idText;
    info["authorCode"] = *authorCode;
    Json session = Json::object();
    session["userId"] = userId;
    session["authorCode"] = *authorCode;
    // A failed write does not fail the login, but SettlePay reads this file to place its orders.
    if (!FileUtilEx::WriteJSON(sessionPath, session, true)) engine::Log::Warning("Desktop", "session not kept");
    Get().Answer(kPlatformObject, "onLoginSuccess", info.dump());
  });
}

// Looks for a script of this call first, then plays the default course of events for it.
void DesktopNativePlugin::AnswerAdBox(const std::string& method) {
  for (auto it = adScript_.begin(); it != adScript_.end(); ++it) {
    if (it->first != method) continue;
    // Taken out of the queue before anything is posted, since an answer route may run at once and
    // change the queue under the iterator.
    std::vector<AdAnswer> answers = std::move(it->second);
    adScript_.erase(it);
    for (auto& a : answers) Get().Answer(kAdObject, std::move(a.method), std::move(a.argument));
    return;
  }
  // The setting makes the three load calls fail; initialization and the show calls do not look at
  // it.
  const bool failLoads = DeploySettings::GetBool("desktop_ads_fail_load", false);
  const std::string failure = "no fill (desktop_ads_fail_load)";
  // Captures nothing itself, so the test layers can keep a copy and post when the player closes
  // them.
  auto post = [](const char* name, std::string argument = {}) { Get().Answer(kAdObject, name, std::move(argument)); };
  if (method == "initAdBox") {
    post("onInitializationSuccess");
  } else if (method == "LoadRewardedVideo") {
    failLoads ? post("onRewardedVideoLoadFailure", failure) : post("onRewardedVideoLoadSuccess");
  } else if (method == "ShowRewardedVideo") {
    post("onRewardedVideoStarted");
    if (OnScreen()) {
      DesktopTestLayers::ShowRewardedVideo([post](bool completed) {
        // An ad left early sends the closed message alone; one watched to its end sends completed
        // first, then closed.
        if (completed) post("onRewardedVideoCompleted");
        post("onRewardedVideoClosed");
      });
      return;
    }
    post("onRewardedVideoCompleted");
    post("onRewardedVideoClosed");
  } else if (method == "LoadInterstitialAd") {
    failLoads ? post("onInterstitialFailed", failure) : post("onInterstitialLoaded");
  } else if (method == "ShowInsterstitialAd") {
    // Shown is posted right away; closed waits for the layer when there is a screen and follows at
    // once when there is none.
    post("onInterstitialShown");
    if (OnScreen()) {
      DesktopTestLayers::ShowInterstitial([post] { post("onInterstitialClosed"); });
      return;
    }
    post("onInterstitialClosed");
  } else if (method == "LoadBanner") {
    failLoads ? post("onBannerFailed", failure) : post("onBannerLoaded");
  }
}

// The first case that applies decides: a scripted answer, the setting that fails payments, an
// immediate success without a screen, and last the pay sheet.
void DesktopNativePlugin::AnswerPay(const std::vector<std::string>& args) {
  if (!payScript_.empty()) {
    std::optional<std::string> message = std::move(payScript_.front());
    payScript_.pop_front();
    // A scripted message goes through SettlePay like a real one, so a scripted "1" can place an
    // order too.
    if (message) SettlePay(args, std::move(*message));
    return;
  }
  // A deployment can make every payment fail, so the failure paths can be seen.
  if (DeploySettings::GetBool("desktop_pay_fail", false)) {
    // The first character carries the result: 0 failed, 1 paid, 2 cancelled; a reason may follow
    // the comma.
    Get().Answer("PayManager", "OnPayCallback", "0,pay failed (desktop_pay_fail)");
    return;
  }
  if (!OnScreen()) {
    SettlePay(args, "1");
    return;
  }
  // "2" is the plug-in's cancel.
  DesktopTestLayers::ShowPaySheet(Arg(args, 3), Arg(args, 0),
                                  [this, args](bool bought) { SettlePay(args, bought ? "1" : "2"); });
}

// Only a message starting with '1' can lead to an order. Others, such as "2", go to the game
// unchanged, and so does a paid one when there is no network manager or readable session.
void DesktopNativePlugin::SettlePay(const std::vector<std::string>& args, std::string message) {
  auto* net = NetwrokManager::Instance();
  auto session = FileUtilEx::ReadJSON(engine::Storage::PersistentDataPath() / kSessionFile, true);
  if (message.empty() || message[0] != '1' || !net || !session || !session->is_object()) {
    Get().Answer("PayManager", "OnPayCallback", message);
    return;
  }
  // A paid order exists on the server before the game hears of the payment, as with the real platform.
  Json body = Json::object();
  body["userId"] = (*session)["userId"];
  body["clientId"] = "desktop";
  body["authorCode"] = (*session)["authorCode"];
  body["orderId"] = Arg(args, 7);
  body["prodId"] = Arg(args, 2);
  // The price is sent as a number, "4.99" as 4.99, while the count stays text.
  body["prodPrice"] = std::strtod(Arg(args, 0).c_str(), nullptr);
  body["prodCount"] = Arg(args, 1);
  std::string url = loginServer_;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/api/account/create_order";
  net->SendHttpRequest(url, body.dump(), true, [message](bool ok, const std::string& text, const auto&) {
    // Success reaches the game only after a usable reply; otherwise the paid message is replaced
    // by a failure.
    bool recorded = NetwrokManager::ReplyData(ok, text).has_value();
    if (!recorded) engine::Log::Warning("Desktop", "order not recorded on the game server");
    Get().Answer("PayManager", "OnPayCallback", recorded ? message : std::string("0,order not recorded"));
  });
}
