/*
 * Shared helpers for random picks, text, bit flags, day numbers, dates, animation clips and object
 * trees. Day numbers pack a date into decimal digits; DailyIdToDateTime unpacks and validates
 * them, and the day and week comparisons that take ids build on it. The clip players that search
 * by name or suffix only look up a state and leave the playing to PlayState. What outlives a call
 * sits in function-local statics: the random generator, the entropy device and the network probe.
 */
#include "core/game_utils.h"

#include <array>
#include <cstdio>
#include <random>

#include "engine/animation/animation.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/ui/utf8.h"
#include "engine/time.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"

namespace {

constexpr std::array<const char*, 12> MONTH_TIDS = {"TID_CODE_JANUARY", "TID_CODE_FEBRUARY", "TID_CODE_MARCH",
                                                    "TID_CODE_APRIL",   "TID_CODE_MAY",      "TID_CODE_JUNE",
                                                    "TID_CODE_JULY",    "TID_CODE_AUGUST",   "TID_CODE_SEPTEMBER",
                                                    "TID_CODE_OCTOBER", "TID_CODE_NOVEMBER", "TID_CODE_DECEMBER"};

// Sunday is index 0, the numbering IsSameWeek also expects from DayOfWeek.
constexpr std::array<const char*, 7> WEEK_DAY_NAMES = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at s[pos]; -1 when they are not all there.
long ReadHex(std::string_view s, std::size_t pos, int digits) {
  // Checked up front, so the loop can't run past the end. At the 2 or 4 digits used here the value
  // stays far below the range of long, so -1 can't be mistaken for a result.
  if (pos + static_cast<std::size_t>(digits) > s.size()) return -1;
  long value = 0;
  for (int i = 0; i < digits; ++i) {
    int h = HexValue(s[pos + static_cast<std::size_t>(i)]);
    if (h < 0) return -1;
    value = value * 16 + h;
  }
  return value;
}

std::string FormatF1(double value, const char* suffix) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f%s", value, suffix);
  return buf;
}

}  // namespace

engine::PrivateRandom& GameUtils::Random() {
  static engine::PrivateRandom random;
  return random;
}

int GameUtils::PickIndex(int count) { return engine::Random::Range(0, count); }

// Walks the running sum until it passes the drawn number. With weights {10, 0, 30}, r = 9 gives
// index 0, as 10 > 9. For r = 10 the sum is still 10 at indices 0 and 1, and 40 > 10 gives index
// 2. A zero weight doesn't raise the sum, so it is never picked.
int GameUtils::PickByWeight(const std::vector<int>& weights, int noHit) {
  long long sum = 0;
  for (int w : weights) sum += w;
  // All-zero (or negative) weights leave nothing to draw from.
  if (sum <= 0) return noHit;
  // The sum is kept in 64 bits so that this test can see an overflow before the cast to int.
  if (sum > INT32_MAX) {
    engine::Log::Warning("GameUtils", "weights sum above the int range: " + std::to_string(sum));
    return noHit;
  }
  int r = Random().Next(static_cast<int>(sum));
  long long running = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    if (running > r) return static_cast<int>(i);
  }
  return noHit;
}

// Falls back to 0, which is also a valid first index, so the caller can't tell an empty draw from
// a hit. RandomWithWeight returns -1 for that case.
int GameUtils::GenGroupId(const std::vector<int>& groupDivision) { return PickByWeight(groupDivision, 0); }

int GameUtils::RandomWithWeight(const std::vector<int>& weights) { return PickByWeight(weights, -1); }

