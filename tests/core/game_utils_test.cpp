/*
 * Checks the GameUtils helpers against worked inputs and results, first in plain tests and then in
 * scene fixtures for dates, objects and tweens. Random results become predictable by seeding
 * GameUtils::Random() and a separate engine::PrivateRandom alike; comparing their next draws also
 * shows whether a helper consumed any numbers. The test of picks from a list seeds the global
 * engine::Random instead. Time tests set the fixture's clock or UTC offset before calling a helper
 * that depends on it, and that setting holds until the test changes it again.
 */
#include "core/game_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "engine/random.h"

namespace {

TEST(GameUtilsShuffle, OneItemDrawsNothingFromTheGenerator) {
  GameUtils::Random().Seed(42);
  std::vector<int> one{7};
  GameUtils::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  engine::PrivateRandom reference(42);
  // Had Shuffle drawn even once, its generator would be one step ahead of the fresh reference and
  // the two numbers would differ.
  EXPECT_EQ(GameUtils::Random().Next(1000000), reference.Next(1000000));
}

TEST(GameUtilsShuffle, FisherYatesFromTheEndOverItsOwnGenerator) {
  std::vector<int> list(10);
  for (int i = 0; i < 10; ++i) list[i] = i;
  std::vector<int> expected = list;
  engine::PrivateRandom reference(7);
  // For ten items this makes nine draws, with bounds 10 down to 2. The index is drawn before n
  // drops, so an item may be swapped with itself and stay put. Another bound or order would give a
  // different list from the same seed.
  for (int n = static_cast<int>(expected.size()); n > 1;) {
    int k = reference.Next(n);
    --n;
    std::swap(expected[k], expected[n]);
  }
  GameUtils::Random().Seed(7);
  engine::Random::InitState(1);
  GameUtils::Shuffle(list);
  EXPECT_EQ(list, expected);
  // The global generator is not touched by Shuffle.
  engine::Random::InitState(1);
  int a = engine::Random::Range(0, 1000000);
  engine::Random::InitState(1);
  EXPECT_EQ(a, engine::Random::Range(0, 1000000));
}

TEST(GameUtilsWeights, FirstIndexWhoseRunningSumExceedsTheDraw) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    engine::PrivateRandom reference(seed);
    // Both weight lists below add up to 100, so one reference draw from 0 to 99 predicts both
    // calls, provided the generator is seeded again before each.
    int r = reference.Next(100);
    GameUtils::Random().Seed(seed);
    // The sum must be greater than the draw, not equal to it: 49 gives index 0, while 50 gives
    // index 1.
    EXPECT_EQ(GameUtils::GenGroupId({50, 50}), r < 50 ? 0 : 1) << r;
    GameUtils::Random().Seed(seed);
    // The running sums are 10, 10 and 100. A draw of 10 exceeds neither of the first two, so it
    // lands on index 2.
    int expected = r < 10 ? 0 : 2;  // the weight 0 in the middle never wins
    EXPECT_EQ(GameUtils::RandomWithWeight({10, 0, 90}), expected) << r;
  }
}

TEST(GameUtilsWeights, NoWeightToDrawGivesTheNoHitValueWithoutDrawing) {
  struct Case {
    std::vector<int> weights;
  };
  // A total of zero or less counts as nothing to draw, and {-3, 2} adds up to -1. The two helpers
  // differ here: GenGroupId answers 0, which is also a valid index, while RandomWithWeight answers
  // -1.
  for (const auto& c : {Case{{}}, Case{{0}}, Case{{0, 0, 0}}, Case{{-3, 2}}}) {
    GameUtils::Random().Seed(5);
    EXPECT_EQ(GameUtils::GenGroupId(c.weights), 0);
    EXPECT_EQ(GameUtils::RandomWithWeight(c.weights), -1);
    engine::PrivateRandom reference(5);
    EXPECT_EQ(GameUtils::Random().Next(1000000), reference.Next(1000000));
  }
}

