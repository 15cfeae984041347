/*
 * Hands out the agent and activity objects, each chosen separately: the installed one if set,
 * otherwise the desktop plug-in's.
 */
#include "platform/native_plugin.h"

#include "platform/desktop/desktop_native_plugin.h"

namespace {

struct Installed {
  std::unique_ptr<INativeObject> agent;
  std::unique_ptr<INativeObject> activity;
};

Installed& State() {
  static Installed installed;
  return installed;
}

}  // namespace

INativeObject* NativePlugin::Agent() {
  auto& s = State();
  return s.agent ? s.agent.get() : DesktopNativePlugin::Get().agent();
}

INativeObject* NativePlugin::Activity() {
  auto& s = State();
  return s.activity ? s.activity.get() : DesktopNativePlugin::Get().activity();
}

void NativePlugin::Install(std::unique_ptr<INativeObject> agent, std::unique_ptr<INativeObject> activity) {
  // Destroys the objects installed before, so pointers to them must not be kept across this call;
  // passing null brings the desktop object back.
  State().agent = std::move(agent);
  State().activity = std::move(activity);
}
