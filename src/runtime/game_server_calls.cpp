/*
 * Builds JSON requests about the player's account, posts them to the game server and turns the
 * replies into callbacks. The calls that take an account to the server return early when it is not
 * logged in, then combine IdentityBody, Url and Post. The two counters only log the reply, while
 * the others read it through NetwrokManager::ReplyData and pass on a result.
 */
#include "runtime/game_server_calls.h"

#include "data/project_config.h"
#include "engine/log.h"

using Json = GameServerCalls::Json;

Json GameServerCalls::IdentityBody(const Account& account, bool withAuthorCode) {
  Json body = Json::object();
  body["userId"] = account.UserId();
  body["clientId"] = ProjectConfig::CLIENT_ID();
  if (withAuthorCode) body["authorCode"] = account.AuthorCode();
  return body;
}

// The test address is joined to the path as it stands, with no slash added between them.
std::string GameServerCalls::Url(const std::string& path) {
  return baseUrlForTesting.empty() ? ProjectConfig::Url(path) : baseUrlForTesting + path;
}

void GameServerCalls::Post(const std::string& url, const Json& body, NetwrokManager::ResultCallback onResult) {
  auto* net = NetwrokManager::Instance();
  if (!net) return;
  net->SendHttpRequest(url, body.dump(), true, std::move(onResult), NetwrokManager::Method::POST, 30);
}

void GameServerCalls::AddRvCountToServer(const Account& account) {
  if (!account.IsLogin()) return;
  Post(Url(ProjectConfig::ADD_RV_COUNT_PATH), IdentityBody(account),
       [](bool, const std::string& text, const auto&) { engine::Log::Info("add_rv_count reply: " + text); });
}

void GameServerCalls::AddInterCountToServer(const Account& account) {
  if (!account.IsLogin()) return;
  Post(Url(ProjectConfig::ADD_INTER_COUNT_PATH), IdentityBody(account),
       [](bool, const std::string& text, const auto&) { engine::Log::Info("add_inter_count reply: " + text); });
}

// Gives true only for a whole number other than zero: 1 gives true, while 0, 1.0 or the text "1"
// gives false. A reply without data leaves onRequest uncalled, as does an account that is not
// logged in.
void GameServerCalls::GetCashReachInfoFromServer(const Account& account, std::function<void(bool)> onRequest) {
  if (!account.IsLogin()) return;
  Post(Url(ProjectConfig::GET_CASH_REACH_INFO_PATH), IdentityBody(account),
       [onRequest](bool ok, const std::string& text, const auto&) {
         auto data = NetwrokManager::ReplyData(ok, text);
         if (!data || !onRequest) return;
         onRequest(data->is_number_integer() && data->get<long long>() != 0);
       });
}

// Finds which of hb_0 to hb_99 the reply holds, lowest number first: with hb_7 and hb_3 present it
// answers hb_3. Anything but an object gives nothing.
std::optional<std::string> GameServerCalls::TryFindName(const Json& data) {
  if (!data.is_object()) return std::nullopt;
  for (int i = 0; i < 100; ++i) {
    std::string name = "hb_" + std::to_string(i);
    if (data.contains(name)) return name;
  }
  return std::nullopt;
}

// A failed request, or a reply without a usable entry, reports false with two null pointers. On
// success the pointers refer to values local to the reply lambda, so onResult must copy what it
// wants to keep. hbKey names the request field that holds the group, written as "android_2" for
// group 2.
void GameServerCalls::GetHBConfig(const Account& account, int groupId, const std::string& hbKey,
                                  HBConfigResult onResult) {
  if (!account.IsLogin()) {
    if (onResult) onResult(false, nullptr, nullptr);
    return;
  }
  Json body = IdentityBody(account, false);
  body[hbKey] = "android_" + std::to_string(groupId);
  Post(Url(ProjectConfig::GET_HB_CONFIG_PATH), body, [onResult](bool ok, const std::string& text, const auto&) {
    if (!onResult) return;
    if (!ok) return onResult(false, nullptr, nullptr);
    engine::Log::Info("check/config reply: " + text);
    auto data = NetwrokManager::ReplyData(true, text);
    auto name = data ? TryFindName(*data) : std::nullopt;
    if (!name) return onResult(false, nullptr, nullptr);
    const Json& entry = (*data)[*name];
    if (!entry.is_object() || !entry.contains("conf")) return onResult(false, nullptr, nullptr);
    onResult(true, &*name, &entry["conf"]);
  });
}

// A reply in which ReplyData finds data counts as permission given; an account that is not logged
// in gets false at once, with no request sent.
void GameServerCalls::GetDebugPermission(const Account& account, const std::string& permission, const std::string& pwd,
                                         std::function<void(bool)> onResult) {
  if (!account.IsLogin()) {
    if (onResult) onResult(false);
    return;
  }
  Json body = IdentityBody(account, false);
  body["permission"] = permission;
  body["pwd"] = pwd;
  Post(Url(ProjectConfig::GET_DEBUG_PERMISSION_PATH), body, [onResult](bool ok, const std::string& text, const auto&) {
    // The reply is logged; what was typed is not.
    engine::Log::Info("get_debug_permission reply: " + text);
    if (onResult) onResult(NetwrokManager::ReplyData(ok, text).has_value());
  });
}
