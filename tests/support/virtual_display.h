#pragma once

#include <string>

namespace qmtest {

// The test program's Xvfb server on a free display, for tests of the real window. It picks its
// display number itself (-displayfd), so parallel test programs never collide. One server serves the
// whole program: the first VirtualDisplay starts it and it stops when the program ends, because the
// video library keeps its connection to the first display for the life of the process (quitting it
// unloads the display libraries), so a server of each test's own would leave the second window
// writing to a server that is gone.
class VirtualDisplay {
 public:
  VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Whether the server is up; when not, why (for a GTEST_SKIP message).
  bool ok() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  // ":N".
  const std::string& name() const { return name_; }

 private:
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