// Leaves out `from` and ends exactly on `to`. From 0 to 10 in 4 steps the exact values are 2.5, 5,
// 7.5 and 10, and the result is {2, 5, 8, 10}.
std::vector<int> GameUtils::GenLerpIntArray(int from, int to, int count) {
  std::vector<int> values;
  if (count <= 0) return values;
  values.reserve(static_cast<std::size_t>(count));
  // The difference of two ints may not fit an int: from -2000000000 to 2000000000 it is
  // 4000000000.
  const long long span = static_cast<long long>(to) - from;
  for (int i = 0; i < count; ++i) {
    // Exact rational from + span * (i + 1) / count, rounded half to even.
    long long num = span * (i + 1);
    long long q = num / count;
    long long rem = num % count;  // same sign as num
    long long twice = 2 * (rem < 0 ? -rem : rem);
    // Division truncates toward zero, so rounding moves q away from zero, in the direction of num.
    // On an exact half it moves only when q is odd: 2.5 stays 2, 7.5 becomes 8.
    if (twice > count || (twice == count && (q % 2 != 0))) q += num < 0 ? -1 : 1;
    values.push_back(static_cast<int>(from + q));
  }
  return values;
}

std::string GameUtils::GenUUID() {
  // OS entropy, as a GUID is an identity (order ids) and must not repeat across runs.
  static std::random_device device;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t v = device();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
  }
  // Sets the version digit to 4 and, in the next line, the top two bits of byte 8 to binary 10, as
  // a random UUID requires. 0xAB becomes 0x4B here, and 0xFF becomes 0xBF there.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before these bytes give groups of 8-4-4-4-12 digits: 32 digits and 4 dashes fill the
    // 36 reserved characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

// Zero and negative numbers give an empty text. Below 1000 the number stays whole; above, one
// decimal is always shown: 1500 gives "1.5k", 2000 "2.0k" and 2500000 "2.5m".
std::string GameUtils::GetRoundNumber(int num) {
  if (num <= 0) return "";
  if (num < 1000) return std::to_string(num);
  if (num < 1000000) return FormatF1(static_cast<float>(num) / 1000.0f, "k");
  return FormatF1(static_cast<float>(num) / 1000000.0f, "m");
}

char GameUtils::ToUpper(char ch) { return engine::AsciiUpper(ch); }

// Each ASCII capital starts a new part, except at the very start: "PlayerLevel" becomes
// "player_level", and "GetID" becomes "get_i_d". Other bytes pass unchanged, so UTF-8 text
// survives.
std::string GameUtils::ToLine(std::string_view camelCase) {
  std::string out;
  out.reserve(camelCase.size() + 4);
  for (std::size_t i = 0; i < camelCase.size(); ++i) {
    char c = camelCase[i];
    if (c >= 'A' && c <= 'Z') {
      if (i != 0) out += '_';
      out += engine::AsciiLower(c);
    } else {
      out += c;
    }
  }
  return out;
}

std::string GameUtils::UnicodeToString(std::string_view str) {
  // Input that is empty or holds only white space ends here.
  if (str.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos) return "";
  std::string out;
  out.reserve(str.size());
  for (std::size_t i = 0; i < str.size(); ++i) {
    char c = str[i];
    // A backslash at the very end has nothing to escape and is copied as it is.
    if (c != '\\' || i + 1 >= str.size()) {
      out += c;
      continue;
    }
    char e = str[i + 1];
    // In this switch `continue` moves the outer loop on after a decoded escape, while `break`
    // drops to the line below the switch that keeps the backslash. A new case must end in the one
    // that fits.
    switch (e) {
      case 'n':
        out += '\n';
        ++i;
        continue;
      case 't':
        out += '\t';
        ++i;
        continue;
      case 'r':
        out += '\r';
        ++i;
        continue;
      case 'f':
        out += '\f';
        ++i;
        continue;
      case 'v':
        out += '\v';
        ++i;
        continue;
      case 'a':
        out += '\a';
        ++i;
        continue;
      case 'b':
        out += '\b';
        ++i;
        continue;
      case 'e':
        out += '\x1B';
        ++i;
        continue;
      case 'x': {
        long v = ReadHex(str, i + 2, 2);
        if (v < 0) break;
        // The two digits are a code point, not a raw byte: \xE9 is appended as the two UTF-8 bytes
        // of U+00E9.
        engine::AppendUtf8(out, static_cast<char32_t>(v));
        i += 3;
        continue;
      }
      case 'u': {
        long v = ReadHex(str, i + 2, 4);
        if (v < 0) break;
        std::uint32_t cp = static_cast<std::uint32_t>(v);
        // Characters to skip after the backslash: `u` and four digits. The loop's own ++i covers
        // the backslash; a pair of escapes takes 11.
        std::size_t used = 5;
        // A surrogate pair written as two escapes is one character.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 7 < str.size() && str[i + 6] == '\\' && str[i + 7] == 'u') {
          long lo = ReadHex(str, i + 8, 4);
          // If the second escape is not a low surrogate, `used` stays 5 and that escape is decoded
          // by itself on the next round.
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(lo) - 0xDC00);
            used = 11;
          }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        engine::AppendUtf8(out, static_cast<char32_t>(cp));
        i += used;
        continue;
      }
      default:
        // Any other escaped character stands for itself (\\, \", \', \/ ...).
        if (!((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9'))) {
          out += e;
          ++i;
          continue;
        }
        break;
    }
    out += c;  // malformed: keep the backslash and go on with the next character
  }
  return out;
}

