#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"

// Saved data <-> JSON trees (the trees become files through FileUtilEx).
//
// How a saved class declares its members: one VisitJSD template that hands every saved member to
// the visitor, once, in order, through JSD(v, member). The member's name is the JSON key (and the
// cloud-save key), so it is spelled exactly as declared:
//
//   class PuzzleRecord {
//    public:
//     int currentLevel = 1;
//     std::vector<int> passedSmallLevels;
//     std::map<int, int> stars;
//     Nivra::JSDUtils::DateTime lastPlayTime = Nivra::JSDUtils::epochStart;
//
//     template <class V> void VisitJSD(V& v) {
//       JSD(v, currentLevel);
//       JSD(v, passedSmallLevels);
//       JSD(v, stars);
//       JSD(v, lastPlayTime);
//     }
//     Nivra::Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
//     bool FromJSON(const Nivra::Json* json) { return Nivra::JSDUtils::Load(json, *this); }
//   };
//
// - A derived class visits its base first: `Base::VisitJSD(v);` then its own members.
// - A class used through a base pointer (a puzzle data) makes ToJSON/FromJSON virtual and overrides
//   them in every subclass with the same one-liners, so the concrete type's members are visited.
// - A member with logic on set (a "property") goes through v.Property("name", getter, setter);
//   properties come before fields in the visit, as the saved-data convention has it.
// - VisitJSD must only pass members to the visitor: the writer calls it on a const object.
//
// Member types: bool, 16/32/64-bit integers, enums (saved as their integer), float, double,
// std::string, dates (JSDUtils::DateTime or any system_clock time point, or the calendar class
// ::DateTime: saved as whole Unix seconds, the reading taken as UTC; read back as UTC dates),
// std::vector of any of these or of data objects, maps (std::map / std::unordered_map) from
// std::string or integer keys to any of these, nested data objects held by value, and
// std::optional / std::unique_ptr / std::shared_ptr of these for members that may be absent.
// char, 8-bit integers and long double are refused at run time with a warning, as the saved-data
// format has no form for them; any other type does not compile.
//
// Reading never throws: a node of the wrong kind gives a scalar member its zero value and leaves a
// list, map or nested object untouched; a missing key leaves the member as it was. An integer
// that does not fit its member is clamped to the member's range.
namespace Nivra {

using Json = nlohmann::ordered_json;

// Every saved member goes through this line; the member's spelling is its key.
#define JSD(visitor, member) (visitor)(#member, member)

class JSDUtils {
 public:
  // A saved date as most saved classes hold it: whole seconds, UTC.
  using DateTime = std::chrono::sys_seconds;
  // The origin of every saved date: 1970-01-01 00:00:00 UTC.
  static constexpr DateTime epochStart{};
  // The range a saved date reads back within (years 1 to 9999), so a damaged number cannot make a
  // date the calendar helpers cannot handle.
  static constexpr int64_t MIN_DATE_SECONDS = -62135596800;
  static constexpr int64_t MAX_DATE_SECONDS = 253402300799;

  // Writes obj (a data object, list or map) into root, or into a new node when root is null (an
  // object, or an array for a list), and returns the node (a copy of root when one was given: root
  // keeps what it held and gains obj's members).
  template <class T>
  static Json SerializeToJSON(const T& obj, Json* root = nullptr);

  // The node for one value; nullopt for an absent value or an unsupported type.
  template <class T>
  static std::optional<Json> ToJSON(const T& value);

  // Fills the saved members of the existing object obj from the object node root.
  template <class T>
  static void ParseFromJSON(const Json& root, T& obj);

  // Reads one node into value, which holds the current value on entry; null node = missing key.
  template <class T>
  static void FromJSON(const Json* node, T& value);

  // The first saved member of obj (as "key" or "outer.key") whose node in root is of a kind the
  // member cannot hold, so a reader can tell a whole load from one that zeroed a member; empty
  // when every present member fits. Missing keys are not counted; obj is only visited, not changed.
  template <class T>
  static std::string FindMistyped(const Json& root, T& obj);

  // The data classes' FromJSON convention: false for a missing tree, else parse and true.
  template <class T>
  static bool Load(const Json* json, T& obj) {
    if (!json) return false;
    ParseFromJSON(*json, obj);
    return true;
  }

