#pragma once

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/tween/tween.h"

namespace engine {
class CanvasGroup;
}

// Small helpers used all over the game. Everything here is static and runs on the main thread.
//
// Two random sources: Shuffle, GenGroupId and RandomWithWeight draw from GameUtils' own generator
// (Random(), seed it in tests); the list pick Random(list, n, ...) draws from the platform's global
// generator (engine::Random).
class GameUtils {
 public:
  GameUtils() = delete;

  // ---- callbacks ----

  // Calls `callback(args...)` when it holds a target (std::function, function pointer, ...).
  template <class F, class... Args>
  static void SafeCall(const F& callback, Args&&... args) {
    if (callback) callback(std::forward<Args>(args)...);
  }

  // When the referenced tween (or sequence) still runs: stops it, jumping to its end when `complete`,
  // and clears the reference.
  template <class TweenT>
  static void SafeKillTween(TweenT& tween, bool complete) {
    if (!tween.IsActive()) return;
    tween.Kill(complete);
    tween = TweenT();
  }

  // ---- lists used as stacks and queues ----

  template <class T, class U>
  static void Push(std::vector<T>& list, U&& item) {
    list.push_back(std::forward<U>(item));
  }
  template <class T, class U>
  static void StackPush(std::vector<T>& list, U&& item) {
    list.push_back(std::forward<U>(item));
  }
  template <class T, class U>
  static void QueuePush(std::vector<T>& list, U&& item) {
    list.push_back(std::forward<U>(item));
  }
  // Removes and returns the last item; T{} (none, 0, zero vector) when the list is empty.
  template <class T>
  static T Pop(std::vector<T>& list) {
    if (list.empty()) return T{};
    T item = std::move(list.back());
    list.pop_back();
    return item;
  }
  template <class T>
  static T StackPop(std::vector<T>& list) {
    return Pop(list);
  }
  template <class T>
  static T StackTop(const std::vector<T>& list) {
    return list.empty() ? T{} : list.back();
  }
  template <class T>
  static T QueuePop(std::vector<T>& list) {
    if (list.empty()) return T{};
    T item = std::move(list.front());
    list.erase(list.begin());
    return item;
  }
  // Inserts at `index` clamped to 0 .. size.
  template <class T, class U>
  static void SafeInsert(std::vector<T>& list, int index, U&& item) {
    auto at = std::clamp<long long>(index, 0, static_cast<long long>(list.size()));
    list.insert(list.begin() + at, std::forward<U>(item));
  }

  template <class Map, class K, class V>
  static typename Map::mapped_type GetValue(const Map& dic, const K& key, const V& defaultValue) {
    auto it = dic.find(key);
    return it == dic.end() ? typename Map::mapped_type(defaultValue) : it->second;
  }
  // Writes every entry of dic2 into dic1, replacing equal keys.
  template <class Map1, class Map2>
  static void MergeDictionary(Map1& dic1, const Map2& dic2) {
    for (const auto& [key, value] : dic2) dic1[key] = value;
  }
  // Adds every item of `range` to `set`; nothing when either is absent. Returns `set`.
  template <class Set, class Range>
  static Set* AddRange(Set* set, const Range* range) {
    if (set == nullptr || range == nullptr) return set;
    for (const auto& item : *range) set->insert(item);
    return set;
  }
  // The same keys with each value's text form (analytics parameters). Keeps the map's key order.
  template <class Map>
  static auto ToStringDictionary(const Map& args) {
    std::vector<std::pair<typename Map::key_type, std::string>> out;
    out.reserve(args.size());
    for (const auto& [key, value] : args) out.emplace_back(key, ToText(value));
    return out;
  }

