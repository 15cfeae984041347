// A message from the native plug-in: (object, method, text), queued from its thread and delivered
// at the start of the next frame. Input: one byte picks the object, one the method, the rest is the
// text. A login is pending when the message arrives, so a login answer reaches the game's receiver,
// which reads it as the plug-in's JSON after the escapes are undone.
#include <memory>

#include "core/game_utils.h"
#include "core/json_text.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/native_messages.h"
#include "fuzz_support.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"

namespace {

class SilentNative final : public INativeObject {
 public:
  std::string Call(const std::string&, const std::vector<std::string>&) override { return {}; }
};

constexpr const char* kObjects[] = {"Platform", "PayManager", "AdManager", ""};
constexpr const char* kMethods[] = {"onLoginSuccess", "onLoginFailed", "OnPayCallback", "onUnknown", ""};

Platform* Bridge() {
  static Platform* platform = [] {
    engine::Engine::Get().Reset();
    NativePlugin::Install(std::make_unique<SilentNative>(), std::make_unique<SilentNative>());
    return engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  }();
  return platform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Begin();
  if (size < 2) return 0;
  const std::string argument(qmfuzz::Text(data + 2, size - 2));

  // Undoing escapes never lengthens a text: every escape is longer than the UTF-8 it stands for.
  if (GameUtils::UnicodeToString(argument).size() > argument.size()) qmfuzz::Fail("unescaped text grew");

  Platform* platform = Bridge();
  bool answered = false;
  platform->Login(Platform::kvGuest, [&answered](bool success, const std::string& text) {
    answered = true;
    if (success) (void)JsonText::Parse(text);
  });
  engine::NativeMessages::Post(kObjects[data[0] % std::size(kObjects)], kMethods[data[1] % std::size(kMethods)],
                               argument);
  engine::Engine::Get().Step(1.0 / 60.0);
  if (engine::NativeMessages::PendingCount() != 0) qmfuzz::Fail("a message outlived its frame");
  (void)answered;
  return 0;
}
