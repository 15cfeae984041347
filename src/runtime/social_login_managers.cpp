/*
 * Puts a sign-in component on the manager's object and passes each login's outcome to the caller's
 * callback. AppleSignIn answers with an error, which OnLogin turns into false.
 */
#include "runtime/social_login_managers.h"

#include "engine/game_object.h"
#include "engine/log.h"

void AppleSignIn::Login(std::function<void(const AppleSignInResult&)> onResult) {
  // Deferred even though the answer is known, so the callback never runs inside the Login call.
  Delay(0, [onResult = std::move(onResult)] {
    if (onResult) onResult(AppleSignInResult{{}, "sign in with Apple is not available on this platform"});
  });
}

void AppleManager::Init(const std::function<void()>& onCompleted) {
  // Created once; Login does the same check, so it also works without Init.
  if (!siwa) siwa = gameObject()->AddComponent<AppleSignIn>();
  if (onCompleted) onCompleted();
}

void AppleManager::Login(std::function<void(bool)> onCompleted) {
  engine::Log::Info("Apple login start");
  onLoginCompleted = std::move(onCompleted);
  if (!siwa) siwa = gameObject()->AddComponent<AppleSignIn>();
  engine::Ref<AppleManager> self(this);
  siwa.Get()->Login([self](const AppleSignInResult& result) {
    if (AppleManager* me = self.Get()) me->OnLogin(result);
  });
}

void AppleManager::OnLogin(const AppleSignInResult& args) {
  engine::Log::Info("AppleManager: Sign in with Apple login has completed.");
  // Success needs both a user id and an empty error text.
  const bool ok = !args.userId.empty() && args.error.empty();
  if (ok) {
    isLoggedIn = true;
    userId = args.userId;
  }
  // Taken out before the call, so a callback that starts another login does not have its new
  // callback wiped.
  auto callback = std::move(onLoginCompleted);
  onLoginCompleted = nullptr;
  if (callback) callback(ok);
}

void AppleManager::LogOut() {
  engine::Log::Info("Apple logout");
  isLoggedIn = false;
}

std::string AppleManager::GetUserID() const {
  engine::Log::Info("Apple get user id");
  return userId;
}