  // Looks a key up in an object node; null when the node is no object or lacks the key.
  static const Json* Find(const Json& object, std::string_view key);
  // Sets a key, removing any existing entry of it first; an absent node adds nothing.
  static void Set(Json& object, std::string_view key, std::optional<Json> node);
  // Adds a key known not to be in the object node yet, without looking for it.
  static void Append(Json& object, std::string key, Json node);

  // Value conversions shared with the hand-written JSON forms (level records).
  static int64_t ToInt64(const Json& node);  // number -> its integer value (clamped), else 0
  static float ToFloat(const Json& node);    // number -> its 32-bit float value, else 0
  template <class Int>
  static Int ClampTo(int64_t value) {
    using L = std::numeric_limits<Int>;
    if constexpr (std::is_signed_v<Int>) {
      if (value < static_cast<int64_t>(L::min())) return L::min();
    } else {
      if (value < 0) return 0;
    }
    if constexpr (sizeof(Int) < sizeof(int64_t) || std::is_signed_v<Int>) {
      if (value > static_cast<int64_t>(L::max())) return L::max();
    }
    return static_cast<Int>(value);
  }

  // Logging (one home for the warning texts).
  static void WarnUnsupported(std::string_view typeName);
  static void WarnNull(std::string_view kind, std::string_view name);
  static std::string DemangledName(const char* mangled);
};

// ---- type classification -------------------------------------------------------------------

namespace jsd_detail {

// A probe that makes `obj.VisitJSD(probe)` well-formed for any data object.
struct Probe {
  template <class T>
  void operator()(std::string_view, T&) {}
  template <class G, class S>
  void Property(std::string_view, G&&, S&&) {}
};

template <class T>
concept DataObject = std::is_class_v<T> && requires(T& t, Probe& p) {
  t.VisitJSD(p);
};

// Counts the members a visit hands over.
struct MemberCounter {
  std::size_t count = 0;
  template <class T>
  void operator()(std::string_view, T&) {
    ++count;
  }
  template <class G, class S>
  void Property(std::string_view, G&&, S&&) {
    ++count;
  }
};
constexpr std::size_t kHandWrittenKeys = 8;

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
concept MapLike = requires(T& m) {
  typename T::key_type;
  typename T::mapped_type;
  m.clear();
  m.begin();
  m.end();
  m.insert_or_assign(std::declval<typename T::key_type>(), std::declval<typename T::mapped_type>());
};

template <class T>
struct IsTimePoint : std::false_type {};
template <class D>
struct IsTimePoint<std::chrono::time_point<std::chrono::system_clock, D>> : std::true_type {};

template <class T>
struct Nullable : std::false_type {};
template <class X>
struct Nullable<std::optional<X>> : std::true_type {
  using Inner = X;
};
template <class X>
struct Nullable<std::unique_ptr<X>> : std::true_type {
  using Inner = X;
};
template <class X>
struct Nullable<std::shared_ptr<X>> : std::true_type {
  using Inner = X;
};

template <class T>
constexpr bool IsCharType = std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                            std::is_same_v<T, unsigned char> || std::is_same_v<T, char8_t> ||
                            std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

// Types the saved format has no form for: reported, never written or read.
template <class T>
constexpr bool Unsupported = IsCharType<T> || std::is_same_v<T, long double>;

template <class T>
constexpr bool Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !IsCharType<T>;

template <class T>
const char* TypeNameOf() {
  if constexpr (std::is_same_v<T, char>) return "char";
  else if constexpr (std::is_same_v<T, signed char>) return "int8";
  else if constexpr (std::is_same_v<T, unsigned char>) return "uint8";
  else if constexpr (std::is_same_v<T, char8_t>) return "char8";
  else if constexpr (std::is_same_v<T, char16_t>) return "char16";
  else if constexpr (std::is_same_v<T, char32_t>) return "char32";
  else if constexpr (std::is_same_v<T, wchar_t>) return "wchar";
  else if constexpr (std::is_same_v<T, long double>) return "long double";
  else return nullptr;
}

template <class T>
std::string TypeName() {
  if (const char* known = TypeNameOf<T>()) return known;
  return JSDUtils::DemangledName(typeid(T).name());
}

template <class T>
constexpr bool dependent_false = false;

// A new element for a list or map read: a fresh default instance (objects made, not left absent).
template <class E>
E FreshElement() {
  if constexpr (Nullable<E>::value) {
    using X = typename Nullable<E>::Inner;
    if constexpr (std::is_same_v<E, std::unique_ptr<X>>) return std::make_unique<X>();
    else if constexpr (std::is_same_v<E, std::shared_ptr<X>>) return std::make_shared<X>();
    else return E(std::in_place);
  } else {
    return E{};
  }
}

template <class K>
bool KeyFromText(const std::string& text, K& key);

template <class K>
std::string KeyToText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) return key;
  else if constexpr (Integer<K>) return std::to_string(key);
  else static_assert(dependent_false<K>, "JSD map keys are std::string or integers");
}

