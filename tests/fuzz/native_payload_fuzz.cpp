// A message from the native plug-in: (object, method, text), queued from its thread and delivered
// at the start of the next frame. Input: one byte picks the object, one the method, the rest is the
// text. A login and a payment are pending when the message arrives, so a login answer reaches the
// game's receiver, which reads it as the plug-in's JSON after the escapes are undone, and a pay
// answer reaches the pay manager, which reads its result code.
#include <memory>
#include <optional>

#include "core/game_utils.h"
#include "core/json_text.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/native_messages.h"
#include "fuzz_support.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"
#include "runtime/pay_manager.h"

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

struct PayAnswer {
  bool success = false;
  std::string result;
  PayManager::Reason reason{};
};

// The one reason a pay answer may carry: a cancel or store failure for "2".."5", a plain failure for
// anything else, success included (callers read the reason only on a failure).
PayManager::Reason ExpectedReason(std::string_view text) {
  using Reason = PayManager::Reason;
  if (text.empty()) return Reason::PAY_FAILED;
  switch (text[0]) {
    case '2': return Reason::PAY_CANCEL;
    case '3': return Reason::GOOGLE_PAY_GET_BILLING_POINT_FAILED;
    case '4': return Reason::GOOGLE_PAY_QUERY_SKU_FAILED;
    case '5': return Reason::GOOGLE_PAY_QEURYSKU_SERVICE_CONNECT_FAILED;
    default: return Reason::PAY_FAILED;
  }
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
  PayManager* pay = PayManager::Instance();
  int payAnswers = 0;
  std::optional<PayAnswer> payAnswer;
  pay->DoPay("0.99", "1", "coins_1", "Coins", "player", "game", "google",
             [&](bool success, std::string result, PayManager::Reason reason) {
               ++payAnswers;
               payAnswer = PayAnswer{success, std::move(result), reason};
             });
  if (!pay->Paying()) qmfuzz::Fail("the payment did not start");
  const std::string orderId = pay->CpOrderId();

  const std::string object = kObjects[data[0] % std::size(kObjects)];
  const std::string method = kMethods[data[1] % std::size(kMethods)];
  engine::NativeMessages::Post(object, method, argument);
  engine::Engine::Get().Step(1.0 / 60.0);
  if (engine::NativeMessages::PendingCount() != 0) qmfuzz::Fail("a message outlived its frame");
  (void)answered;

  const bool payDelivered = object == "PayManager" && method == "OnPayCallback";
  if (payDelivered != (payAnswers == 1) || payAnswers > 1) qmfuzz::Fail("the pay answer was not delivered once");
  if (payDelivered) {
    if (pay->Paying()) qmfuzz::Fail("the payment stayed open after its answer");
    if (payAnswer->success != argument.starts_with('1')) qmfuzz::Fail("pay success misread");
    if (payAnswer->reason != ExpectedReason(argument)) qmfuzz::Fail("pay reason misread");
    if (payAnswer->result != orderId) qmfuzz::Fail("the pay answer lost its order id");
  } else {
    // Closes the payment for the next input; a second answer then finds nothing open.
    pay->OnPayCallback("0,closed");
    if (payAnswers != 1) qmfuzz::Fail("the closing pay answer was not delivered");
  }
  pay->OnPayCallback(argument);
  if (payAnswers != 1) qmfuzz::Fail("a pay answer with no payment open reached the caller");
  return 0;
}