TEST(GameUtilsRandomPicks, DistinctPicksDrainTheListTheyCameFrom) {
  engine::Random::InitState(3);
  std::vector<int> list{1, 2, 3};
  // Five distinct picks from three items stop at three. With the last argument false, each pick is
  // taken out of the caller's list, which ends up empty.
  auto picks = GameUtils::Random(list, 5, false, false);
  EXPECT_TRUE(list.empty());
  // The order of the picks is random, so they are sorted before comparing.
  std::sort(picks.begin(), picks.end());
  EXPECT_EQ(picks, (std::vector<int>{1, 2, 3}));

  std::vector<int> kept{1, 2, 3, 4};
  // With the last argument true the caller's list keeps its four items, yet the picks still differ
  // from each other.
  auto two = GameUtils::Random(kept, 2, false, true);
  EXPECT_EQ(kept.size(), 4u);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NE(two[0], two[1]);

  // When repeats are allowed the count may exceed the list size, and the list stays whole even
  // though the last argument is false.
  auto repeated = GameUtils::Random(kept, 9, true, false);
  EXPECT_EQ(repeated.size(), 9u);
  EXPECT_EQ(kept.size(), 4u);
  std::vector<int> empty;
  EXPECT_TRUE(GameUtils::Random(empty, 3, true, false).empty());
}

TEST(GameUtilsLerp, NearestIntegerHalvesToEven) {
  struct Case {
    int from, to, count;
    std::vector<int> expected;
  };
  // Each result is from + (to - from) * i / count for i from 1 to count, so the start is left out
  // and the end is included. From 100 to 103 in two steps gives 101.5 and 103, stored as 102 and
  // 103. A count of zero or less gives an empty list.
  const Case cases[] = {
      {0, 10, 4, {2, 5, 8, 10}},  // 2.5 -> 2, 7.5 -> 8
      {10, 0, 4, {8, 5, 2, 0}},   // 7.5 -> 8, 2.5 -> 2
      {100, 103, 2, {102, 103}},  // 101.5 -> 102
      {5, 5, 3, {5, 5, 5}},      {0, 10, 0, {}},
      {0, 10, -2, {}},           {-10, 10, 8, {-8, -5, -2, 0, 2, 5, 8, 10}},  // -7.5 -> -8, -2.5 -> -2
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameUtils::GenLerpIntArray(c.from, c.to, c.count), c.expected) << c.from << ".." << c.to;
  }
}

TEST(GameUtilsText, RoundNumbers) {
  // The unit is chosen before rounding, so 999999 stays in thousands and 999.999 prints as
  // "1000.0k". Zero and negative numbers give an empty text.
  const std::pair<int, const char*> cases[] = {
      {0, ""},
      {-5, ""},
      {1, "1"},
      {999, "999"},
      {1000, "1.0k"},
      {1500, "1.5k"},
      {999999, "1000.0k"},
      {1000000, "1.0m"},
      {2000000, "2.0m"},
      {12345678, "12.3m"},
  };
  for (const auto& [num, text] : cases) EXPECT_EQ(GameUtils::GetRoundNumber(num), text) << num;
}

