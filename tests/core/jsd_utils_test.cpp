/*
 * Checks how JSDUtils writes C++ members to JSON and reads them back. A type lists its members
 * once in a VisitJSD template that serves both writer and reader, so the order of that list is
 * also the order of the keys in the output. Filled gives a Fixture known values, and the tests
 * compare an exact dump, a round trip, the fallbacks for nodes of the wrong shape and the clamping
 * of numbers too large for their member.
 */
#include "core/jsd_utils.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/log_recorder.h"

namespace {

using Nivra::JSDUtils;
using Nivra::Json;
using namespace std::chrono_literals;

// Saved as its number, so apple is written as 2 and changing a value here changes the saved form.
enum class Kind : int32_t { kvGuest = 0, facebook = 1, apple = 2 };

// Its own VisitJSD lets this record serve as a plain member, a list element and a map value.
struct Child {
  int value = 0;
  std::string label;
  template <class V>
  void VisitJSD(V& v) {
    JSD(v, value);
    JSD(v, label);
  }
};

// Base members are not picked up on their own: the derived type has to call this visit from its
// own.
struct BaseRecord {
  int64_t baseId = 0;
  template <class V>
  void VisitJSD(V& v) {
    JSD(v, baseId);
  }
};

// One member of each saved kind, plus the ones the format refuses.
struct Fixture : BaseRecord {
  // Starting at 7 tells a reader that wrote 0 from one that left the member alone.
  int32_t count = 7;
  int64_t big = 0;
  float ratio = 0;
  double precise = 0;
  bool flag = false;
  std::string name = "ctor";
  std::optional<std::string> nick;
  Kind loginType = Kind::kvGuest;
  DateTime when;
  JSDUtils::DateTime stamp = JSDUtils::epochStart;
  std::vector<int> levels;
  std::vector<bool> flags;
  std::vector<std::string> words;
  std::vector<Child> children;
  std::map<std::string, int> extraFound;
  std::map<int, int> stars;
  std::map<std::string, Child> byName;
  Child child;
  // Filled leaves this null, so the tests exercise the absent case.
  std::unique_ptr<std::vector<int>> maybeList;
  // An 8-bit integer is refused by the writer and the reader alike, so this keeps 3 through a
  // load.
  uint8_t tiny = 3;

  int shownCoins = 0;
  int Coins() const { return shownCoins; }
  void SetCoins(int c) { shownCoins = c; }

