/*
 * Converts JSON nodes and level-file bytes into the ints, texts and lists of the level records,
 * and lists back into JSON arrays. The JSON readers give a default for a missing or unfit node,
 * while the two binary readers stop at the first item that fails and return false. Those two
 * append to the caller's list and move the position shared with the caller.
 */
#include "data/base_binary_level_data.h"

namespace level_json {

using Nivra::JSDUtils;
using Nivra::Json;

int32_t Int(const Json& json, std::string_view key) {
  const Json* node = JSDUtils::Find(json, key);
  return node ? JSDUtils::ClampTo<int32_t>(JSDUtils::ToInt64(*node)) : 0;
}

std::string Text(const Json& json, std::string_view key) {
  const Json* node = JSDUtils::Find(json, key);
  return node && node->is_string() ? node->get<std::string>() : std::string();
}

std::vector<int32_t> Ints(const Json& json, std::string_view key) {
  std::vector<int32_t> out;
  const Json* node = JSDUtils::Find(json, key);
  if (node && node->is_array())
    for (const auto& child : *node) out.push_back(JSDUtils::ClampTo<int32_t>(JSDUtils::ToInt64(child)));
  return out;
}

std::vector<std::string> Texts(const Json& json, std::string_view key) {
  std::vector<std::string> out;
  const Json* node = JSDUtils::Find(json, key);
  // A child that is not a string still takes its place as "", so later items keep their positions.
  if (node && node->is_array())
    for (const auto& child : *node) out.push_back(child.is_string() ? child.get<std::string>() : std::string());
  return out;
}

Json IntArray(const std::vector<int32_t>& values) {
  Json out = Json::array();
  for (int32_t v : values) out.push_back(v);
  return out;
}

Json TextArray(const std::vector<std::string>& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(v);
  return out;
}

}  // namespace level_json

bool ReadIntList(BinaryUtils::View bytes, int& index, std::vector<int32_t>& out, int32_t count) {
  if (!BinaryUtils::CountFits(bytes, index, count, 4)) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto v = BinaryUtils::ReadInt(bytes, index);
    if (!v) return false;
    out.push_back(*v);
  }
  return true;
}

bool ReadTextList(BinaryUtils::View bytes, int& index, std::vector<std::string>& out, int32_t count) {
  // Four bytes cover a text's own count alone, so this bound is a minimum; a text running past the
  // end fails in ReadString.
  if (!BinaryUtils::CountFits(bytes, index, count, 4)) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto v = BinaryUtils::ReadString(bytes, index);
    if (!v) return false;
    out.push_back(std::move(*v));
  }
  return true;
}
