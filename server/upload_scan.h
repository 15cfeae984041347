#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qmserver {

// What the server judges a cloud save upload by: the identity at the top of the request, and of the
// player's document ("base_geme_data") its text and the few fields the server keeps. Views point
// into the request's text.
struct UploadFields {
  std::optional<std::int64_t> userId;          // an integer "userId"
  std::optional<std::string_view> authorCode;  // a string "authorCode"
  bool documentIsObject = false;               // the (last) "base_geme_data" is an object
  std::optional<std::string_view> document;    // its text, when the key is written once
  enum class Version { Absent, Integer, Other } version = Version::Absent;
  std::int64_t versionValue = 0;
  std::optional<std::int64_t> groupId;       // an integer "groupId" of the document
  std::optional<std::int64_t> clearedLevel;  // an integer "maxClearLevel" of its "mainStackRecord" object
};

// Reads an upload in one pass without building it: the text must be one JSON object no deeper than
// `maxDepth`, every byte of it checked as the JSON parser would. Where the last of a repeated key
// counts, it counts here too. nullopt when the text is not plain enough to be sure of (not valid
// JSON, too deep, an escape in a key or code that is judged, a number past 64 bits): the caller
// then reads it with the parser, which decides.
std::optional<UploadFields> ScanUpload(std::string_view text, int maxDepth);

}  // namespace qmserver
