/*
 * Carries a login from the request to a synced account. Login starts a numbered attempt and asks
 * the platform, OnLoginSuccess checks the identity and builds the account, OnCloudReply validates
 * the fetched data, and ChangeAccount merges it and stores the account before the caller hears
 * true. The attempt number ties these steps together: a late answer compares the number it
 * captured with the current one. Failures along the way end in FailAttempt, and ReLogin
 * periodically looks at the state left behind to decide whether to start again.
 */
#include "runtime/account_logic.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "core/ads_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/account_events.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "platform/platform.h"
#include "runtime/ad_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/game_server_calls.h"
#include "runtime/server_clock.h"

namespace {

constexpr std::string_view kTag = "Account";

// A decimal integer that fits the account's 32-bit user id, from the text the platform sends (or a
// plain number).
std::optional<int> ParseUserId(const nlohmann::ordered_json& value) {
  // Read as a 64-bit value first so that the range is checked before narrowing: 2147483648 is
  // refused instead of wrapping to a negative id.
  if (value.is_number_integer()) {
    const auto id = value.get<long long>();
    if (id < INT32_MIN || id > INT32_MAX) return std::nullopt;
    return static_cast<int>(id);
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  int id = 0;
  auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), id);
  // from_chars stops without an error at the first character it cannot use, so the end must be
  // checked too: "12ab" yields 12 but is refused, while "-5" is accepted. A number too large for
  // int sets err.
  if (err != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return id;
}

// A missing key and a value that is not text both give null. The pointer refers into info, so it
// is usable only while info lives unchanged.
const std::string* TextOf(const nlohmann::ordered_json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

const char* AccountLogic::LoginTypeName(Account::LoginType type) {
  switch (type) {
    case Account::facebook: return "facebook";
    case Account::apple: return "apple";
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case Account::kvGuest: break;
  }
  return "kvGuest";
}

void AccountLogic::Awake() {
  LogicBase::Awake();
  StartCoroutine(ReLogin());
}

void AccountLogic::registerEvents() {
  EventRegistrar events = GetEventComp();
  events->Listen<AccountEvents::RequestLoginEvent>(
      [this](const AccountEvents::RequestLoginEvent& e) { Login(e.type, e.callback); });
  events->Listen<AccountEvents::GetCloudUserData>([this](const AccountEvents::GetCloudUserData& e) {
    if (e.account) GetCloudUserData(*e.account, nullptr);
  });
  events->Listen<AccountEvents::SaveCloudUserData>([this](const AccountEvents::SaveCloudUserData& e) {
    if (e.account) {
      SaveCloudUserData(*e.account, e.userData, e.callback);
    } else if (e.callback) {
      // Nothing is uploaded without an account, so the callback hears false at once instead of
      // waiting for a reply that will not come.
      e.callback(false);
    }
  });
  events->Listen<AccountEvents::LogOutEvent>([this](const AccountEvents::LogOutEvent& e) { LogOutSocail(e.type); });
}

void AccountLogic::Login(Account::LoginType loginType, Callback callback) {
  // The attempt in flight is replaced: its answers are dropped from here on, so its caller hears its
  // false now. Told once the new attempt is under way, so that a caller asking again from its callback
  // replaces that one cleanly.
  Callback superseded = std::exchange(caller_, callback);
  // caller_ is set before this call because the attempt can fail inside it, and FailAttempt then
  // clears caller_. Set afterwards, it would stay behind and be told false a second time by the
  // next Login.
  StartAttempt(loginType, std::move(callback));
  if (superseded) superseded(false);
}

void AccountLogic::StartAttempt(Account::LoginType loginType, Callback callback) {
  state_ = State::logging;
  lastLoginType = loginType;
  refused_ = false;
  // Both the time-out and the platform's answer capture this number; raising it makes those of
  // earlier attempts stale.
  const int attempt = ++attempt_;
  timeout_.Cancel();
  Platform* platform = Platform::Instance();
  if (!platform) {
    FailAttempt("login failed: no platform", callback);
    return;
  }
  // The platform may hold the receiver longer than this object lives, so the receiver goes through
  // a Ref that it checks for null.
  engine::Ref<AccountLogic> self(this);
  // Armed before the platform is asked: the platform may answer within its Login call, and that
  // answer must find the timer in order to cancel it.
  timeout_ = Delay(
      LOGIN_TIMEOUT,
      [this, attempt, callback] {
        if (attempt != attempt_ || state_ != State::logging) return;
        ++attempt_;  // a late answer of this attempt is dropped
        FailAttempt("login failed: the platform did not answer within " +
                        std::to_string(static_cast<int>(LOGIN_TIMEOUT)) + " s",
                    callback);
      },
      engine::TimeKind::Real);
  platform->Login(LoginTypeName(loginType), [self, attempt, loginType, callback](bool ok, const std::string& text) {
    AccountLogic* me = self.Get();
    if (!me || attempt != me->attempt_) return;
    me->timeout_.Cancel();
    if (ok) {
      me->OnLoginSuccess(text, loginType, callback);
    } else {
      me->FailAttempt(text, callback);
    }
  });
}

void AccountLogic::OnLoginSuccess(const std::string& loginfo, Account::LoginType loginType, Callback callback) {
  isLogin = true;
  engine::Log::Info(kTag, std::string("native login succeeded (") + LoginTypeName(loginType) + ")");
  // Parsing with exceptions off turns malformed text into a value that is not an object, so it
  // takes the same path as an answer without "userId".
  Json info = Json::parse(loginfo, nullptr, false);
  sdkLoginInfo = info.is_object() ? info : Json::object();
  // This failure leaves refused_ false and the state at loginFailed, so ReLogin asks again.
  if (!info.is_object() || !info.contains("userId")) {
    isLogin = false;
    FailAttempt("", callback);
    return;
  }
  const std::optional<int> userId = ParseUserId(info["userId"]);
  const std::string* authorCode = TextOf(info, "authorCode");
  if (!userId || !authorCode) {
    isLogin = false;
    // Asking again gets the same identity: refused once, not every 5 s.
    refused_ = !userId;
    FailAttempt(userId ? "login failed: no authorization code" : "login failed: the user id is not a 32-bit integer",
                callback);
    return;
  }
  // Set before the cloud data has arrived. If the fetch fails, FailAttempt moves the state back to
  // loginFailed, which lets ReLogin start over.
  state_ = State::logged;
  Account account = Account::Create();
  // Only a facebook login brings a picture and a name; either may be missing without failing the
  // login.
  if (loginType == Account::facebook) {
    if (const std::string* purl = TextOf(info, "purl")) account.SetAvatarUrl(*purl);
    if (const std::string* name = TextOf(info, "userName")) account.SetNickName(*name);
  }
  account.SetUserId(*userId);
  account.SetAuthorCode(*authorCode);
  account.SetmLoginType(loginType);
  FetchCloud(account, std::move(callback), attempt_);
}

void AccountLogic::OnLoginFailed(const std::string& msg) {
  // rfind from position 0 is a prefix test: a message such as "socail cancelled" gives
  // socailLoginFailed, a state that ReLogin passes over.
  state_ = msg.size() > 5 && msg.rfind("socail", 0) == 0 ? State::socailLoginFailed : State::loginFailed;
  engine::Log::Warning(kTag, "login failed: " + msg);
}

void AccountLogic::FailAttempt(const std::string& msg, const Callback& callback) {
  isLogin = false;
  // Cleared before the callback runs. A callback that calls Login again would otherwise find
  // itself stored as the superseded caller and hear false twice.
  caller_ = nullptr;
  OnLoginFailed(msg);
  if (callback) callback(false);
}

engine::Task AccountLogic::ReLogin() {
  while (true) {
    co_await engine::WaitForSecondsRealtime(RELOGIN_INTERVAL);
    // The state is looked at once per interval, so a retry comes at the next tick after the
    // failure, not a full interval later. Without a network the tick is skipped and the next one
    // checks again.
    if (state_ == State::loginFailed && !refused_ && GameUtils::IsNetValid()) Login(lastLoginType, nullptr);
  }
}

void AccountLogic::GetCloudUserData(const Account& account, Callback callback) {
  // Runs under the current attempt number, so a Login started before the reply arrives makes that
  // reply stale.
  FetchCloud(account, std::move(callback), attempt_);
}

void AccountLogic::FetchCloud(const Account& account, Callback callback, int attempt) {
  engine::Ref<AccountLogic> self(this);
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::GET_BASE_GAME_DATA_PATH),
                        GameServerCalls::IdentityBody(account),
                        [self, account, callback, attempt](bool ok, const std::string& text, const auto&) {
                          AccountLogic* me = self.Get();
                          if (!me || attempt != me->attempt_) return;
                          me->OnCloudReply(ok, text, account, callback);
                        });
}