  template <class V>
  void VisitJSD(V& v) {
    // Property ties a key to a getter and a setter instead of a member. It is visited before the
    // base, so coins precedes baseId in the dump.
    v.Property(
        "coins", [this] { return Coins(); }, [this](int c) { SetCoins(c); });
    BaseRecord::VisitJSD(v);
    JSD(v, count);
    JSD(v, big);
    JSD(v, ratio);
    JSD(v, precise);
    JSD(v, flag);
    JSD(v, name);
    JSD(v, nick);
    JSD(v, loginType);
    JSD(v, when);
    JSD(v, stamp);
    JSD(v, levels);
    JSD(v, flags);
    JSD(v, words);
    JSD(v, children);
    JSD(v, extraFound);
    JSD(v, stars);
    JSD(v, byName);
    JSD(v, child);
    JSD(v, maybeList);
    JSD(v, tiny);
  }
};

Fixture Filled() {
  Fixture f;
  f.shownCoins = 120;
  f.baseId = 9;
  f.count = -3;
  f.big = 5000000000LL;
  f.ratio = 0.5f;
  // 0.1 has no exact binary form, so the narrowing to a 32-bit float on saving shows in the
  // digits.
  f.precise = 0.1;
  f.flag = true;
  f.name = "Ann";
  f.loginType = Kind::apple;
  // One day and 30 seconds after the epoch: 86400 + 30 is saved as 86430.
  f.when = DateTime(1970, 1, 2, 0, 0, 30, DateTime::Kind::Utc);
  // A time before the epoch has to survive as a negative number of seconds.
  f.stamp = std::chrono::sys_seconds(-90s);
  f.levels = {1, 2};
  f.flags = {true, false};
  f.words = {"CAR", "CART"};
  f.children = {{1, "a"}, {2, "b"}};
  f.extraFound = {{"ART", 2}};
  f.stars = {{3, 5}};
  f.byName = {{"k", {4, "d"}}};
  f.child = {8, "c"};
  return f;
}

TEST(JSDUtils, WritesEachKindUnderItsMemberName) {
  qmtest::LogRecorder log;
  Json json = JSDUtils::SerializeToJSON(Filled());
  // Comparing the whole text pins the key order as well as the values.
  EXPECT_EQ(json.dump(),
            R"({"coins":120,"baseId":9,"count":-3,"big":5000000000,"ratio":0.5,"precise":0.10000000149011612,)"
            R"("flag":true,"name":"Ann","loginType":2,"when":86430,"stamp":-90,"levels":[1,2],"flags":[true,false],)"
            R"("words":["CAR","CART"],"children":[{"value":1,"label":"a"},{"value":2,"label":"b"}],)"
            R"("extraFound":{"ART":2},"stars":{"3":5},"byName":{"k":{"value":4,"label":"d"}},)"
            R"("child":{"value":8,"label":"c"}})");
  // Absent members are left out and named; the 8-bit member is refused with its type.
  EXPECT_TRUE(log.Contains("JSD field is null nick"));
  EXPECT_TRUE(log.Contains("JSD field is null maybeList"));
  EXPECT_TRUE(log.Contains("JSDUtils unsupported data uint8"));
}

TEST(JSDUtils, RoundTripGivesTheSameValues) {
  qmtest::LogRecorder log;
  Fixture in = Filled();
  // Filled leaves nick empty, so it is set here to cover a present optional.
  in.nick = "Nico";
  Fixture out;
  // Longer than the saved list, so a reader that appended or overwrote in place would leave extra
  // elements behind.
  out.levels = {99, 98, 97};
  out.stars = {{1, 1}};
  const Json json = JSDUtils::SerializeToJSON(in);
  ASSERT_TRUE(JSDUtils::Load(&json, out));
  EXPECT_EQ(out.shownCoins, 120);
  EXPECT_EQ(out.baseId, 9);
  EXPECT_EQ(out.count, -3);
  EXPECT_EQ(out.big, 5000000000LL);
  EXPECT_EQ(out.ratio, 0.5f);
  EXPECT_EQ(out.precise, 0.10000000149011612);  // saved as a 32-bit float
  EXPECT_TRUE(out.flag);
  EXPECT_EQ(out.name, "Ann");
  EXPECT_EQ(out.nick, "Nico");
  EXPECT_EQ(out.loginType, Kind::apple);
  EXPECT_EQ(out.when, DateTime(1970, 1, 2, 0, 0, 30, DateTime::Kind::Utc));
  EXPECT_EQ(out.stamp, std::chrono::sys_seconds(-90s));
  EXPECT_EQ(out.levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(out.flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(out.words, in.words);
  ASSERT_EQ(out.children.size(), 2u);
  EXPECT_EQ(out.children[1].label, "b");
  EXPECT_EQ(out.extraFound, in.extraFound);
  EXPECT_EQ(out.stars, (std::map<int, int>{{3, 5}}));  // the whole map is replaced
  EXPECT_EQ(out.byName.at("k").value, 4);
  EXPECT_EQ(out.child.value, 8);
  EXPECT_EQ(out.tiny, 3);
  // A null document is answered with false.
  EXPECT_FALSE(JSDUtils::Load(nullptr, out));
}

TEST(JSDUtils, MismatchedNodesFallBackWithoutThrowing) {
  qmtest::LogRecorder log;
  Fixture f;
  f.levels = {1, 2};
  f.words = {"KEEP", "ME"};
  f.child = {5, "kept"};
  f.name = "x";
  const Json json = Json::parse(R"({"count":"5","name":12,"flag":1,"when":"yesterday","stamp":1e300,"ratio":"1.5",
      "levels":[],"extraFound":[1],"child":[1],"maybeList":[1,2],"nick":"Nico","loginType":"apple",
      "stars":{"x":1,"2":2},"tiny":4})");
  JSDUtils::ParseFromJSON(json, f);
  // Text is not parsed as a number, so "5" gives 0 rather than 5; in the same way the number 12
  // gives an empty name.
  EXPECT_EQ(f.count, 0);
  EXPECT_EQ(f.name, "");
  EXPECT_FALSE(f.flag);
  EXPECT_EQ(f.when, DateTime::FromUnixMillis(0, DateTime::Kind::Utc));
  // A number beyond the range is clamped to the limit, whereas the unreadable text given for when
  // falls back to the epoch.
  EXPECT_EQ(f.stamp, JSDUtils::DateTime(std::chrono::seconds(JSDUtils::MAX_DATE_SECONDS)));
  EXPECT_EQ(f.ratio, 0.0f);
  EXPECT_TRUE(f.levels.empty());
  EXPECT_EQ(f.words, (std::vector<std::string>{"KEEP", "ME"}));  // missing key: unchanged
  EXPECT_EQ(f.child.label, "kept");                              // not an object node: untouched
  EXPECT_EQ(f.maybeList, nullptr);                               // absent lists are never made by the reader
  EXPECT_EQ(f.nick, "Nico");                                     // an absent text is set from a string node
  EXPECT_EQ(f.loginType, Kind::kvGuest);
  EXPECT_EQ(f.stars, (std::map<int, int>{{2, 2}}));  // an unreadable key is skipped, not fatal
  EXPECT_EQ(f.tiny, 3);
  // Only the start of the type name is matched, so the rest of its template arguments may be
  // printed in any form.
  EXPECT_TRUE(log.Contains("JSDUtils unsupported data std::vector<int"));
  EXPECT_TRUE(log.Contains("JSDUtils unsupported data uint8"));
}

struct Narrow {
  int32_t a = 0, b = 0, c = 0;
  // Starts at 1 so that the 0 expected after reading -5 must come from the reader.
  uint32_t d = 1;
  int64_t e = 0;
  Kind k = Kind::kvGuest;
  DateTime t;
  template <class V>
  void VisitJSD(V& v) {
    JSD(v, a);
    JSD(v, b);
    JSD(v, c);
    JSD(v, d);
    JSD(v, e);
    JSD(v, k);
    JSD(v, t);
  }
};

TEST(JSDUtils, WideIntegersAreClampedToTheMember) {
  Narrow n;
  JSDUtils::ParseFromJSON(
      Json::parse(R"({"a":4294967301,"b":-4294967301,"c":1e300,"d":-5,"e":18446744073709551615,"k":1.9,"t":-1e18})"),
      n);
  // 4294967301 is 2^32 + 5, so plain narrowing to 32 bits would give 5 instead of the limit.
  EXPECT_EQ(n.a, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(n.b, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(n.c, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(n.d, 0u);
  // The input is 2^64 - 1, which would turn into -1 if its bits were taken as a signed number.
  EXPECT_EQ(n.e, std::numeric_limits<int64_t>::max());
  // 1.9 is cut to 1, not rounded to 2.
  EXPECT_EQ(n.k, Kind::facebook);
  EXPECT_EQ(n.t.Year(), 1);  // a damaged date stays on the calendar
}

TEST(JSDUtils, ListsAndMapsSerializeOnTheirOwn) {
  EXPECT_EQ(JSDUtils::SerializeToJSON(std::vector<Child>{{1, "a"}}).dump(), R"([{"value":1,"label":"a"}])");
  // JSON object keys are text, so the integer key -2 is written as a string.
  EXPECT_EQ(JSDUtils::SerializeToJSON(std::map<int, float>{{-2, 1.5f}}).dump(), R"({"-2":1.5})");
  Json root = Json::object();
  root["hand"] = "written";
  Child c{1, "x"};
  // With a root given, the members are added after the keys it already holds.
  EXPECT_EQ(JSDUtils::SerializeToJSON(c, &root).dump(), R"({"hand":"written","value":1,"label":"x"})");
  EXPECT_EQ(root.dump(), R"({"hand":"written","value":1,"label":"x"})") << "the caller's root keeps the result";
  // Setting a key again moves it to the end with the new value.
  Json obj = Json::parse(R"({"a":1,"b":2})");
  JSDUtils::Set(obj, "a", Json(3));
  // An empty value neither removes b nor moves it: b keeps 2 and stays ahead of the re-added a.
  JSDUtils::Set(obj, "b", std::nullopt);
  EXPECT_EQ(obj.dump(), R"({"b":2,"a":3})");
}

}  // namespace
