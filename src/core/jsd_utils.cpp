/*
 * Holds the non-template half of the JSON conversion: lookup and editing of object nodes, number
 * clamping, warning texts and integer key parsing. The templates in jsd_utils.h do the walking:
 * writing ends in Set or Append, while reading starts at Find and takes numbers through ToInt64 or
 * ToFloat.
 */
#include "core/jsd_utils.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"

namespace Nivra {

// The pointer leads into the object's own storage, so a later Set or Append on that object can
// leave it dangling.
const Json* JSDUtils::Find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void JSDUtils::Set(Json& object, std::string_view key, std::optional<Json> node) {
  // Leaving before the erase means an absent node keeps the key's old entry.
  if (!node) return;
  if (!object.is_object()) return;
  auto& members = object.get_ref<Json::object_t&>();
  // One scan: an old entry of the key goes, and the new one is appended after the rest.
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->first == key) {
      members.erase(it);
      // The erase invalidates the iterator, so the scan must stop here.
      break;
    }
  }
  Append(object, std::string(key), std::move(*node));
}

void JSDUtils::Append(Json& object, std::string key, Json node) {
  auto& members = object.get_ref<Json::object_t&>();
  using Entries = Json::object_t::Container;
  // Going to the underlying vector skips the key scan of ordered_map's own emplace; a repeated key
  // would be stored twice, and Find would return the first.
  static_cast<Entries&>(members).emplace_back(std::move(key), std::move(node));
}

int64_t JSDUtils::ToInt64(const Json& node) {
  // Tested first because is_number_integer is also true for unsigned nodes, where 2^63 would turn
  // negative instead of clamping.
  if (node.is_number_unsigned()) {
    const uint64_t v = node.get<uint64_t>();
    return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(v);
  }
  if (node.is_number_integer()) return node.get<int64_t>();
  if (node.is_number_float()) {
    const double d = node.get<double>();
    if (std::isnan(d)) return 0;
    // 2^63 as a double: anything at or beyond it does not fit.
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    // Drops the fraction toward zero: -2.7 gives -2.
    return static_cast<int64_t>(d);
  }
  return 0;
}

float JSDUtils::ToFloat(const Json& node) {
  if (!node.is_number()) return 0.0f;
  const double d = node.get<double>();
  if (std::isnan(d)) return 0.0f;
  constexpr double kMax = std::numeric_limits<float>::max();
  // Narrowing an out-of-range double is undefined, so 1e39 or infinity becomes the largest float.
  if (d > kMax) return std::numeric_limits<float>::max();
  if (d < -kMax) return std::numeric_limits<float>::lowest();
  return static_cast<float>(d);
}

void JSDUtils::WarnUnsupported(std::string_view typeName) {
  engine::Log::Warning("JSDUtils unsupported data " + std::string(typeName));
}

void JSDUtils::WarnNull(std::string_view kind, std::string_view name) {
  engine::Log::Warning("JSD " + std::string(kind) + " is null " + std::string(name));
}

std::string JSDUtils::DemangledName(const char* mangled) {
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : mangled;
  // The demangler allocates with malloc; out already has its own copy.
  std::free(name);
  return out;
}

namespace jsd_detail {

bool ParseInt64Key(const std::string& text, int64_t& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  // from_chars stops at the first non-digit, so "12a" fails on ptr, though out already holds 12.
  return ec == std::errc() && ptr == last && first != last;
}

}  // namespace jsd_detail

}  // namespace Nivra
