/*
 * Checks that a library is opened under the first of its names that works, that functions are
 * bound by name into typed pointers, and that failures are logged and show in ok().
 */
#include "engine/lazy_library.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/log_recorder.h"

namespace {

TEST(LazyLibrary, BindsTypedFunctionsAndSaysWhatIsMissing) {
  qmtest::LogRecorder log;
  engine::LazyLibrary maths("maths", {"libnot-there.so.9", "libm.so.6"});
  EXPECT_TRUE(maths.ok()) << "the second name is tried when the first is missing";
  decltype(&::cos) cosine = nullptr;
  maths.Bind(cosine, "cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  // Starts out non-null, so the check below proves that a failed Bind writes null and does not
  // keep the old pointer.
  decltype(&::cos) missing = &::cos;
  maths.Bind(missing, "no_such_function");
  EXPECT_EQ(missing, nullptr);
  // One missing function is enough, even though cos was bound.
  EXPECT_FALSE(maths.ok());
  EXPECT_TRUE(log.Contains("the maths library has no no_such_function"));

  engine::LazyLibrary absent("sound", {"libnot-there.so.9"});
  EXPECT_FALSE(absent.ok());
  decltype(&::cos) none = &::cos;
  absent.Bind(none, "cos");
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(log.Contains("cannot open the sound library: libnot-there.so.9"));
}

}  // namespace
