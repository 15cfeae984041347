#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qmserver {

// What the server judges a cloud save upload by: the identity at the top of the request, and of the
// player's document ("base_geme_data") its text and the few fields the server keeps. The document
// views the request's text. A read that names only the player is judged by the same identity.
struct UploadFields {
  std::optional<std::int64_t> userId;        // an integer "userId" that 64 signed bits hold
  std::optional<std::string> authorCode;     // a string "authorCode", its escapes undone
  bool documentIsObject = false;             // the (last) "base_geme_data" is an object
  std::optional<std::string_view> document;  // its text, when the key is written once
  enum class Version { Absent, Integer, Other } version = Version::Absent;
  std::int64_t versionValue = 0;
  std::optional<std::int64_t> groupId;  // an integer "groupId" of the document
  // "maxClearLevel" of its "mainStackRecord" object: a plain integer, or Other for any other form
  // (3000.0, 3e3, "3000", null), which the server refuses like a version that is not an integer.
  enum class Level { Absent, Integer, Other } level = Level::Absent;
  std::optional<std::int64_t> clearedLevel;  // set when `level` is Integer
};

// Reads an upload in one pass without building it: the text must be exactly one JSON object no
// deeper than `maxDepth` with nothing but blanks after it, every byte of it checked. Keys and the
// code are read with their escapes undone, and where the last of a repeated key counts, it counts
// here too, as with the JSON parser. This is the one reading of an upload: the document's text is
// the text these fields were judged from. nullopt for anything else (not JSON, too deep, a NUL or
// anything else after the object).
std::optional<UploadFields> ScanUpload(std::string_view text, int maxDepth);

}  // namespace qmserver