TEST(GameUtilsText, CaseAndEscapes) {
  EXPECT_EQ(GameUtils::ToUpper('q'), 'Q');
  EXPECT_EQ(GameUtils::ToUpper('Q'), 'Q');
  EXPECT_EQ(GameUtils::ToUpper('1'), '1');
  // An underscore goes before each capital except a leading one, hence no "_level_clear".
  EXPECT_EQ(GameUtils::ToLine("LevelClear"), "level_clear");
  EXPECT_EQ(GameUtils::ToLine("stackPassLevel"), "stack_pass_level");

  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"   ", ""},
      {"plain", "plain"},
      {"a\\nb", "a\nb"},
      {"\\u0041\\u00e9", "A\xC3\xA9"},
      {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
      {"q\\\"x\\\\", "q\"x\\"},
      {"bad \\u12 tail", "bad \\u12 tail"},
      {"end\\", "end\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GameUtils::UnicodeToString(in), out) << in;
}

TEST(GameUtilsFlags, SetTrueSetsAndFalseClears) {
  int state = 0;
  state = GameUtils::SetFlag(state, 0, true);
  state = GameUtils::SetFlag(state, 21, true);
  EXPECT_EQ(state, (1 << 0) | (1 << 21));
  EXPECT_TRUE(GameUtils::GetFlag(state, 21));
  EXPECT_TRUE(GameUtils::GetFlag(state, 21 + 32));  // index modulo 32
  state = GameUtils::SetFlag(state, 21, false);
  EXPECT_FALSE(GameUtils::GetFlag(state, 21));
  state = GameUtils::SetFlag(state, 21, false);  // clearing twice leaves it clear
  EXPECT_EQ(state, 1);
  EXPECT_TRUE(GameUtils::GetFlag(GameUtils::SetFlag(0, 31, true), 31));
  // Bit 31 is the sign bit, so the state turns negative. GetFlag therefore has to test for
  // non-zero; a test for greater than zero would miss this flag.
  EXPECT_LT(GameUtils::SetFlag(0, 31, true), 0);
  EXPECT_EQ(GameUtils::MemDecrypt(GameUtils::MemEncrypt(12345, 0x5A5A), 0x5A5A), 12345);
}

TEST(GameUtilsLists, StacksQueuesAndClampedInsert) {
  std::vector<int> list{1, 2, 3};
  // Positions are clamped to the list: 99 appends the 4 and -5 puts the 0 in front. The list is
  // then {0, 1, 2, 3, 4}, and position 2 places the 9 before the 2.
  GameUtils::SafeInsert(list, 99, 4);
  GameUtils::SafeInsert(list, -5, 0);
  GameUtils::SafeInsert(list, 2, 9);
  EXPECT_EQ(list, (std::vector<int>{0, 1, 9, 2, 3, 4}));

  // The stack end is the back of the list and the queue end is the front. StackPop removes the 4,
  // so StackTop sees 3 without removing it.
  EXPECT_EQ(GameUtils::StackPop(list), 4);
  EXPECT_EQ(GameUtils::StackTop(list), 3);
  EXPECT_EQ(GameUtils::QueuePop(list), 0);
  std::vector<std::string> empty;
  // Popping an empty list yields a default-constructed value, here an empty string, so a caller
  // can't tell it from a stored empty string.
  EXPECT_EQ(GameUtils::Pop(empty), "");
  EXPECT_EQ(GameUtils::QueuePop(empty), "");

  std::map<std::string, int> a{{"x", 1}, {"y", 2}};
  // On a shared key the second map wins, so y changes from 2 to 5.
  GameUtils::MergeDictionary(a, std::map<std::string, int>{{"y", 5}, {"z", 6}});
  EXPECT_EQ(a, (std::map<std::string, int>{{"x", 1}, {"y", 5}, {"z", 6}}));
  EXPECT_EQ(GameUtils::GetValue(a, "q", 7), 7);
  EXPECT_EQ(GameUtils::GetValue(a, "z", 7), 6);

  std::unordered_set<int> set{1};
  std::vector<int> range{2, 3};
  // The destination pointer comes back so that calls can be chained. A null source adds nothing,
  // and a null destination gives null.
  EXPECT_EQ(GameUtils::AddRange(&set, &range), &set);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(GameUtils::AddRange(&set, static_cast<std::vector<int>*>(nullptr)), &set);
  EXPECT_EQ(GameUtils::AddRange(static_cast<std::unordered_set<int>*>(nullptr), &range), nullptr);
}

TEST(GameUtilsLists, ToStringDictionaryKeepsOrderAndWritesTexts) {
  std::map<std::string, double> values{{"a", 1.5}, {"b", 0.1f}};
  auto texts = GameUtils::ToStringDictionary(values);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"a", "1.5"}));
  EXPECT_EQ(GameUtils::ToText(true), "True");
  // The float overload has to keep float precision: widened to double, 0.1f would print as
  // 0.10000000149 and so on.
  EXPECT_EQ(GameUtils::ToText(0.1f), "0.1");
  EXPECT_EQ(GameUtils::ToText(-42), "-42");
}