bool GameUtils::GetFlag(int state, int index) {
  // The mask keeps the shift within 0 to 31, where it is defined. An index of 32 wraps round to
  // bit 0, here and in SetFlag alike.
  unsigned bit = static_cast<unsigned>(index) & 31u;
  return (static_cast<std::uint32_t>(state) >> bit) & 1u;
}

int GameUtils::SetFlag(int state, int index, bool flag) {
  std::uint32_t mask = 1u << (static_cast<unsigned>(index) & 31u);
  std::uint32_t s = static_cast<std::uint32_t>(state);
  s = flag ? (s | mask) : (s & ~mask);
  return static_cast<int>(s);
}

namespace {
std::function<bool()>& NetProbe() {
  static std::function<bool()> probe;
  return probe;
}
}  // namespace

// Until a probe is installed the network counts as reachable.
bool GameUtils::IsNetValid() { return NetProbe() ? NetProbe()() : true; }

void GameUtils::SetNetReachabilityProbe(std::function<bool()> probe) { NetProbe() = std::move(probe); }

// XOR undoes itself, so MemDecrypt needs the same key: 5 ^ 3 = 6 and 6 ^ 3 = 5.
int GameUtils::MemEncrypt(int data, int key) { return data ^ key; }

int GameUtils::MemDecrypt(int data, int key) { return data ^ key; }

std::string GameUtils::GetMonthTID(int month) {
  return (month >= 1 && month <= 12) ? MONTH_TIDS[static_cast<std::size_t>(month - 1)] : "";
}

std::string GameUtils::GetWeekDayName(int weekDay) {
  return (weekDay >= 0 && weekDay <= 6) ? WEEK_DAY_NAMES[static_cast<std::size_t>(weekDay)] : "";
}

int GameUtils::GetDailyIdByDate(int year, int month, int day) { return year * 10000 + month * 100 + day; }

// 20240315 gives year 2024, then month 202403 - 202400 = 3, then day 15. Nothing is validated
// here; DailyIdToDateTime does that.
void GameUtils::ParseDailyId(int id, int& year, int& month, int& day) {
  year = id / 10000;
  month = id / 100 - year * 100;
  day = id % 100;
}

// Adds a last digit to the day number, 1 for morning and 2 for afternoon, so ids still sort by
// time: the morning of 20240315 is 202403151.
int GameUtils::GetDailyIdByDateWithAM(int year, int month, int day, bool am) {
  return year * 100000 + month * 1000 + day * 10 + (am ? 1 : 2);
}

void GameUtils::ParseDailyIdWithAM(int id, int& year, int& month, int& day, bool& am) {
  ParseDailyId(ParseDailyIdWithAM(id, am), year, month, day);
}

int GameUtils::ParseDailyIdWithAM(int id, bool& am) {
  // Any last digit other than 1 reads as afternoon.
  am = id % 10 == 1;
  return id / 10;
}

int GameUtils::GetDailyIdByDate(const DateTime& dt) { return GetDailyIdByDate(dt.Year(), dt.Month(), dt.Day()); }

