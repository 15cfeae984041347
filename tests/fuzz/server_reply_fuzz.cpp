// A game-server reply as every caller reads it: never throws or crashes whatever the body holds, and
// what it accepts was an object with "code" 0 whose data survives a write and a read back.
#include "core/json_text.h"
#include "core/netwrok_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  const std::string text(qmfuzz::Text(data, size));
  auto reply = NetwrokManager::ReplyData(true, text);
  if (NetwrokManager::ReplyData(false, text)) qmfuzz::Fail("a failed exchange counted");
  if (!reply) return 0;
  const std::string dumped = JsonText::Dump(*reply);
  if (!JsonText::Parse(dumped)) qmfuzz::Fail("accepted data does not survive a write and a read");
  return 0;
}
