#include "modes/wordlink/rules/puzzle_dump.h"

std::string DumpPuzzleJson(const Nivra::Json& json) {
  // A damaged text member must not cost the whole diagnostic.
  std::string body = json.dump(4, ' ', false, Nivra::Json::error_handler_t::replace);
  return "=================== Puzzle Dump ================\n" + body +
         "\n================================================";
}
