#include "level_lines.h"

#include <cstdint>
#include <sstream>

#include "core/json_text.h"

using Nivra::Json;

std::string CheckStackRecord(const Json& record) {
  if (!record.is_object()) return "\"record\" is not an object";
  static const char* const kInts[] = {"freeNum", "maxCols", "freeReverseRate", "reverseRate"};
  auto isInt32 = [](const Json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= 0x7FFFFFFFu;
    const auto i = v.get<int64_t>();
    return i >= INT32_MIN && i <= INT32_MAX;
  };
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    if (k != "sentence" && k != "answers" && k != "reverse" && k != kInts[0] && k != kInts[1] && k != kInts[2] &&
        k != kInts[3])
      return "unknown field \"" + k + "\"";
  }
  for (const char* k : kInts) {
    if (!record.contains(k)) return std::string("missing field \"") + k + "\"";
    if (!isInt32(record[k])) return std::string("\"") + k + "\" is not a 32-bit integer";
  }
  if (!record.contains("sentence") || !record["sentence"].is_string()) return "\"sentence\" is missing or not a text";
  if (!record.contains("answers") || !record["answers"].is_array()) return "\"answers\" is missing or not an array";
  if (!record.contains("reverse") || !record["reverse"].is_array()) return "\"reverse\" is missing or not an array";
  for (const auto& a : record["answers"])
    if (!a.is_string()) return "\"answers\" holds a value that is not a text";
  for (const auto& r : record["reverse"])
    if (!isInt32(r)) return "\"reverse\" holds a value that is not a 32-bit integer";
  if (record["answers"].size() != record["reverse"].size()) return "\"answers\" and \"reverse\" differ in length";
  return "";
}

bool ReadLevelLines(const std::string& text, const std::string& fileName, StackBinaryLevelsData& out,
                    std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    std::string reason;
    auto json = JsonText::Parse(line, &reason);
    if (!json) return *error = where + "not JSON (" + reason + ")", false;
    if (!json->is_object() || json->size() != 2 || !json->contains("key") || !json->contains("record"))
      return *error = where + "expected {\"key\": ..., \"record\": ...}", false;
    if (!(*json)["key"].is_string()) return *error = where + "\"key\" is not a text", false;
    if (reason = CheckStackRecord((*json)["record"]); !reason.empty()) return *error = where + reason, false;
    StackBinaryLevelData record;
    record.FromJSON((*json)["record"]);
    out.AddLevelData((*json)["key"].get<std::string>(), record);
  }
  return true;
}

std::string WriteLevelLines(const StackBinaryLevelsData& levels) {
  std::string out;
  for (const auto& [key, record] : levels.levelsData) {
    Json line = Json::object();
    line["key"] = key;
    line["record"] = *record.ToJSON();
    out += JsonText::Dump(line);
    out += '\n';
  }
  return out;
}
