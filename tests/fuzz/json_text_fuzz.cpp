// JSON text as the game reads it from files and replies: a tree that parses dumps to text that
// parses to the same tree, and dumping that again gives the same text.
#include "core/json_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  std::string error;
  auto tree = JsonText::Parse(qmfuzz::Text(data, size), &error);
  if (!tree) return 0;
  const std::string text = JsonText::Dump(*tree);
  auto again = JsonText::Parse(text, &error);
  if (!again) qmfuzz::Fail("dumped text does not parse: " + error);
  if (JsonText::Dump(*again) != text) qmfuzz::Fail("dump is not stable");
  return 0;
}