bool ParseInt64Key(const std::string& text, int64_t& out);

template <class K>
bool KeyFromText(const std::string& text, K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    key = text;
    return true;
  } else if constexpr (Integer<K>) {
    int64_t v = 0;
    if (!ParseInt64Key(text, v)) return false;
    key = JSDUtils::ClampTo<K>(v);
    return static_cast<int64_t>(key) == v;  // a key out of range is refused, not bent
  } else {
    static_assert(dependent_false<K>, "JSD map keys are std::string or integers");
  }
}

// The written node goes back into the caller's root, if any, which is left holding it.
inline Json Handback(Json out, Json* root) {
  if (!root) return out;
  *root = std::move(out);
  return *root;
}

}  // namespace jsd_detail

// ---- the visitors ----------------------------------------------------------------------------

class JSDWriter {
 public:
  explicit JSDWriter(Json& root) : root_(root) {}

  template <class T>
  void operator()(std::string_view key, const T& value) {
    if constexpr (jsd_detail::Nullable<T>::value) {
      if (!value) {
        JSDUtils::WarnNull("field", key);
        return;
      }
    }
    JSDUtils::Set(root_, key, JSDUtils::ToJSON(value));
  }

  template <class G, class S>
  void Property(std::string_view key, G&& getter, S&&) {
    decltype(auto) value = getter();
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (jsd_detail::Nullable<T>::value) {
      if (!value) {
        JSDUtils::WarnNull("property", key);
        return;
      }
    }
    JSDUtils::Set(root_, key, JSDUtils::ToJSON(value));
  }

 private:
  Json& root_;
};

class JSDReader {
 public:
  explicit JSDReader(const Json& root) : root_(root) {}

  template <class T>
  void operator()(std::string_view key, T& value) {
    JSDUtils::FromJSON(JSDUtils::Find(root_, key), value);
  }

  template <class G, class S>
  void Property(std::string_view key, G&& getter, S&& setter) {
    const Json* node = JSDUtils::Find(root_, key);
    if (!node) return;
    auto value = getter();
    JSDUtils::FromJSON(node, value);
    setter(std::move(value));
  }

 private:
  const Json& root_;
};

// ---- templates -------------------------------------------------------------------------------

template <class T>
Json JSDUtils::SerializeToJSON(const T& obj, Json* root) {
  using namespace jsd_detail;
  if constexpr (MapLike<T>) {
    // The keys of a map are distinct, and so are their texts: into a new object they go in one pass.
    const bool fresh = !root;
    Json out = root ? std::move(*root) : Json::object();
    if (fresh) out.get_ref<Json::object_t&>().reserve(obj.size());
    for (const auto& [key, element] : obj) {
      auto node = ToJSON(element);
      if (!node) continue;
      if (fresh) Append(out, KeyToText(key), std::move(*node));
      else Set(out, KeyToText(key), std::move(node));
    }
    return jsd_detail::Handback(std::move(out), root);
  } else if constexpr (IsVector<T>::value) {
    Json out = root ? std::move(*root) : Json::array();
    out.get_ref<Json::array_t&>().reserve(out.size() + obj.size());
    for (const auto& element : obj) {
      if (auto node = ToJSON(static_cast<const typename T::value_type&>(element))) out.push_back(std::move(*node));
    }
    return jsd_detail::Handback(std::move(out), root);
  } else if constexpr (DataObject<T>) {
    Json out = root ? std::move(*root) : Json::object();
    // Room for every member and the few keys some classes add by hand: a growing object copies
    // its entries (their keys are const), subtrees and all.
    MemberCounter counter;
    const_cast<T&>(obj).VisitJSD(counter);
    out.get_ref<Json::object_t&>().reserve(out.size() + counter.count + kHandWrittenKeys);
    JSDWriter writer(out);
    const_cast<T&>(obj).VisitJSD(writer);
    return jsd_detail::Handback(std::move(out), root);
  } else {
    static_assert(dependent_false<T>, "SerializeToJSON takes a data object, a std::vector or a map");
  }
}

