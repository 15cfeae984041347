#include "server/upload_scan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "server/game_server.h"

namespace {

using qmserver::UploadFields;

// The same fields as the JSON parser reads them, as a check on the scan; the document as the parsed
// object, which the stored text must read back as.
struct Parsed {
  UploadFields fields;
  std::optional<nlohmann::ordered_json> document;
};

std::optional<Parsed> ByParser(std::string_view text) {
  int documents = 0;
  auto parsed = nlohmann::ordered_json::parse(
      text,
      [&documents](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& key) {
        if (depth == 1 && event == nlohmann::ordered_json::parse_event_t::key && key == "base_geme_data") ++documents;
        return true;
      },
      false);
  if (!parsed.is_object()) return std::nullopt;
  auto isInt64 = [](const nlohmann::ordered_json& v) {
    return v.is_number_integer() &&
           (!v.is_number_unsigned() || v.get<std::uint64_t>() <= std::uint64_t{INT64_MAX});
  };
  auto integer = [&](const nlohmann::ordered_json& o, const char* key) -> std::optional<std::int64_t> {
    auto it = o.find(key);
    if (it == o.end() || !isInt64(*it)) return std::nullopt;
    return it->get<std::int64_t>();
  };
  Parsed out;
  UploadFields& u = out.fields;
  u.userId = integer(parsed, "userId");
  if (auto code = parsed.find("authorCode"); code != parsed.end() && code->is_string())
    u.authorCode = code->get<std::string>();
  if (auto doc = parsed.find("base_geme_data"); doc != parsed.end() && doc->is_object()) {
    u.documentIsObject = true;
    // Taken when its key is written once and as it stands.
    std::size_t plain = 0;
    for (std::size_t at = text.find("\"base_geme_data\""); at != std::string_view::npos;
         at = text.find("\"base_geme_data\"", at + 1)) {
      ++plain;
    }
    if (documents == 1 && plain == 1) out.document = *doc;
    if (auto v = doc->find("version"); v != doc->end()) {
      u.version = isInt64(*v) ? UploadFields::Version::Integer : UploadFields::Version::Other;
      if (isInt64(*v)) u.versionValue = v->get<std::int64_t>();
    }
    u.groupId = integer(*doc, "groupId");
    if (auto record = doc->find("mainStackRecord"); record != doc->end() && record->is_object()) {
      if (auto level = record->find("maxClearLevel"); level != record->end()) {
        u.level = isInt64(*level) ? UploadFields::Level::Integer : UploadFields::Level::Other;
        u.clearedLevel = integer(*record, "maxClearLevel");
      }
    }
  }
  return out;
}

void ExpectSame(const UploadFields& scanned, const Parsed& reading, const std::string& text) {
  const UploadFields& parsed = reading.fields;
  EXPECT_EQ(scanned.userId, parsed.userId) << text;
  EXPECT_EQ(scanned.authorCode, parsed.authorCode) << text;
  EXPECT_EQ(scanned.documentIsObject, parsed.documentIsObject) << text;
  ASSERT_EQ(scanned.document.has_value(), reading.document.has_value()) << text;
  if (scanned.document) {
    EXPECT_EQ(nlohmann::ordered_json::parse(*scanned.document, nullptr, false), *reading.document) << text;
  }
  EXPECT_EQ(scanned.version, parsed.version) << text;
  if (scanned.version == UploadFields::Version::Integer) EXPECT_EQ(scanned.versionValue, parsed.versionValue) << text;
  EXPECT_EQ(scanned.groupId, parsed.groupId) << text;
  EXPECT_EQ(scanned.level, parsed.level) << text;
  EXPECT_EQ(scanned.clearedLevel, parsed.clearedLevel) << text;
}

std::string RealUpload() {
  nlohmann::ordered_json upload = {{"userId", 41}, {"clientId", "android_11_kvguest"}, {"authorCode", "c0de"}};
  auto& doc = upload["base_geme_data"];
  doc["version"] = 12;
  doc["groupId"] = 2;
  doc["coin"] = 1500;
  doc["nickName"] = "Zoë \xF0\x9F\x98\x80 \"quoted\"\n";
  doc["ratio"] = -0.25e-3;
  doc["mainStackRecord"] = {{"level", 31}, {"maxClearLevel", 30}, {"stars", {3, 2, 1}}};
  for (int i = 0; i < 40; ++i) doc["passedLevels"].push_back({{"level", i}, {"stars", 3}, {"time", 1767225600 + i}});
  return upload.dump(1);
}

TEST(UploadScan, ReadsWhatTheParserReads) {
  const std::string cases[] = {
      RealUpload(),
      R"({"base_geme_data":{},"userId":7,"authorCode":"x"})",
      R"( {"userId":-0,"authorCode":"","base_geme_data":{"version":1.5}} )",
      R"({"userId":"7","base_geme_data":{"version":"3","groupId":1e2,"mainStackRecord":[1]}})",
      // The last of a repeated key counts; a document written twice is not one document.
      R"({"userId":1,"userId":2,"authorCode":3,"authorCode":"b"})",
      R"({"base_geme_data":{"version":1},"base_geme_data":{"version":2}})",
      R"({"base_geme_data":{"version":1},"base_geme_data":5})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":9},"mainStackRecord":{"maxClearLevel":-4}}})",
      // Only the judged places count: the same names deeper down are the player's.
      R"({"x":{"userId":5},"base_geme_data":{"a":{"version":"no","mainStackRecord":{"maxClearLevel":9}}}})",
      R"({"base_geme_data":{"d":{"k\u0065y":"\ud83d\ude00 \\ \/ \b\f\n\r\t"},"e":[true,false,null,[],{}],"n":[0,-1,2.5E+3,1e-2]}})",
      R"({"userId":9223372036854775807,"base_geme_data":{"version":-9223372036854775808}})",
      // Escapes in judged keys and the code mean what they spell; the document's key only as it stands.
      R"({"user\u0049d":7,"authorCode":"c\u0030de\ud83d\ude00\n","base_geme_data":{"vers\u0069on":"x"}})",
      R"({"base_geme_dat\u0061":{"version":3},"userId":1})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClear\u004cevel":12}}})",
      // Integers past 64 bits are not judged integers; a level in any form but a plain integer is another form.
      R"({"userId":9223372036854775808,"base_geme_data":{"version":-9223372036854775809,"groupId":1e2}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":1e30}}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":3000.0}}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":3e3}}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":"3000"}}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":null}}})",
      R"({"base_geme_data":{"mainStackRecord":{"maxClearLevel":18446744073709551615}}})",
  };
  for (const std::string& text : cases) {
    auto parsed = ByParser(text);
    ASSERT_TRUE(parsed) << text;
    auto scanned = qmserver::ScanUpload(text, 64);
    ASSERT_TRUE(scanned) << text;
    ExpectSame(*scanned, *parsed, text);
  }
}

