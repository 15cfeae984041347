#pragma once

#include <memory>
#include <string>
#include <vector>

// One object of the native plug-in, called by method name with text arguments (the way the phone
// plug-in is reached). Answers that take time come back later as engine native messages.
class INativeObject {
 public:
  virtual ~INativeObject() = default;
  // The method's text result; "" for methods without one.
  virtual std::string Call(const std::string& method, const std::vector<std::string>& args) = 0;
};

// The plug-in the bridge talks to: its "platform" agent and the app's activity. The desktop stand-in
// (platform/desktop) is installed unless a test or another build installs its own.
class NativePlugin {
 public:
  static INativeObject* Agent();
  static INativeObject* Activity();
  // Both objects are owned here from now on; nullptr pair restores the desktop stand-in.
  static void Install(std::unique_ptr<INativeObject> agent, std::unique_ptr<INativeObject> activity);
};