template <class T>
std::optional<Json> JSDUtils::ToJSON(const T& value) {
  using namespace jsd_detail;
  if constexpr (Nullable<T>::value) {
    if (!value) return std::nullopt;
    return ToJSON(*value);
  } else if constexpr (Unsupported<T>) {
    WarnUnsupported(TypeName<T>());
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return ToJSON(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (Integer<T>) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      return Json(static_cast<int64_t>(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max())));
    } else {
      return Json(static_cast<int64_t>(value));
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    // Saved as 32-bit floats: a double member loses precision on the way through.
    return Json(static_cast<double>(static_cast<float>(value)));
  } else if constexpr (std::is_same_v<T, ::DateTime>) {
    return Json(static_cast<int64_t>(value.ReadingMillis() / 1000));  // truncated toward zero
  } else if constexpr (IsTimePoint<T>::value) {
    return Json(
        static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(value.time_since_epoch()).count()));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (MapLike<T> || IsVector<T>::value || DataObject<T>) {
    return SerializeToJSON(value);
  } else {
    static_assert(dependent_false<T>, "type has no saved form (see the list in jsd_utils.h)");
  }
}

template <class T>
void JSDUtils::ParseFromJSON(const Json& root, T& obj) {
  static_assert(jsd_detail::DataObject<T>, "ParseFromJSON fills a data object (one with VisitJSD)");
  JSDReader reader(root);
  obj.VisitJSD(reader);
}

template <class T>
void JSDUtils::FromJSON(const Json* node, T& value) {
  using namespace jsd_detail;
  if (!node) return;  // missing key: the member keeps its value
  {
    if constexpr (Unsupported<T>) {
      WarnUnsupported(TypeName<T>());
    } else if constexpr (Nullable<T>::value) {
      using X = typename Nullable<T>::Inner;
      if (value) {
        FromJSON(node, *value);
      } else if constexpr (MapLike<X> || IsVector<X>::value || DataObject<X>) {
        // Nested objects, lists and maps are made by their owner, never by the reader.
        if (node->is_object() || node->is_array()) WarnUnsupported(TypeName<X>());
      } else {
        X fresh{};
        FromJSON(node, fresh);
        if constexpr (std::is_same_v<T, std::optional<X>>) value = std::move(fresh);
        else if constexpr (std::is_same_v<T, std::unique_ptr<X>>) value = std::make_unique<X>(std::move(fresh));
        else value = std::make_shared<X>(std::move(fresh));
      }
    } else if constexpr (std::is_same_v<T, bool>) {
      value = node->is_boolean() ? node->template get<bool>() : false;
    } else if constexpr (std::is_enum_v<T>) {
      value = static_cast<T>(ClampTo<std::underlying_type_t<T>>(ToInt64(*node)));
    } else if constexpr (Integer<T>) {
      value = ClampTo<T>(ToInt64(*node));
    } else if constexpr (std::is_floating_point_v<T>) {
      value = static_cast<T>(ToFloat(*node));
    } else if constexpr (std::is_same_v<T, ::DateTime>) {
      const int64_t secs = node->is_number() ? std::clamp(ToInt64(*node), MIN_DATE_SECONDS, MAX_DATE_SECONDS) : 0;
      value = ::DateTime::FromUnixMillis(secs * 1000, ::DateTime::Kind::Utc);
    } else if constexpr (IsTimePoint<T>::value) {
      using D = typename T::duration;
      if (!node->is_number()) {
        value = T{};
        return;
      }
      // Clamp so that a huge second count cannot overflow a finer duration.
      using Secs = std::chrono::duration<long double>;
      const int64_t secs = std::clamp(ToInt64(*node), MIN_DATE_SECONDS, MAX_DATE_SECONDS);
      const auto maxSecs = std::chrono::duration_cast<Secs>(D::max()).count();
      const auto minSecs = std::chrono::duration_cast<Secs>(D::min()).count();
      if (static_cast<long double>(secs) >= maxSecs) value = T(D::max());
      else if (static_cast<long double>(secs) <= minSecs) value = T(D::min());
      else value = T(std::chrono::duration_cast<D>(std::chrono::seconds(secs)));
    } else if constexpr (std::is_same_v<T, std::string>) {
      value = node->is_string() ? node->template get<std::string>() : std::string();
    } else if constexpr (MapLike<T>) {
      if (node->is_object()) {
        using K = typename T::key_type;
        using E = typename T::mapped_type;
        value.clear();
        for (auto it = node->begin(); it != node->end(); ++it) {
          K key{};
          if (!KeyFromText(it.key(), key)) {
            WarnUnsupported("map key \"" + it.key() + "\" for " + TypeName<K>());
            continue;
          }
          E element = FreshElement<E>();
          FromJSON(&*it, element);
          value.insert_or_assign(std::move(key), std::move(element));
        }
      } else if (node->is_array()) {
        WarnUnsupported(TypeName<T>());
      }
    } else if constexpr (IsVector<T>::value) {
      if (node->is_array()) {
        using E = typename T::value_type;
        value.clear();
        for (const auto& child : *node) {
          E element = FreshElement<E>();
          FromJSON(&child, element);
          value.push_back(std::move(element));
        }
      }
      // An object node over a list: a list has no saved members, so nothing changes.
    } else if constexpr (DataObject<T>) {
      if (node->is_object()) ParseFromJSON(*node, value);
      else if (node->is_array()) WarnUnsupported(TypeName<T>());
    } else {
      static_assert(dependent_false<T>, "type has no saved form (see the list in jsd_utils.h)");
    }
  }
}

