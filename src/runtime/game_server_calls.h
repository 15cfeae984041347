#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/netwrok_manager.h"
#include "data/account.h"

// The plain game-server calls the runtime object sends itself, and the rule every game-server request
// follows: a POST with the body in the envelope and a 30 s time-out; identity keys first ("userId",
// -1 when not logged in, "clientId", then "authorCode" where needed); a reply is read with
// NetwrokManager::ReplyData. The runtime object forwards its calls of the same names here with its
// account.
class GameServerCalls {
 public:
  using Json = nlohmann::ordered_json;

  // ---- the common rule ----
  static Json IdentityBody(const Account& account, bool withAuthorCode = true);
  static void Post(const std::string& url, const Json& body, NetwrokManager::ResultCallback onResult);
  // The url of an endpoint, or the override tests set (base address + endpoint name).
  static std::string Url(const std::string& path);
  static inline std::string baseUrlForTesting;

  // ---- the calls ----
  // Each carries the player's id, so nothing is sent before the login (an id of -1 is refused);
  // GetHBConfig and GetDebugPermission answer false at once then, the cash-reach check not at all.
  static void AddRvCountToServer(const Account& account);
  static void AddInterCountToServer(const Account& account);
  static void GetCashReachInfoFromServer(const Account& account, std::function<void(bool)> onRequest);
  using HBConfigResult = std::function<void(bool success, const std::string* name, const Json* conf)>;
  static void GetHBConfig(const Account& account, int groupId, const std::string& hbKey, HBConfigResult onResult);
  static void GetDebugPermission(const Account& account, const std::string& permission, const std::string& pwd,
                                 std::function<void(bool)> onResult);

  // The first of "hb_0" .. "hb_99" that is a key of data.
  static std::optional<std::string> TryFindName(const Json& data);
};
