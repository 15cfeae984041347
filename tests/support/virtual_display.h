#pragma once

#include <string>
#include <sys/types.h>

namespace qmtest {

// An Xvfb server of our own on a free display, for tests of the real window. It picks its display
// number itself (-displayfd), so parallel tests never collide; it is stopped when this goes away.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Whether the server is up; when not, why (for a GTEST_SKIP message).
  bool ok() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  // ":N".
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string why_;
};

// Sets DISPLAY for the scope and puts the old value back.
class ScopedDisplayEnv {
 public:
  explicit ScopedDisplayEnv(const std::string& display);
  ~ScopedDisplayEnv();

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace qmtest
