#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/jsd_utils.h"

// JSON text <-> trees, the one place the game turns outside text into JSON and back.
class JsonText {
 public:
  // Deeper input is refused: nothing the game saves nests anywhere near this, and the tree's
  // writer and copies recurse.
  static constexpr int MAX_DEPTH = 64;

  // The tree, or nullopt with the reason in *error. Comments are ignored; trailing text fails.
  static std::optional<Nivra::Json> Parse(std::string_view text, std::string* error = nullptr,
                                          int maxDepth = MAX_DEPTH);

  // A whole number within [min, max], as a reply from outside is read: an integer, or a number
  // written with a zero fraction ("2000.0"). Nullopt for a missing node, text ("1"), a fraction or a
  // value out of range, which a plain get<int> would have truncated or wrapped.
  static std::optional<std::int64_t> WholeNumber(const Nivra::Json* node, std::int64_t min, std::int64_t max);

  // Compact text (no whitespace between tokens). Invalid UTF-8 inside strings is written as
  // U+FFFD instead of failing the whole document.
  static std::string Dump(const Nivra::Json& json);
  // The same text appended to `out`, so a caller can write a header first and keep one buffer.
  static void DumpTo(const Nivra::Json& json, std::string& out);
};