TEST(UploadScan, RefusesAnythingButOneObject) {
  const std::string cases[] = {
      // Not JSON.
      R"({"a":1,})",
      R"({"a":01})",
      R"({"a":1.})",
      R"({"a":.5})",
      R"({"a":+1})",
      R"({"a":-})",
      R"({"a":1e})",
      R"({"a":tru})",
      R"({"a" 1})",
      R"({"a":1}})",
      R"({"a":1} x)",
      R"({"a":[1,]})",
      R"({"a":"\x"})",
      R"({"a":"\ud800"})",
      R"({"a":"\udc00\ud800"})",
      R"({"a":"\u12"})",
      R"({"a":1e999})",
      "{\"a\":\"\x01\"}",
      "{\"a\":\"\xC0\xAF\"}",
      "{\"a\":\"\xED\xA0\x80\"}",
      "{\"a\":\"\xF4\x90\x80\x80\"}",
      "{\"a\":\"\xE2\x82\"}",
      std::string("{\"a\":\"\0\"}", 8),
      R"({"a":"open)",
      R"([])",
      "",
      "\xEF\xBB\xBF{}",
      // One object and then a NUL, which the JSON parser would take for the end of the text.
      std::string("{}") + '\0',
      std::string(R"({"a":1})") + '\0' + R"({"a":[}})",
      std::string(R"({"base_geme_data":{"version":5}} )") + '\0' + " ",
      "{} {}",
      "{}\f",
  };
  for (const std::string& text : cases) EXPECT_FALSE(qmserver::ScanUpload(text, 64)) << text;

  const std::string deep = "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}";
  EXPECT_TRUE(qmserver::ScanUpload(deep, 64));
  EXPECT_FALSE(qmserver::ScanUpload(deep, 63));
}

// Whatever the scanner reads as sure is JSON the parser reads the same: a save with bytes broken at
// random, many times over.
TEST(UploadScan, NeverReadsBrokenTextDifferentlyFromTheParser) {
  const std::string base = RealUpload();
  const std::string alphabet = "{}[]\":,.-+eE0123456789 \\u\"tfn\x01\x80\xC3\xA9\xED\xF0";
  std::mt19937 rng(20261219);
  int read = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = base;
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
      const std::size_t at = rng() % text.size();
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(at, 1, c); break;
        default: text.erase(at, 1);
      }
    }
    auto scanned = qmserver::ScanUpload(text, 64);
    if (!scanned) continue;
    ++read;
    auto parsed = ByParser(text);
    ASSERT_TRUE(parsed) << text;
    ExpectSame(*scanned, *parsed, text);
  }
  EXPECT_GT(read, 100);  // the edits that keep the text JSON were tried too
}

}  // namespace