DateTime GameUtils::DailyIdToDateTime(int dailyId, bool utc) {
  const DateTime::Kind kind = utc ? DateTime::Kind::Utc : DateTime::Kind::Local;
  // Ids below 19970101, such as 0, are raised to that day without a warning. A larger id that is
  // no real date, such as 20240231, is logged and gives the same day.
  int id = std::max(dailyId, 19970101);
  int year = 0, month = 0, day = 0;
  ParseDailyId(id, year, month, day);
  if (!DateTime::IsValidDate(year, month, day)) {
    engine::Log::Warning("GameUtils", "not a day number: " + std::to_string(dailyId));
    return DateTime(1997, 1, 1, 0, 0, 0, kind);
  }
  return DateTime(year, month, day, 0, 0, 0, kind);
}

bool GameUtils::IsSameDay(const DateTime& dt1, const DateTime& dt2) {
  // Readings of different kinds never match, even with equal dates, so callers must bring both to
  // one kind first.
  return dt1.kind() == dt2.kind() && dt1.Year() == dt2.Year() && dt1.Month() == dt2.Month() && dt1.Day() == dt2.Day();
}

bool GameUtils::IsSameDay(const DateTime& dt, int dailyId, bool utc) {
  DateTime d = dt;
  // Converts the reading to the kind the day number gets below; otherwise the kind check in the
  // other overload would reject it.
  if (utc && d.kind() == DateTime::Kind::Local) d = d.ToUniversalTime();
  if (!utc && d.kind() == DateTime::Kind::Utc) d = d.ToLocalTime();
  return IsSameDay(d, DailyIdToDateTime(dailyId, utc));
}

bool GameUtils::IsSameWeek(const DateTime& dt1, const DateTime& dt2) {
  const DateTime& earlier = dt1.SecondsSince(dt2) <= 0 ? dt1 : dt2;
  const DateTime& later = dt1.SecondsSince(dt2) <= 0 ? dt2 : dt1;
  if (later.SecondsSince(earlier) >= 7 * 86400.0) return false;
  // DayOfWeek gives 0 for Sunday; counting it as 7 puts it at the end of a week that starts on
  // Monday.
  auto mondayFirst = [](const DateTime& d) { return d.DayOfWeek() == 0 ? 7 : d.DayOfWeek(); };
  return mondayFirst(later) >= mondayFirst(earlier);
}

bool GameUtils::IsSameWeek(int dailyId1, int dailyId2) {
  // Both ids become UTC midnights, so only whole days lie between them. Sunday 20240310 and Monday
  // 20240311 fall in different weeks, as 1 is less than 7.
  return IsSameWeek(DailyIdToDateTime(dailyId1, true), DailyIdToDateTime(dailyId2, true));
}

bool GameUtils::IsSameWeek(const DateTime& dt, int dailyId) { return IsSameWeek(dt, DailyIdToDateTime(dailyId, true)); }

bool GameUtils::IsNearOtherDay(const DateTime& dt) {
  double sinceMidnight = dt.SecondsSince(dt.Date());
  // True within two minutes of midnight on either side, both limits excluded: 23:58:30 leaves 90 s
  // and passes, while 00:02:00 is 120 s in and does not.
  return sinceMidnight < 120.0 || 86400.0 - sinceMidnight < 120.0;
}

std::int64_t GameUtils::GetUnixTimestamp() { return ToUnixTimestamp(DateTime::UtcNow()); }

std::int64_t GameUtils::ToUnixTimestamp(const DateTime& utcTime) {
  return utcTime.ReadingMillis() / 1000;  // truncated toward zero
}

std::string GameUtils::GetTimeZone() {
  int hours = engine::Time::LocalUtcOffsetSeconds() / 3600;  // whole hours, truncated
  // The sign comes from the truncated hours: an offset of +5:30 gives "UTC+5", -3:30 gives
  // "UTC-3", and -0:30 gives "UTC+0".
  return std::string("UTC") + (hours < 0 ? "-" : "+") + std::to_string(hours < 0 ? -hours : hours);
}