TEST(GameUtilsIds, UuidFormAndDayNumbers) {
  std::string a = GameUtils::GenUUID();
  ASSERT_EQ(a.size(), 36u);
  EXPECT_EQ(a[8], '-');
  // In the 8-4-4-4-12 layout, index 14 holds the version digit, and 4 marks a random UUID.
  EXPECT_EQ(a[14], '4');
  EXPECT_NE(a, GameUtils::GenUUID());

  EXPECT_EQ(GameUtils::GetDailyIdByDate(2024, 3, 5), 20240305);
  int y = 0, m = 0, d = 0;
  GameUtils::ParseDailyId(20240305, y, m, d);
  EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({2024, 3, 5}));
  // The half day is an extra last digit, 1 for morning and 2 for afternoon: 20241231 * 10 + 2 =
  // 202412312.
  int half = GameUtils::GetDailyIdByDateWithAM(2024, 12, 31, false);
  EXPECT_EQ(half, 202412312);
  bool am = true;
  GameUtils::ParseDailyIdWithAM(half, y, m, d, am);
  EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({2024, 12, 31}));
  EXPECT_FALSE(am);
  EXPECT_EQ(GameUtils::ParseDailyIdWithAM(202412311, am), 20241231);
  EXPECT_TRUE(am);

  EXPECT_EQ(GameUtils::GetMonthTID(1), "TID_CODE_JANUARY");
  EXPECT_EQ(GameUtils::GetMonthTID(12), "TID_CODE_DECEMBER");
  // Months count from 1 and weekdays from 0 with Sunday first, so 13 and 7 are the first values
  // past the end and give an empty text.
  EXPECT_EQ(GameUtils::GetMonthTID(13), "");
  EXPECT_EQ(GameUtils::GetWeekDayName(0), "SUN");
  EXPECT_EQ(GameUtils::GetWeekDayName(7), "");
}

}  // namespace

#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

using Kind = DateTime::Kind;
using GameUtilsTime = qmtest::CoreSceneTest;

TEST_F(GameUtilsTime, DayNumbersToDates) {
  DateTime floor = GameUtils::DailyIdToDateTime(0, true);
  EXPECT_EQ(floor, DateTime(1997, 1, 1, 0, 0, 0, Kind::Utc));
  EXPECT_EQ(GameUtils::DailyIdToDateTime(20240305, false), DateTime(2024, 3, 5, 0, 0, 0, Kind::Local));
  EXPECT_EQ(GameUtils::GetDailyIdByDate(DateTime(2024, 3, 5, 23, 59, 59, Kind::Utc)), 20240305);
  qmtest::LogRecorder log;
  // These are month 13, 29 February in a common year, day 0, and 100000000, which has nine digits.
  // Each is logged and falls back to the same 1997 floor that day number 0 gives.
  for (int bad : {20241340, 20230229, 20240100, 99999999 + 1}) {
    EXPECT_EQ(GameUtils::DailyIdToDateTime(bad, true), floor) << bad;
  }
  EXPECT_TRUE(log.Contains("not a day number: 20230229"));
  EXPECT_EQ(GameUtils::DailyIdToDateTime(20240229, true), DateTime(2024, 2, 29, 0, 0, 0, Kind::Utc));
}