void AccountLogic::OnCloudReply(bool ok, const std::string& text, const Account& account, const Callback& callback) {
  // The reply is the player's data (cash-out addresses included): only its size goes to the log.
  Json reply = ok ? Json::parse(text, nullptr, false) : Json();
  auto code = reply.is_object() ? reply.find("code") : reply.end();
  // Only a numeric code equal to 0 passes: {"code":1} is refused, and so is {"code":"0"} because
  // its value is text. A failed request left reply null and is refused here as well.
  if (!reply.is_object() || code == reply.end() || !code->is_number() || code->get<double>() != 0.0) {
    lastFetch.errorCode = ServerResult::ErrorCode::ServerError;
    engine::Log::Warning(kTag, "cloud data not fetched (" + std::to_string(text.size()) + " bytes of reply)");
    FailAttempt(ok ? "the cloud data reply was refused" : "the cloud data request failed", callback);
    return;
  }
  // A time the clock cannot hold means the reply itself cannot be trusted: nothing of it is merged.
  std::optional<long> serverTime;
  // A reply without a timestamp is accepted and merely skips the clock sync; one that is present
  // but unusable rejects the whole reply.
  if (auto ts = reply.find("timestamp"); ts != reply.end()) {
    if (ts->is_number()) serverTime = ServerClock::ServerTimeFromNumber(ts->get<double>());
    if (!serverTime) {
      lastFetch.errorCode = ServerResult::ErrorCode::ServerError;
      engine::Log::Warning(kTag, "cloud data reply unreadable: its timestamp is not a valid server time");
      FailAttempt("the cloud data reply was unreadable", callback);
      return;
    }
  }
  lastFetch.errorCode = ServerResult::ErrorCode::Success;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // Must come before ChangeAccount, which stamps a newly created player with the server time.
  if (runtime && serverTime) runtime->SyncServerTime(*serverTime, true);
  UserData cloud;
  cloud.GenNew();
  bool isCreate = true;
  const Json* data = reply.contains("data") ? &reply["data"] : nullptr;
  // isCreate stays true when the data is missing, is not an object, has no version or is refused
  // by FromJSON; the generated copy then stands in for the cloud's.
  if (data && data->is_object() && data->contains("version")) {
    isCreate = !cloud.FromJSON(data);
  }
  engine::Log::Info(kTag, "cloud data: " + std::to_string(text.size()) + " bytes, " +
                              (isCreate ? std::string("none stored") : "version " + std::to_string(cloud.Version())));
  ChangeAccount(account, cloud, isCreate);
  // By now the merged data and the account are in place, so the callback and the listeners of the
  // event see the new state.
  caller_ = nullptr;
  if (callback) callback(true);
  GetEventComp()->Send<AccountEvents::SyncAccountSuccess>();
}

