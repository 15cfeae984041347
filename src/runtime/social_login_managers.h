#pragma once

#include <functional>
#include <string>

#include "core/singleton.h"
#include "engine/component.h"
#include "engine/object.h"

// The direct social-login SDK wrappers. Both are dormant: the social logins of the settings screen go
// through the native bridge, and nothing calls these beyond the start-up step that initialises the
// Facebook one.

// The outcome of a direct Apple sign-in: a user id on success, an error text otherwise.
struct AppleSignInResult {
  std::string userId;
  std::string error;
};

// The sign-in service the Apple wrapper puts on its object. This desktop has none: every sign-in
// answers, on the next frame, with an error.
class AppleSignIn : public engine::Component {
 public:
  void Login(std::function<void(const AppleSignInResult&)> onResult);
};

class AppleManager : public Singleton<AppleManager> {
 public:
  void Init(const std::function<void()>& onCompleted);
  void Login(std::function<void(bool)> onCompleted);
  void OnLogin(const AppleSignInResult& args);
  void LogOut();
  std::string GetUserID() const;
  bool IsLoggedIn() const { return isLoggedIn; }

 private:
  engine::Ref<AppleSignIn> siwa;
  bool isLoggedIn = false;
  std::string userId;
  std::function<void(bool)> onLoginCompleted;
};

class FBManager : public Singleton<FBManager> {
 public:
  void Init(const std::function<void()>& onCompleted) {
    if (onCompleted) onCompleted();
  }
};