TEST_F(GameUtilsTime, SameDayComparesKindsAndConverts) {
  clock().SetUtcOffsetSeconds(8 * 3600);
  DateTime utcLate(2024, 3, 5, 20, 0, 0, Kind::Utc);  // already 2024-03-06 04:00 locally
  // The flag says whether the number is a UTC day or a local one. At UTC+8 the same instant is the
  // 5th in UTC and the 6th locally.
  EXPECT_TRUE(GameUtils::IsSameDay(utcLate, 20240305, true));
  EXPECT_FALSE(GameUtils::IsSameDay(utcLate, 20240305, false));
  EXPECT_TRUE(GameUtils::IsSameDay(20240306, utcLate, false));
  // The kinds differ, so one side must be converted first. The written dates are both the 5th, but
  // in local time they are the 6th and the 5th, and in UTC the 5th and the 4th.
  EXPECT_FALSE(GameUtils::IsSameDay(utcLate, DateTime(2024, 3, 5, 1, 0, 0, Kind::Local)));
  EXPECT_TRUE(GameUtils::IsSameDay(utcLate, DateTime(2024, 3, 5, 1, 0, 0, Kind::Utc)));
}

TEST_F(GameUtilsTime, SameWeekRunsMondayToSunday) {
  struct Case {
    int a, b;
    bool same;
  };
  // Distance in days can't decide this: Sunday and the next Monday are one day apart but in
  // different weeks, while Monday and the Sunday after it are six days apart and share one.
  const Case cases[] = {
      {20240310, 20240311, false},                               // Sunday, then the following Monday
      {20240304, 20240310, true},                                // Monday, then the Sunday after it
      {20240310, 20240304, true},                                // either order
      {20240304, 20240311, false},                               // seven days apart
      {20240306, 20240306, true},  {20240308, 20240312, false},  // Friday to Tuesday
  };
  for (const auto& c : cases) EXPECT_EQ(GameUtils::IsSameWeek(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(GameUtilsTime, NearMidnightUnixSecondsAndTimeZone) {
  // The limit is two minutes on either side of midnight and is exclusive: 119 seconds count as
  // near, 120 do not.
  EXPECT_TRUE(GameUtils::IsNearOtherDay(DateTime(2024, 3, 5, 0, 1, 59)));
  EXPECT_FALSE(GameUtils::IsNearOtherDay(DateTime(2024, 3, 5, 0, 2, 0)));
  EXPECT_TRUE(GameUtils::IsNearOtherDay(DateTime(2024, 3, 5, 23, 58, 1)));
  EXPECT_FALSE(GameUtils::IsNearOtherDay(DateTime(2024, 3, 5, 23, 58, 0)));
  EXPECT_TRUE(GameUtils::IsAM(DateTime(2024, 3, 5, 11, 59, 59)));
  EXPECT_FALSE(GameUtils::IsAM(DateTime(2024, 3, 5, 12, 0, 0)));

  clock().SetUtcMillis(1709640000999LL);
  // The 999 milliseconds are cut off, not rounded up to the next second.
  EXPECT_EQ(GameUtils::GetUnixTimestamp(), 1709640000);
  EXPECT_EQ(GameUtils::ToUnixTimestamp(DateTime(1970, 1, 2, 0, 0, 1, Kind::Utc)), 86401);

  // Only whole hours are shown, cut toward zero: 5.5 hours gives +5, and minus half an hour gives
  // 0 with a plus sign.
  const std::pair<int, const char*> zones[] = {
      {8 * 3600, "UTC+8"}, {-5 * 3600, "UTC-5"}, {0, "UTC+0"}, {5 * 3600 + 1800, "UTC+5"}, {-1800, "UTC+0"},
  };
  for (const auto& [offset, text] : zones) {
    clock().SetUtcOffsetSeconds(offset);
    EXPECT_EQ(GameUtils::GetTimeZone(), text) << offset;
  }
  // The result is six hours earlier, so 03:00 on the 5th still belongs to the challenge of the
  // 4th. The offset in force is the last one from the loop, -1800 seconds.
  EXPECT_EQ(GameUtils::LocalTimeToDailyChallengeTime(DateTime(2024, 3, 5, 3, 0, 0, Kind::Local)),
            DateTime(2024, 3, 4, 21, 0, 0, Kind::Local));
}

}  // namespace

#include "engine/tween/tweens.h"

namespace {

// An empty component type that a new object does not carry, so the first GetOrAddComponent call
// has to add it and the second has to find it.
class Marker : public engine::Component {};

using GameUtilsScene = qmtest::CoreSceneTest;

TEST_F(GameUtilsScene, PathsChildrenAndComponents) {
  auto* root = engine::GameObject::Create("Canvas");
  auto* mid = engine::GameObject::Create("Dialog", root->transform());
  auto* leaf = engine::GameObject::Create("Button", mid->transform());
  EXPECT_EQ(GameUtils::GetGameObjectPath(leaf), "/Canvas/Dialog/Button");
  EXPECT_EQ(GameUtils::GetGameObjectPath(nullptr), "");

  Marker* m = GameUtils::GetOrAddComponent<Marker>(leaf);
  EXPECT_EQ(GameUtils::GetOrAddComponent<Marker>(leaf), m);

  // A second child makes sure that DestroyChildren clears more than the first one. The count is
  // read after a step, which lets deferred destruction finish; leaf and m must not be used from
  // here on.
  engine::GameObject::Create("Second", mid->transform());
  GameUtils::DestroyChildren(mid->transform());
  Step();
  EXPECT_EQ(mid->childCount(), 0);

  engine::Template tmpl{"Prefabs/Row",
                        [](engine::Transform* parent) { return engine::GameObject::Create("Row", parent); }};
  auto* row = GameUtils::InstantiateChild(root->transform(), tmpl);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->parent(), root);
  // The source is switched off first to show that a copy takes over the inactive state as well as
  // the plain name.
  row->SetActive(false);
  auto* copy = GameUtils::InstantiateChild(mid->transform(), *row);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), mid);
  EXPECT_EQ(copy->name(), "Row");
  EXPECT_FALSE(copy->activeSelf());
}

