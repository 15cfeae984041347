/*
 * Checks that an Apple login without the service answers false once, and that a later successful
 * answer logs the manager in until LogOut.
 */
#include "runtime/social_login_managers.h"

#include <gtest/gtest.h>

#include "support/core_scene_test.h"

namespace {

class SocialLoginManagersTest : public qmtest::CoreSceneTest {};

TEST_F(SocialLoginManagersTest, AppleSignInWithoutTheServiceFailsOnceAndLeavesTheManagerLoggedOut) {
  AppleManager* apple = AppleManager::Instance();
  // `result` starts at -1 so that an answer of false, stored as 0, differs from no answer.
  int inits = 0, calls = 0, result = -1;
  apple->Init([&] { ++inits; });
  apple->Login([&](bool ok) {
    ++calls;
    result = ok;
  });
  Step(3);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(apple->IsLoggedIn());
  // A successful answer is kept; the callback is called once and forgotten.
  apple->OnLogin(AppleSignInResult{"apple-1", ""});
  EXPECT_TRUE(apple->IsLoggedIn());
  EXPECT_EQ(apple->GetUserID(), "apple-1");
  EXPECT_EQ(calls, 1);
  apple->LogOut();
  EXPECT_FALSE(apple->IsLoggedIn());
}

}  // namespace