// ---- kind check ------------------------------------------------------------------------------

namespace jsd_detail {

template <class T>
bool Fits(const Json& node, T& value, std::string& where);

class JSDKindChecker {
 public:
  JSDKindChecker(const Json& root, std::string& where) : root_(root), where_(where) {}

  template <class T>
  void operator()(std::string_view key, T& value) {
    Check(key, value);
  }
  template <class G, class S>
  void Property(std::string_view key, G&& getter, S&&) {
    auto value = getter();
    Check(key, value);
  }

 private:
  template <class T>
  void Check(std::string_view key, T& value) {
    if (!where_.empty()) return;
    const Json* node = JSDUtils::Find(root_, key);
    if (!node) return;
    std::string inner;
    if (!Fits(*node, value, inner)) where_ = inner.empty() ? std::string(key) : std::string(key) + "." + inner;
  }

  const Json& root_;
  std::string& where_;
};

// Whether node is of a kind value reads whole; where names the first inner member that is not.
// value is visited for its members' types only.
template <class T>
bool Fits(const Json& node, T& value, std::string& where) {
  if constexpr (Unsupported<T>) {
    return true;  // never written, so nothing of it is lost
  } else if constexpr (Nullable<T>::value) {
    if (node.is_null()) return true;
    if (value) return Fits(node, *value, where);
    auto fresh = FreshElement<T>();
    return Fits(node, *fresh, where);
  } else if constexpr (std::is_same_v<T, bool>) {
    return node.is_boolean();
  } else if constexpr (std::is_enum_v<T> || Integer<T>) {
    return node.is_number_integer();
  } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, ::DateTime> || IsTimePoint<T>::value) {
    return node.is_number();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return node.is_string();
  } else if constexpr (MapLike<T>) {
    if (!node.is_object()) return false;
    for (auto it = node.begin(); it != node.end(); ++it) {
      typename T::key_type key{};
      auto element = FreshElement<typename T::mapped_type>();
      if (!KeyFromText(it.key(), key) || !Fits(*it, element, where)) {
        where = where.empty() ? it.key() : it.key() + "." + where;
        return false;
      }
    }
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!node.is_array()) return false;
    for (std::size_t i = 0; i < node.size(); ++i) {
      auto element = FreshElement<typename T::value_type>();
      if (!Fits(node[i], element, where)) {
        where = where.empty() ? std::to_string(i) : std::to_string(i) + "." + where;
        return false;
      }
    }
    return true;
  } else if constexpr (DataObject<T>) {
    if (!node.is_object()) return false;
    JSDKindChecker checker(node, where);
    value.VisitJSD(checker);
    return where.empty();
  } else {
    static_assert(dependent_false<T>, "type has no saved form (see the list in jsd_utils.h)");
  }
}

}  // namespace jsd_detail

template <class T>
std::string JSDUtils::FindMistyped(const Json& root, T& obj) {
  static_assert(jsd_detail::DataObject<T>, "FindMistyped checks a data object (one with VisitJSD)");
  std::string where;
  jsd_detail::JSDKindChecker checker(root, where);
  obj.VisitJSD(checker);
  return where;
}

}  // namespace Nivra