TEST_F(GameUtilsScene, DistanceToALine) {
  using engine::Vector3;
  EXPECT_FLOAT_EQ(GameUtils::DistanceBetweenPointAndLine({0, 5, 0}, {-1, 0, 0}, {3, 0, 0}), 5.0f);
  // The line is endless: x = 10 lies far beyond both points, yet the distance is the perpendicular
  // 2, not the 9.2 to the nearer point.
  EXPECT_FLOAT_EQ(GameUtils::DistanceBetweenPointAndLine({10, -2, 0}, {0, 0, 0}, {1, 0, 0}), 2.0f);
  EXPECT_NEAR(GameUtils::DistanceBetweenPointAndLine({1, 0, 0}, {0, 0, 0}, {1, 1, 0}), 0.70710678f, 1e-6);
  // Two equal points define no direction, so the result is the distance to that point: 5 from the
  // sides 3 and 4.
  EXPECT_FLOAT_EQ(GameUtils::DistanceBetweenPointAndLine({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5.0f);
}

TEST_F(GameUtilsScene, SafeKillTweenStopsAndClears) {
  auto* obj = engine::GameObject::Create("Flyer");
  bool completed = false;
  engine::Tween tween = engine::Tweens::LocalMoveX(obj->transform(), 10.0f, 1.0f);
  tween.OnComplete([&] { completed = true; });
  // Passing true finishes the tween before killing it: with no frame stepped, the object is at its
  // end position and the callback has run.
  GameUtils::SafeKillTween(tween, true);
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(obj->transform()->localPosition().x, 10.0f);
  EXPECT_FALSE(tween.IsActive());
  GameUtils::SafeKillTween(tween, true);  // an empty reference is left alone
}

}  // namespace