bool AccountLogic::CloudWins(const Account& stored, const Account& incoming, const UserData& local,
                             const UserData& cloud, bool isCreate) {
  if (isCreate) return false;
  // A stored id of 0 or less counts as no earlier player. With 7 stored and 9 incoming the cloud
  // wins even if the local copy has passed more levels.
  if (stored.UserId() > 0 && stored.UserId() != incoming.UserId()) return true;
  const int localLevel = local.GetTotalPassedLevel();
  const int cloudLevel = cloud.GetTotalPassedLevel();
  // Levels decide before versions: local 12 against cloud 10 keeps the local copy whatever the
  // versions. At equal levels, version 5 against 6 lets the cloud win.
  if (localLevel != cloudLevel) return cloudLevel > localLevel;
  return local.Version() < cloud.Version();
}

void AccountLogic::ChangeAccount(const Account& account, const UserData& userData, bool isCreate) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  runtime->RecordPageTrackerData();
  UserData& local = runtime->GetUserData();
  // Decided before SetAccount below, because the comparison needs the previously stored account.
  const bool cloudWins = CloudWins(runtime->GetAccount(), account, local, userData, isCreate);
  if (cloudWins) {
    local.Merge(userData, UserData::MergeTypeUseServer);
    auto* localization = LocalizationManager::Instance();
    GetEventComp()->Send(
        UIEvents::ShowPromptText::Create(localization ? localization->Translate("TID_CODE_SYNCED_WITH_CLOUD") : ""));
  } else {
    local.Merge(userData, UserData::MergeTypeUseLocal);
  }
  engine::Log::Info(kTag, cloudWins ? "the cloud copy replaces the local data" : "the local data is kept");
  if (isCreate) {
    local.SetCreatedTimestamp(UserData::DateTime(
        std::chrono::seconds(GameUtils::ToUnixTimestamp(runtime->GetServerTimeUTC().ToUniversalTime()))));
  }
  Account stored = account;
  stored.SetIsLogin(true);
  runtime->SetAccount(stored);
  GetEventComp()->Send<AdsEvents::RefreshAdsState>();
  // A wait that is already running is not started twice, so two cloud wins during loading lead to
  // one switch to the hall.
  if (cloudWins && !hallAfterCloudWin_.IsRunning()) hallAfterCloudWin_ = StartCoroutine(ShowHallAfterCloudWin());
}

engine::Task AccountLogic::ShowHallAfterCloudWin() {
  // Clearing the loading screen would drop its end of loading for the whole run: wait for it.
  co_await engine::WaitUntil([] {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    return !runtime || runtime->LoadingComplete();
  });
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->ClearAllDialogs(false);
  GetEventComp()->Send(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, true));
  if (AdManager* ads = AdManager::InstanceIfExists(); ads && ads->IsBannerAdAvaliable() && ads->IsBannerShowing()) {
    ads->HideBannerAd();
  }
}

void AccountLogic::SaveCloudUserData(const Account& account, const UserData* userData, Callback onStored) {
  if (!userData) return;
  Json body = GameServerCalls::IdentityBody(account);
  body["base_geme_data"] = userData->ToJSON();
  // This reply is not tied to an attempt number and its handler captures nothing of this object,
  // so the outcome reaches onStored even after a new login has begun.
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::SAVE_BASE_GAME_DATA_PATH), body,
                        [onStored](bool ok, const std::string& text, const auto&) {
                          const bool stored = NetwrokManager::ReplyData(ok, text).has_value();
                          if (!stored) engine::Log::Warning(kTag, "cloud save failed; it is sent again");
                          if (onStored) onStored(stored);
                        });
}

void AccountLogic::LogOutSocail(Account::LoginType type) {
  if (Platform* platform = Platform::Instance()) platform->LogOutSocail(LoginTypeName(type));
}
