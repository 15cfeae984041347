/*
 * Checks that a message posted to an object by name still reaches its remaining receivers when one
 * of them destroys another while handling it.
 */
#include "engine/native_messages.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "support/scene_fixture.h"

namespace {

using engine::Component;
using engine::GameObject;

class NativeMessagesTest : public qmtest::SceneTest {};

// Records what it gets; may destroy another receiver at once when a message arrives.
class Receiver : public Component, public engine::INativeMessageReceiver {
 public:
  explicit Receiver(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  Component* victim = nullptr;

  void OnNativeMessage(std::string_view method, std::string_view) override {
    log_->push_back(tag_ + ":" + std::string(method));
    // The exchange clears victim before the destruction runs, so a further message cannot destroy
    // the same component again through a stale pointer.
    if (victim) engine::DestroyImmediate(std::exchange(victim, nullptr));
  }

 private:
  std::vector<std::string>* log_;
  std::string tag_;
};

TEST_F(NativeMessagesTest, ReceiverDestroyingASiblingReceiverIsSafe) {
  std::vector<std::string> log;
  GameObject* go = GameObject::Create("PayManager");
  auto* first = go->AddComponent<Receiver>(&log, "first");
  auto* second = go->AddComponent<Receiver>(&log, "second");
  go->AddComponent<Receiver>(&log, "third");
  // second goes while first is handling the message and before its own turn, so delivery has to
  // skip it and carry on with third.
  first->victim = second;
  engine::NativeMessages::Post("PayManager", "onPaid", "");
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first:onPaid", "third:onPaid"}));
}

}  // namespace
