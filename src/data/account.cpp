/*
 * Resets, loads and saves the login record; loading goes through the same JSON parsing as direct
 * input, so the login type check covers both.
 */
#include "data/account.h"

#include "core/file_util_ex.h"
#include "engine/log.h"

Account Account::Create() {
  Account account;
  account.GenNew();
  return account;
}

void Account::GenNew() {
  isLogin = false;
  userId = -1;
  loginType = kvGuest;
  authorCode.clear();
}

void Account::Init(const std::string& path) {
  // The reset comes first because a failed load changes nothing, which would leave the previous
  // user id and code in place.
  GenNew();
  LoadFromFile(path);
}

Nivra::Json Account::ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }

bool Account::FromJSON(const Nivra::Json* json) {
  if (!json || !json->is_object()) return false;
  // Parsing overwrites the member directly, so the old value is kept for restoring: guest (0) with
  // a stored 7 ends as 0, while the other parsed members stay.
  const LoginType before = loginType;
  Nivra::JSDUtils::ParseFromJSON(*json, *this);
  if (const int type = static_cast<int>(loginType); type < kvGuest || type > apple) {
    engine::Log::Warning("Account", "login type " + std::to_string(type) + " names no login; keeping " +
                                        std::to_string(static_cast<int>(before)));
    loginType = before;
  }
  return true;
}

bool Account::SaveToFile(const std::string& path) const { return FileUtilEx::WriteJSON(path, ToJSON(), true); }

void Account::LoadFromFile(const std::string& path) {
  const std::optional<Nivra::Json> json = FileUtilEx::ReadJSON(path, true);
  FromJSON(json ? &*json : nullptr);
}