namespace {

// Returns how long the caller has to wait: 0 when there is no player or state, or when the clip
// jumps straight to its final pose.
float PlayState(engine::Animation* player, engine::AnimationState* state, bool reverse, bool immediately) {
  if (!player || !state) return 0.0f;
  float length = state->length();
  // Playing forward starts at 0 and playing in reverse starts at the end. An immediate call goes
  // to where the run would finish: the end when forward, 0 when reversed.
  bool atEnd = reverse != immediately;
  player->Play(state->name());
  state->speed = reverse ? -1.0f : 1.0f;
  state->SetTime(atEnd ? length : 0.0f);
  return immediately ? 0.0f : length;
}

}  // namespace

float GameUtils::PlayAnim(engine::GameObject* root, std::string_view animName, bool reverse, bool immediately) {
  auto* player = root ? root->GetComponent<engine::Animation>() : nullptr;
  return PlayState(player, player ? player->GetState(animName) : nullptr, reverse, immediately);
}

float GameUtils::PlayAnimWithSuffix(engine::GameObject* root, std::string_view animSuffixName, bool reverse,
                                    bool immediately) {
  auto* player = root ? root->GetComponent<engine::Animation>() : nullptr;
  return PlayState(player, player ? player->FindStateWithSuffix(animSuffixName) : nullptr, reverse, immediately);
}

float GameUtils::PlayDefaultAnim(engine::GameObject* root) {
  auto* player = root ? root->GetComponent<engine::Animation>() : nullptr;
  if (!player || !player->clip()) return 0.0f;
  // Rewinding first makes a clip that is already under way start over.
  player->Rewind();
  player->Play();
  return player->clip()->length();
}

void GameUtils::DestroyChildren(engine::Transform* trans) {
  if (trans == nullptr) return;
  // Counts down, so a child that leaves the list doesn't shift the indices still to visit.
  for (int i = trans->childCount() - 1; i >= 0; --i) {
    if (engine::Transform* child = trans->GetChild(i)) engine::Destroy(child->gameObject());
  }
}

engine::GameObject* GameUtils::InstantiateChild(engine::Transform* trans, const engine::Template& target) {
  return engine::Resources::Instantiate(target, trans);
}

engine::GameObject* GameUtils::InstantiateChild(engine::Transform* trans, const engine::GameObject& target) {
  return engine::Resources::Instantiate(target, trans);
}

std::string GameUtils::GetGameObjectPath(const engine::GameObject* obj) {
  std::string path;
  // Climbs from the object to its root and puts each name in front, giving a path such as
  // "/Root/Panel/Button". A null object gives an empty path.
  for (const engine::GameObject* o = obj; o != nullptr; o = o->parent()) path.insert(0, "/" + o->name());
  return path;
}

float GameUtils::DistanceBetweenPointAndLine(engine::Vector3 point, engine::Vector3 p1, engine::Vector3 p2) {
  engine::Vector3 dir = p2 - p1;
  float length = dir.Magnitude();
  engine::Vector3 v = point - p1;
  // When both points coincide there is no direction to divide by, so the distance to p1 is
  // returned.
  if (length <= 0.0f) return v.Magnitude();
  dir = dir / length;
  engine::Vector3 cross{dir.y * v.z - dir.z * v.y, dir.z * v.x - dir.x * v.z, dir.x * v.y - dir.y * v.x};
  // The cross product with a unit direction has the length of the perpendicular. The line has no
  // ends: for p1 (0,0,0), p2 (10,0,0) and point (20,3,0) the result is 3, although the point lies
  // beyond p2.
  return cross.Magnitude();
}

void GameUtils::RestartFade(engine::Tween& running, engine::CanvasGroup* group, float endValue, float duration,
                            std::function<void()> onComplete) {
  // The old fade stops first, even without a group, so two tweens never drive the same group
  // through this handle.
  running.Kill(false);
  if (!group) {
    // Without a group there is nothing to fade, but the callback still runs, at once, so whatever
    // waits for it goes on.
    if (onComplete) onComplete();
    return;
  }
  running = engine::Tweens::Fade(group, endValue, duration).OnComplete(std::move(onComplete));
}