  // The text form of a value: "True"/"False" for bools, decimal for integers, the shortest
  // round-trip form for floating point, strings unchanged.
  static std::string ToText(bool value) { return value ? "True" : "False"; }
  static std::string ToText(const std::string& value) { return value; }
  static std::string ToText(std::string_view value) { return std::string(value); }
  static std::string ToText(const char* value) { return value ? value : ""; }
  template <class N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
  static std::string ToText(N value) {
    if constexpr (std::is_same_v<N, char>) {
      return std::string(1, value);
    } else {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, value);
      return std::string(buf, res.ptr);
    }
  }

  // ---- random choices ----

  // GameUtils' own generator (seedable: Random().Seed(n)).
  static engine::PrivateRandom& Random();

  // Fisher-Yates from the end over GameUtils' own generator; a list of 0 or 1 items draws nothing.
  template <class List>
  static void Shuffle(List& list) {
    auto& rng = Random();
    int n = static_cast<int>(list.size());
    while (n > 1) {
      int k = rng.Next(n);
      --n;
      using std::swap;
      swap(list[k], list[n]);
    }
  }

  // Index of the first weight whose running sum exceeds a uniform draw in [0, sum); 0 when none
  // does (all weights 0: nothing is drawn).
  static int GenGroupId(const std::vector<int>& groupDivision);
  // The same; -1 when none does.
  static int RandomWithWeight(const std::vector<int>& weights);

  // Picks made with the platform's global generator. With canRepeat, n picks with repetition;
  // otherwise up to n distinct picks, each removed from the list it came from (a copy when `copy`,
  // else the caller's list).
  template <class T>
  static std::vector<T> Random(std::vector<T>& list, int n, bool canRepeat, bool copy) {
    std::vector<T> picks;
    if (n <= 0) return picks;
    if (canRepeat) {
      if (list.empty()) return picks;
      picks.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) picks.push_back(list[PickIndex(static_cast<int>(list.size()))]);
      return picks;
    }
    std::vector<T> copied;
    if (copy) copied = list;
    std::vector<T>& from = copy ? copied : list;
    while (static_cast<int>(picks.size()) < n && !from.empty()) {
      int index = PickIndex(static_cast<int>(from.size()));
      picks.push_back(std::move(from[static_cast<std::size_t>(index)]));
      from.erase(from.begin() + index);
    }
    return picks;
  }

  // max(0, count) integers; item i = from + (to - from) * (i + 1) / count, rounded half to even.
  static std::vector<int> GenLerpIntArray(int from, int to, int count);
  // A new random GUID, lower-case hyphenated ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
  static std::string GenUUID();

  // ---- numbers, text, flags ----

  // "999", "1.5k", "2.0m"; "" for 0 and below.
  static std::string GetRoundNumber(int num);
  static char ToUpper(char ch);
  // "LevelClear" -> "level_clear".
  static std::string ToLine(std::string_view camelCase);
  // Turns escape sequences (\uXXXX, \n, \t, \\, ...) into characters; "" for a blank text. A
  // malformed sequence is kept as written.
  static std::string UnicodeToString(std::string_view str);
  // Bit (index mod 32) of state.
  static bool GetFlag(int state, int index);
  // That bit set (flag true) or cleared (flag false).
  static int SetFlag(int state, int index, bool flag);
  // The device reports some internet reachability. The platform layer installs the probe; without
  // one the device counts as online.
  static bool IsNetValid();
  static void SetNetReachabilityProbe(std::function<bool()> probe);
  // Masks an in-memory counter so it does not sit in memory as its plain value.
  static int MemEncrypt(int data, int key);
  static int MemDecrypt(int data, int key);

  // ---- day numbers ----

  // "TID_CODE_JANUARY" .. for 1..12; "" outside.
  static std::string GetMonthTID(int month);
  // "SUN" .. "SAT" for 0..6; "" outside.
  static std::string GetWeekDayName(int weekDay);
  // year * 10000 + month * 100 + day.
  static int GetDailyIdByDate(int year, int month, int day);
  static void ParseDailyId(int id, int& year, int& month, int& day);
  // year * 100000 + month * 1000 + day * 10 + (1 morning | 2 afternoon).
  static int GetDailyIdByDateWithAM(int year, int month, int day, bool am);
  static void ParseDailyIdWithAM(int id, int& year, int& month, int& day, bool& am);
  // The short form: id / 10 (the day number) and the morning flag.
  static int ParseDailyIdWithAM(int id, bool& am);

  // ---- dates and times ----

  static int GetDailyIdByDate(const DateTime& dt);
  // Midnight of the day number, raised first to at least 19970101; UTC or local. An id that names no
  // real date gives 1997-01-01 (and a warning).
  static DateTime DailyIdToDateTime(int dailyId, bool utc);
  // Same kind and same year, month and day.
  static bool IsSameDay(const DateTime& dt1, const DateTime& dt2);
  // The date is first taken to UTC (utc) or local time (!utc), then compared with the day number.
  static bool IsSameDay(const DateTime& dt, int dailyId, bool utc);
  static bool IsSameDay(int dailyId, const DateTime& dt, bool utc) { return IsSameDay(dt, dailyId, utc); }
  // Less than 7 days apart and the later one's weekday (Monday 1 .. Sunday 7) not below the earlier's.
  static bool IsSameWeek(const DateTime& dt1, const DateTime& dt2);
  static bool IsSameWeek(int dailyId1, int dailyId2);
  static bool IsSameWeek(const DateTime& dt, int dailyId);
  static bool IsSameWeek(int dailyId, const DateTime& dt) { return IsSameWeek(dt, dailyId); }
  static bool IsAM(const DateTime& dt) { return dt.Hour() < 12; }
  // Less than 120 s from the midnight that starts its day or from the next one.
  static bool IsNearOtherDay(const DateTime& dt);
  // Whole seconds (truncated) since 1970-01-01 UTC, now / at utcTime.
  static std::int64_t GetUnixTimestamp();
  static std::int64_t ToUnixTimestamp(const DateTime& utcTime);
  // "UTC+8", "UTC-5", "UTC+0": the device's offset in whole hours (minutes dropped).
  static std::string GetTimeZone();
  static DateTime LocalTimeToDailyChallengeTime(const DateTime& localDt) { return localDt.AddHours(-6); }
  static DateTime DailyChallengeTimeToLocalTime(const DateTime& dcDt) { return dcDt.AddHours(6); }

  // ---- scene helpers ----

  template <class T>
  static T* GetOrAddComponent(engine::GameObject* obj) {
    if (obj == nullptr) return nullptr;
    if (T* existing = obj->GetComponent<T>()) return existing;
    return obj->AddComponent<T>();
  }
  // Destroys every child (end of frame), from the last to the first.
  static void DestroyChildren(engine::Transform* trans);
  // A new copy of the template under `trans`; nullptr (and an error line) when it cannot be built.
  static engine::GameObject* InstantiateChild(engine::Transform* trans, const engine::Template& target);
  // A copy of the live object `target` (a hidden row beside its copies, say) under `trans`, keeping
  // its local layout; nullptr (and an error line) when it cannot be copied.
  static engine::GameObject* InstantiateChild(engine::Transform* trans, const engine::GameObject& target);
  // Clips on root's clip player. Forward starts at 0 (at the end when `immediately`) with speed +1;
  // reverse starts at the end (at 0 when `immediately`) with speed -1. The state becomes the current
  // clip and plays. Returns its length in seconds, 0 when `immediately` or when there is no such
  // clip (or no player).
  static float PlayAnim(engine::GameObject* root, std::string_view animName, bool reverse = false,
                        bool immediately = false);
  static float PlayAnim(engine::Component* comp, std::string_view animName, bool reverse = false,
                        bool immediately = false) {
    return PlayAnim(comp ? comp->gameObject() : nullptr, animName, reverse, immediately);
  }
  // PlayAnim on the first clip whose name ends with the suffix; 0 when none does.
  static float PlayAnimWithSuffix(engine::GameObject* root, std::string_view animSuffixName, bool reverse = false,
                                  bool immediately = false);
  static float PlayAnimWithSuffix(engine::Component* comp, std::string_view animSuffixName, bool reverse = false,
                                  bool immediately = false) {
    return PlayAnimWithSuffix(comp ? comp->gameObject() : nullptr, animSuffixName, reverse, immediately);
  }
  // Stops `running` where it is (not completed) and fades the group's alpha to endValue in its place;
  // onComplete runs when the fade ends, or at once without a group.
  static void RestartFade(engine::Tween& running, engine::CanvasGroup* group, float endValue, float duration,
                          std::function<void()> onComplete);
  // Rewinds and plays the default clip; returns its length (0 without one).
  static float PlayDefaultAnim(engine::GameObject* root);

  // "/root/child/object".
  static std::string GetGameObjectPath(const engine::GameObject* obj);
  // Distance from `point` to the infinite line through p1 and p2 (to p1 when they coincide).
  static float DistanceBetweenPointAndLine(engine::Vector3 point, engine::Vector3 p1, engine::Vector3 p2);

 private:
  static int PickIndex(int count);
  static int PickByWeight(const std::vector<int>& weights, int noHit);
};
