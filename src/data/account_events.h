#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/game_event_base.h"
#include "data/account.h"

class UserData;
class ServerResult;  // the outcome record of an account server exchange (runtime)

// Account requests, served by the login and cloud-save logic. Callbacks are run by the listener, at once or
// when the answer arrives; the sender never reads the event after Send.

namespace AccountEvents {

// `type`: the account platform to log in with; `callback` (may be empty) gets whether the login succeeded.
class RequestLoginEvent : public GameEventBase<RequestLoginEvent> {
 public:
  Account::LoginType type{};
  std::function<void(bool)> callback;

  static std::unique_ptr<RequestLoginEvent> Create(Account::LoginType type, std::function<void(bool)> callback) {
    auto e = GameEventBase::Create();
    e->type = type;
    e->callback = std::move(callback);
    return e;
  }
};

class LogOutEvent : public GameEventBase<LogOutEvent> {
 public:
  Account::LoginType type{};

  static std::unique_ptr<LogOutEvent> Create(Account::LoginType type) {
    auto e = GameEventBase::Create();
    e->type = type;
    return e;
  }
};

class BindSocailEvent : public GameEventBase<BindSocailEvent> {
 public:
  std::string clientId;
  int bindSocialType = 0;
  std::string bindSocialUserId;
  std::function<void(const ServerResult&)> callback;

  static std::unique_ptr<BindSocailEvent> Create(std::string clientId, int bindSocialType, std::string bindSocialUserId,
                                                 std::function<void(const ServerResult&)> callback) {
    auto e = GameEventBase::Create();
    e->clientId = std::move(clientId);
    e->bindSocialType = bindSocialType;
    e->bindSocialUserId = std::move(bindSocialUserId);
    e->callback = std::move(callback);
    return e;
  }
};

class UnbindSocailEvent : public GameEventBase<UnbindSocailEvent> {
 public:
  std::string clientId;
  int bindSocialType = 0;
  std::string bindSocialUserId;
  std::function<void(const ServerResult&)> callback;

  static std::unique_ptr<UnbindSocailEvent> Create(std::string clientId, int bindSocialType,
                                                   std::string bindSocialUserId,
                                                   std::function<void(const ServerResult&)> callback) {
    auto e = GameEventBase::Create();
    e->clientId = std::move(clientId);
    e->bindSocialType = bindSocialType;
    e->bindSocialUserId = std::move(bindSocialUserId);
    e->callback = std::move(callback);
    return e;
  }
};

// The records are the sender's; they are valid for the length of the dispatch only.
class GetCloudUserData : public GameEventBase<GetCloudUserData> {
 public:
  Account* account{};

  static std::unique_ptr<GetCloudUserData> Create(Account* account) {
    auto e = GameEventBase::Create();
    e->account = account;
    return e;
  }
};

// `userData`: the data to upload; none uploads nothing. `callback` (may be empty) gets whether the
// server stored it, once the reply is in.
class SaveCloudUserData : public GameEventBase<SaveCloudUserData> {
 public:
  Account* account{};
  UserData* userData{};
  std::function<void(bool)> callback;

  static std::unique_ptr<SaveCloudUserData> Create(Account* account, UserData* userData,
                                                   std::function<void(bool)> callback = nullptr) {
    auto e = GameEventBase::Create();
    e->account = account;
    e->userData = userData;
    e->callback = std::move(callback);
    return e;
  }
};

// The cloud data has been fetched and applied.
class SyncAccountSuccess : public GameEventBase<SyncAccountSuccess> {
 public:
};

}  // namespace AccountEvents
