#include "server/game_server.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <random>

#include "engine/storage.h"

#include "server_fixture.h"
#include "support/loopback_http_server.h"

namespace {

using nlohmann::json;
using qmtest::ServerFixture;

class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fx.ok); }
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx;
};

TEST_F(GameServerTest, CurrentTimeIsTheBareNumber) {
  fx.Post("get_current_time", nullptr);
  EXPECT_EQ(fx.lastStatus, 200);
  EXPECT_EQ(fx.lastText, std::to_string(ServerFixture::kNow));
}

TEST_F(GameServerTest, GuestLoginIssuesAnIdentityAndKeepsAValidOne) {
  auto first = fx.NewGuest();
  EXPECT_GT(first.userId, 0);
  EXPECT_EQ(first.authorCode.size(), 32u);
  auto again =
      fx.Post("guest_login", {{"deviceId", "device-1"}, {"userId", first.userId}, {"authorCode", first.authorCode}});
  EXPECT_EQ(again["data"]["userId"], std::to_string(first.userId));
  // A wrong code does not reopen the account: it gets a new one.
  auto other = fx.Post("guest_login", {{"deviceId", "device-1"}, {"userId", first.userId}, {"authorCode", "guess"}});
  EXPECT_NE(other["data"]["userId"], std::to_string(first.userId));
}

TEST_F(GameServerTest, PlayerDataRoundTripsWithTimestamp) {
  auto g = fx.NewGuest();
  auto empty = fx.Post("get_base_game_data", ServerFixture::Identity(g));
  EXPECT_EQ(empty, json::parse(R"({"code":0,"timestamp":1767225600,"data":null})"));

  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {{"version", 12}, {"coin", 340}};
  EXPECT_EQ(fx.Post("update_base_game_data", save)["code"], 0);
  auto loaded = fx.Post("get_base_game_data", ServerFixture::Identity(g));
  EXPECT_EQ(loaded["code"], 0);
  EXPECT_EQ(loaded["timestamp"], ServerFixture::kNow);
  EXPECT_EQ(loaded["data"], save["base_geme_data"]);

  json notAnObject = ServerFixture::Identity(g);
  notAnObject["base_geme_data"] = "x";
  EXPECT_NE(fx.Post("update_base_game_data", notAnObject)["code"], 0);
}

TEST_F(GameServerTest, OneUserCannotReadOrWriteAnothersData) {
  auto a = fx.NewGuest("a");
  auto b = fx.NewGuest("b");
  json save = ServerFixture::Identity(a);
  save["base_geme_data"] = {{"version", 1}, {"nickName", "A"}};
  fx.Post("update_base_game_data", save);

  json asA = ServerFixture::Identity(a);
  asA["authorCode"] = b.authorCode;  // B's own code with A's id
  for (const char* endpoint : {"get_base_game_data", "get_cash_out_list", "add_rv_count"}) {
    auto reply = fx.Post(endpoint, asA);
    EXPECT_EQ(reply["code"], static_cast<int>(qmserver::ReplyCode::Unauthorized)) << endpoint;
    EXPECT_TRUE(reply["data"].is_null()) << endpoint;
  }
  json overwrite = asA;
  overwrite["base_geme_data"] = {{"version", 99}};
  EXPECT_NE(fx.Post("update_base_game_data", overwrite)["code"], 0);
  EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(a))["data"]["nickName"], "A");
  json noCode = {{"userId", a.userId}, {"clientId", "c"}};
  EXPECT_NE(fx.Post("get_base_game_data", noCode)["code"], 0);
}

// The reads take the identity from a scan of the text rather than from parsed JSON: each form of
// it is judged as the parser reads it, the last of a repeated key counting.
TEST_F(GameServerTest, ReadsJudgeTheIdentityAsWritten) {
  auto g = fx.NewGuest();
  const std::string id = std::to_string(g.userId), other = std::to_string(g.userId + 1000), code = g.authorCode;
  char first[8];  // the code's first letter written as an escape
  std::snprintf(first, sizeof first, "\\u%04x", static_cast<unsigned char>(code[0]));
  const std::string escaped = first + code.substr(1);
  const int ok = 0, unauthorized = static_cast<int>(qmserver::ReplyCode::Unauthorized), refused = -400;
  const std::pair<std::string, int> cases[] = {
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\"}", ok},
      {" {\"authorCode\":\"" + escaped + "\", \"userId\": " + id + "}\n", ok},
      {"{\"userId\":" + other + ",\"authorCode\":\"" + code + "\",\"userId\":" + id + "}", ok},
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\",\"userId\":" + other + "}", unauthorized},
      {"{\"userId\":" + id + ".0,\"authorCode\":\"" + code + "\"}", unauthorized},
      {"{\"userId\":\"" + id + "\",\"authorCode\":\"" + code + "\"}", unauthorized},
      {"{\"userId\":" + id + ",\"authorCode\":[\"" + code + "\"]}", unauthorized},
      {"{\"userId\":99999999999999999999,\"authorCode\":\"" + code + "\"}", unauthorized},
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\"} x", refused},
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\"}" + std::string(1, '\0'), refused},
      {"[{\"userId\":" + id + ",\"authorCode\":\"" + code + "\"}]", refused},
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\",\"x\":\"\xff\"}", refused},
      {"{\"userId\":" + id + ",\"authorCode\":\"" + code + "\",\"x\":" + std::string(100, '[') +
           std::string(100, ']') + "}",
       refused},
  };
  for (const char* endpoint : {"get_base_game_data", "get_orders_data", "get_cash_out_list"}) {
    for (const auto& [plain, expected] : cases) {
      const std::string envelope =
          json{{"secret", *Nivra::BodyCipher::EncryptToBase64(plain, ServerFixture::kKey, ServerFixture::kKey)}}.dump();
      auto reply = fx.PostRaw(endpoint, envelope);
      ASSERT_TRUE(reply) << endpoint << " " << plain;
      if (expected == refused) {
        EXPECT_EQ(reply->status, 400) << endpoint << " " << plain;
        continue;
      }
      EXPECT_EQ(reply->status, 200) << endpoint << " " << plain;
      EXPECT_EQ(json::parse(reply->body, nullptr, false)["code"], expected) << endpoint << " " << plain;
    }
  }
}

TEST_F(GameServerTest, AdCountersCount) {
  auto g = fx.NewGuest();
  EXPECT_EQ(fx.Post("add_rv_count", ServerFixture::Identity(g)), json::parse(R"({"code":0,"data":1})"));
  EXPECT_EQ(fx.Post("add_rv_count", ServerFixture::Identity(g))["data"], 2);
  EXPECT_EQ(fx.Post("add_inter_count", ServerFixture::Identity(g))["data"], 1);
}

// Cloud data whose Stack record has cleared `level` (group 0's shipped curve: level 800 has earned
// 2006 cents, the curve ends at 3044).
json ProgressSave(const ServerFixture::Guest& g, int level, int version = 1) {
  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {
      {"version", version}, {"groupId", 0}, {"mainStackRecord", {{"level", level + 1}, {"maxClearLevel", level}}}};
  return save;
}

// Saves that progress after the time an honest player needs to get there (the server's clock moves on).
void SaveProgress(ServerFixture& fx, const ServerFixture::Guest& g, int level) {
  fx.now += 20 * level;
  ASSERT_EQ(fx.Post("update_base_game_data", ProgressSave(g, level, level))["code"], 0);
}

TEST_F(GameServerTest, CashOutRecordsAndStaleIndex) {
  auto g = fx.NewGuest();
  SaveProgress(fx, g, 800);
  json req = ServerFixture::Identity(g);
  req.update({{"cashoutType", 1},
              {"amount", 2000},
              {"ppAccount", "p@example.com"},
              {"email4gift", "g@example.com"},
              {"index", 0}});
  auto reply = fx.Post("cash_out", req);
  ASSERT_EQ(reply["code"], 0);
  EXPECT_EQ(reply["data"], json::parse(R"([{"cashoutType":1,"amount":2000,"ppAccount":"p@example.com",
      "email4gift":"g@example.com","time":1767241600,"state":0}])"));
  // The same submission again (index 0 once more, a retry whose answer was lost) adds nothing and is
  // answered as the first was; another one at the taken index is stale.
  auto again = fx.Post("cash_out", req);
  EXPECT_EQ(again["code"], 0);
  EXPECT_EQ(again["data"], reply["data"]);
  json other = req;
  other["ppAccount"] = "q@example.com";
  EXPECT_EQ(fx.Post("cash_out", other)["code"], static_cast<int>(qmserver::ReplyCode::Conflict));
  auto list = fx.Post("get_cash_out_list", ServerFixture::Identity(g));
  EXPECT_EQ(list["code"], 0);
  EXPECT_EQ(list["data"].size(), 1u);
  for (auto bad : {json{{"amount", -5}}, json{{"amount", "2000"}}, json{{"cashoutType", 7}}, json{{"ppAccount", 3}},
                   json{{"amount", 2500}}, json{{"amount", 1}}}) {
    json r = req;
    r["index"] = 1;
    r.update(bad);
    EXPECT_EQ(fx.Post("cash_out", r)["code"], static_cast<int>(qmserver::ReplyCode::BadRequest)) << bad.dump();
  }
}

TEST_F(GameServerTest, ACashOutBeyondTheSavedProgressIsRefused) {
  const int notEarned = static_cast<int>(qmserver::ReplyCode::NotEarned);
  auto g = fx.NewGuest();
  json req = ServerFixture::Identity(g);
  req.update({{"cashoutType", 1}, {"amount", 2000}, {"ppAccount", "p@example.com"}, {"email4gift", ""}, {"index", 0}});
  EXPECT_EQ(fx.Post("cash_out", req)["code"], notEarned) << "no saved progress";
  SaveProgress(fx, g, 700);
  EXPECT_EQ(fx.Post("cash_out", req)["code"], notEarned) << "1915 cents earned";
  SaveProgress(fx, g, 3000);
  req["amount"] = 4000;
  EXPECT_EQ(fx.Post("cash_out", req)["code"], notEarned) << "the whole curve pays 3044";
  req["amount"] = 2000;
  ASSERT_EQ(fx.Post("cash_out", req)["code"], 0);
  req["index"] = 1;
  EXPECT_EQ(fx.Post("cash_out", req)["code"], notEarned) << "2000 cashed, 1044 left";
  EXPECT_EQ(fx.Post("get_cash_out_list", ServerFixture::Identity(g))["data"].size(), 1u);
}

TEST_F(GameServerTest, ProgressIsJudgedByWhatTheServerSawNotByWhatASaveClaims) {
  const int jump = static_cast<int>(qmserver::ReplyCode::ProgressJump);
  const int notEarned = static_cast<int>(qmserver::ReplyCode::NotEarned);
  // Fresh accounts that claim the whole curve at once: the upload is refused and logged, and no
  // cash-out follows from it.
  for (const char* device : {"x1", "x2", "x3"}) {
    auto g = fx.NewGuest(device);
    EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 3000))["code"], jump) << device;
    json req = ServerFixture::Identity(g);
    req.update({{"cashoutType", 0},
                {"amount", 2000},
                {"ppAccount", std::string(device) + "@example.com"},
                {"email4gift", ""},
                {"index", 0}});
    EXPECT_EQ(fx.Post("cash_out", req)["code"], notEarned) << device;
  }
  auto warned = [&](const std::string& what) {
    for (const auto& line : log.Lines()) {
      if (line.find(what) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(warned("claims level 3000"));

  // Honest play: the bound grows with the account's age (10 levels, then one per 20 s).
  auto g = fx.NewGuest("honest");
  EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 10, 1))["code"], 0);
  EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 12, 2))["code"], jump);
  fx.now += 40;
  EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 12, 3))["code"], 0);
  // A later save that says less (another device's copy) takes nothing the server has seen away.
  fx.now += 20 * 800;
  SaveProgress(fx, g, 800);
  EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 5, 900))["code"], 0);
  json req = ServerFixture::Identity(g);
  req.update({{"cashoutType", 0}, {"amount", 2000}, {"ppAccount", "h@example.com"}, {"email4gift", ""}, {"index", 0}});
  EXPECT_EQ(fx.Post("cash_out", req)["code"], 0);
}

// An account made while the server's clock ran a day ahead ages from the moment the clock is
// right again, its first upload then refused or not, rather than staying at the allowance all day.
TEST_F(GameServerTest, AnAccountMadeWhileTheClockRanAheadAgesFromWhenItIsRight) {
  const int jump = static_cast<int>(qmserver::ReplyCode::ProgressJump);
  for (const bool firstRefused : {false, true}) {
    fx.now = ServerFixture::kNow + 24 * 3600;
    auto g = fx.NewGuest(firstRefused ? "ahead-refused" : "ahead");
    fx.now += 20 * 30;
    ASSERT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 40, 1))["code"], 0);
    fx.now = ServerFixture::kNow;
    // The clock is right: the account is as old as nothing, and gets the allowance alone.
    EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, firstRefused ? 41 : 10, 2))["code"],
              firstRefused ? jump : 0);
    fx.now += 20 * 31;
    EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 41, 3))["code"], 0) << firstRefused;
  }
}

TEST_F(GameServerTest, AReplayedOlderUploadIsRefused) {
  auto g = fx.NewGuest();
  auto upload = [&](int version, int coin) {
    json save = ServerFixture::Identity(g);
    save["base_geme_data"] = {{"version", version}, {"coin", coin}};
    return fx.Post("update_base_game_data", save)["code"];
  };
  ASSERT_EQ(upload(10, 1), 0);
  ASSERT_EQ(upload(500, 2), 0);
  EXPECT_EQ(upload(10, 1), static_cast<int>(qmserver::ReplyCode::StaleSave)) << "the captured request again";
  EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(g))["data"]["version"], 500);
  bool logged = false;
  for (const auto& line : log.Lines())
    logged = logged || line.find("version 10 is below the stored one") != std::string::npos;
  EXPECT_TRUE(logged);
  // The same upload again (a retry) and newer ones are taken; the same counter with another document is not.
  EXPECT_EQ(upload(500, 2), 0);
  EXPECT_EQ(upload(500, 3), static_cast<int>(qmserver::ReplyCode::StaleSave));
  EXPECT_EQ(upload(501, 4), 0);
  // The document written twice in one request: which one would be stored is not clear, so neither is.
  std::string twice = ServerFixture::Identity(g).dump();
  twice.insert(twice.size() - 1, R"(,"base_geme_data":{"version":9000},"base_geme_data":{"version":9001})");
  auto twiceReply = fx.PostRaw(
      "update_base_game_data",
      json{{"secret", *Nivra::BodyCipher::EncryptToBase64(twice, ServerFixture::kKey, ServerFixture::kKey)}}.dump());
  ASSERT_TRUE(twiceReply);
  EXPECT_EQ(json::parse(twiceReply->body)["code"], static_cast<int>(qmserver::ReplyCode::BadRequest));
  json mistyped = ServerFixture::Identity(g);
  mistyped["base_geme_data"] = {{"version", "9999"}};
  EXPECT_EQ(fx.Post("update_base_game_data", mistyped)["code"], static_cast<int>(qmserver::ReplyCode::BadRequest));
  EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(g))["data"]["coin"], 4);
}

// Decrypted upload bodies, each refused or stored as the text that was judged: a document after a
// NUL, a key written twice or with an escape, a number the server cannot hold, a judged field in a
// second form.
TEST_F(GameServerTest, AnUploadIsStoredAsItWasJudged) {
  auto g = fx.NewGuest();
  const json identity = ServerFixture::Identity(g);
  auto post = [&](const std::string& fields, const std::string& after = "") {
    std::string text = identity.dump();
    text.insert(text.size() - 1, "," + fields);
    text += after;
    auto reply = fx.PostRaw(
        "update_base_game_data",
        json{{"secret", *Nivra::BodyCipher::EncryptToBase64(text, ServerFixture::kKey, ServerFixture::kKey)}}.dump());
    return reply ? json::parse(reply->body, nullptr, false)["code"] : json();
  };
  const int bad = static_cast<int>(qmserver::ReplyCode::BadRequest);
  const int stale = static_cast<int>(qmserver::ReplyCode::StaleSave);
  ASSERT_EQ(post(R"("base_geme_data":{"version":10,"coin":1})"), 0);
  struct Case {
    std::string fields;
    int code;
    json stored;  // the document stored afterwards
    std::string after = {};  // bytes after the request's object
  };
  const json ten = {{"version", 10}, {"coin", 1}};
  const std::string nul(1, '\0');
  const Case cases[] = {
      // Anything after the object, a NUL first: the parser would stop at it, the document after it
      // is not the one judged.
      {R"("base_geme\u005fdata":{"version":5,"mainStackRecord":{"maxClearLevel":1}})", bad, ten,
       nul + R"({"base_geme_data":{"version":5,"mainStackRecord":{"maxClearLevel":2999},"coin":999999}})"},
      {R"("base_geme\u005fdata":{"version":11,"mainStackRecord":{"maxClearLevel":1}})", bad, ten,
       nul + R"({"base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":2999},"coin":999999}})"},
      {R"("base_geme_data":{"version":11,"coin":6})", bad, ten, nul + R"({"a":[}})"},
      {R"("base_geme_data":{"version":11,"coin":6})", bad, ten, nul},
      {R"("base_geme_data":{"version":11,"coin":6})", bad, ten, " " + nul + " "},
      {R"("base_geme_data":{"version":11,"coin":6})", bad, ten, R"({"base_geme_data":{"version":12}})"},
      // A level in any form but a plain integer, as a version is.
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":3000.0}})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":3e3}})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":"3000"}})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":null}})", bad, ten},
      {R"("base_geme_data":{"version":11.0})", bad, ten},
      // The document key written twice, once with an escape, or only with one.
      {R"("base_geme_data":{"version":3000,"coin":99999},"base_geme_dat\u0061":{"version":11,"coin":5})", bad, ten},
      {R"("base_geme_dat\u0061":{"version":11,"coin":5},"base_geme_data":{"version":3000,"coin":99999})", bad, ten},
      {R"("base_geme_dat\u0061":{"version":11,"coin":5})", bad, ten},
      {R"("base_geme_data":{"version":11},"base_geme_data":{"version":12})", bad, ten},
      // Versions and levels past 64 signed bits, however written.
      {R"("base_geme_data":{"version":18446744073709551615})", bad, ten},
      {R"("base_geme_data":{"version":9223372036854775808})", bad, ten},
      {R"("base_geme_data":{"version":-18446744073709551616})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":18446744073709551615}})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":9223372036854775808}})", bad, ten},
      {R"("base_geme_data":{"version":11,"mainStackRecord":{"maxClearLevel":1e30}})", bad, ten},
      // None of them moved the stored counter: an older upload is still stale.
      {R"("base_geme_data":{"version":5,"coin":7})", stale, ten},
      // The stored counter with another document is stale; the same document again is a harmless retry.
      {R"("base_geme_data":{"version":10,"coin":2})", stale, ten},
      {R"("base_geme_data":{"version":10,"coin":1})", 0, ten},
      // An escaped key means what it spells; the document is kept as written.
      {R"("base_geme_data":{"versio\u006e":11,"coin":3})", 0, {{"version", 11}, {"coin", 3}}},
      {R"("authorC\u006fde":"x","base_geme_data":{"version":12,"coin":4})", 2, {{"version", 11}, {"coin", 3}}},
      {R"("base_geme_data":{"version":9223372036854775807,"coin":4},"us\u0065r":1)",
       0,
       {{"version", 9223372036854775807}, {"coin", 4}}},
      // Blanks after the object are nothing (the same document again: a retry).
      {R"("base_geme_data":{"version":9223372036854775807,"coin":4})",
       0,
       {{"version", 9223372036854775807}, {"coin", 4}},
       " \r\n\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(post(c.fields, c.after), c.code) << c.fields << qmserver::EscapeForLog(c.after);
    EXPECT_EQ(fx.Post("get_base_game_data", identity)["data"], c.stored) << c.fields;
  }
}

TEST_F(GameServerTest, CashOutsAreCappedPerDeviceAndPerPayoutAccount) {
  const int capped = static_cast<int>(qmserver::ReplyCode::CashOutCapped);
  // Accounts that each earned enough for several cash-outs.
  auto earner = [&](const std::string& device) {
    auto g = fx.NewGuest(device);
    fx.now += 20 * 3000;
    EXPECT_EQ(fx.Post("update_base_game_data", ProgressSave(g, 3000))["code"], 0);
    return g;
  };
  auto cashOut = [&](const ServerFixture::Guest& g, int index, const std::string& pp, const std::string& gift) {
    json req = ServerFixture::Identity(g);
    req.update({{"cashoutType", 0}, {"amount", 2000}, {"ppAccount", pp}, {"email4gift", gift}, {"index", index}});
    return fx.Post("cash_out", req)["code"].get<int>();
  };
  // One device, three accounts, a payout account each: two cash-outs, then the device is capped.
  auto a = earner("shared-device");
  auto b = earner("shared-device");
  auto f = earner("shared-device");
  EXPECT_EQ(cashOut(a, 0, "a@example.com", ""), 0);
  EXPECT_EQ(cashOut(b, 0, "b@example.com", ""), 0);
  EXPECT_EQ(cashOut(f, 0, "f@example.com", ""), capped);
  // One payout account behind accounts on other devices, written in other cases or as the gift address.
  auto c = earner("device-c");
  auto d = earner("device-d");
  auto e = earner("device-e");
  EXPECT_EQ(cashOut(c, 0, " Pay+one@Example.com", ""), 0);
  EXPECT_EQ(cashOut(d, 0, "", "pay@example.com."), 0);
  EXPECT_EQ(cashOut(e, 0, "PAY+two@example .com ", ""), capped);
  // Written so that it would be counted apart, the account is refused before anything is counted.
  const int bad = static_cast<int>(qmserver::ReplyCode::BadRequest);
  for (const char* account : {"pay@example.com\u200b", "pay\uff20example.com", "\"pay\"@example.com",
                              "pay@example.com%00", "pay%40example.com", "pay@example.com\t", "p\x01ay@example.com",
                              "pa\u00ffy@example.com", "pay(c)@example.com", "Pay <pay@example.com>", "pay@example.com@x",
                              "pay\\@example.com", "@example.com", "pay@", "pay", "pay@[127.0.0.1]", "pay@exa_mple.com"}) {
    EXPECT_EQ(cashOut(e, 0, account, ""), bad) << account;
    EXPECT_EQ(cashOut(e, 0, "", account), bad) << account;
  }
  EXPECT_EQ(cashOut(e, 0, "other@example.com", ""), 0);
  // The window passes and the device may cash out again.
  fx.now += 7 * 24 * 3600;
  EXPECT_EQ(cashOut(f, 0, "f@example.com", ""), 0);
}

TEST_F(GameServerTest, WordDefinitions) {
  auto reply = fx.Post("get_word_df", {{"word", "Tree"}});
  EXPECT_EQ(reply["code"], 0);
  EXPECT_EQ(reply["data"]["word"], "Tree") << "echoed as asked";
  ASSERT_TRUE(reply["data"]["df"].is_array());
  EXPECT_EQ(reply["data"]["df"][0], "A woody perennial plant with a single main stem and branches.")
      << "our own for an answer";
  // Extra words of the list have WordNet's glosses, inflected ones by their base form, without
  // the usage examples.
  const std::pair<const char*, const char*> extras[] = {{"AARDVARKS", "feeds on termites"},
                                                        {"GEESE", "Web-footed"},
                                                        {"WALKED", "advance by steps"},
                                                        {"HAPPIER", "joy or pleasure"}};
  for (const auto& [word, part] : extras) {
    auto extra = fx.Post("get_word_df", {{"word", word}});
    ASSERT_EQ(extra["code"], 0) << word;
    EXPECT_EQ(extra["data"]["word"], word);
    ASSERT_TRUE(extra["data"]["df"].is_array() && !extra["data"]["df"].empty()) << word;
    EXPECT_LE(extra["data"]["df"].size(), qmserver::WordDictionary::kMaxGlosses);
    std::string all = extra["data"]["df"].dump();
    EXPECT_NE(all.find(part), std::string::npos) << word << ": " << all;
    EXPECT_EQ(all.find("\\\""), std::string::npos) << "no quoted examples: " << all;
  }
  EXPECT_NE(fx.Post("get_word_df", {{"word", "zzzxq"}})["code"], 0);
  EXPECT_NE(fx.Post("get_word_df", {{"word", 5}})["code"], 0);
}

TEST_F(GameServerTest, OrdersAreSeenAndMarkedOnlyByTheirUser) {
  auto a = fx.NewGuest("a");
  auto b = fx.NewGuest("b");
  json create = ServerFixture::Identity(a);
  create.update({{"orderId", "ord-1"}, {"prodId", "coins_1"}, {"prodPrice", 0.99}, {"prodCount", "1"}});
  ASSERT_EQ(fx.Post("create_order", create)["code"], 0);

  json aSays = ServerFixture::Identity(a);
  aSays["orderId"] = "ord-1";
  json bSays = ServerFixture::Identity(b);
  bSays["orderId"] = "ord-1";
  auto one = fx.Post("get_order_data", aSays);
  EXPECT_EQ(one["code"], 0);
  EXPECT_EQ(one["data"]["orderId"], "ord-1");
  EXPECT_EQ(one["data"]["prodId"], "coins_1");
  EXPECT_EQ(one["data"]["prodCount"], "1");
  EXPECT_EQ(one["data"]["state"], 0);
  EXPECT_TRUE(one["data"]["platformOrder"].is_string());
  EXPECT_DOUBLE_EQ(one["data"]["prodPrice"].get<double>(), 0.99);

  // B with its own identity sees none of A's orders.
  EXPECT_EQ(fx.Post("get_order_data", bSays)["code"], static_cast<int>(qmserver::ReplyCode::NotFound));
  EXPECT_EQ(fx.Post("get_orders_data", ServerFixture::Identity(b))["data"], json::array());
  EXPECT_NE(fx.Post("mark_order", bSays)["code"], 0);
  // B naming A's id, with its own code, a guessed one or none at all, is refused on every endpoint.
  for (json spoofCode : {json(b.authorCode), json("0123456789abcdef0123456789abcdef"), json(), json(12)}) {
    json spoof = aSays;
    if (spoofCode.is_null()) spoof.erase("authorCode");
    else spoof["authorCode"] = spoofCode;
    for (const char* endpoint : {"get_orders_data", "get_order_data", "mark_order"}) {
      auto reply = fx.Post(endpoint, spoof);
      EXPECT_EQ(reply["code"], static_cast<int>(qmserver::ReplyCode::Unauthorized)) << endpoint << " " << spoofCode;
      EXPECT_TRUE(reply["data"].is_null()) << endpoint;
    }
  }
  EXPECT_EQ(fx.Post("get_order_data", aSays)["data"]["state"], 0);

  EXPECT_EQ(fx.Post("mark_order", aSays)["code"], 0);
  auto all = fx.Post("get_orders_data", ServerFixture::Identity(a));
  ASSERT_EQ(all["data"].size(), 1u);
  EXPECT_EQ(all["data"][0]["state"], 1);
  // The same order again (a retry whose answer was lost) is answered with the order as it stands and
  // changes nothing; another order with its id, the user's or anyone's, is refused rather than
  // overwriting it.
  auto again = fx.Post("create_order", create);
  EXPECT_EQ(again["code"], 0);
  EXPECT_EQ(again["data"], fx.Post("get_order_data", aSays)["data"]);
  EXPECT_EQ(again["data"]["state"], 1);
  json otherProduct = create;
  otherProduct["prodId"] = "coins_2";
  json othersOrder = create;
  othersOrder.update(ServerFixture::Identity(b));
  for (const json& taken : {otherProduct, othersOrder})
    EXPECT_EQ(fx.Post("create_order", taken)["code"], static_cast<int>(qmserver::ReplyCode::Conflict)) << taken;
  // Prices no shop asks are refused.
  for (json price : {json(-5), json(0), json(1e308), json("0.99"), json(nullptr)}) {
    json odd = create;
    odd["orderId"] = "ord-odd";
    odd["prodPrice"] = price;
    EXPECT_EQ(fx.Post("create_order", odd)["code"], static_cast<int>(qmserver::ReplyCode::BadRequest)) << price;
  }
  EXPECT_EQ(fx.Post("get_orders_data", ServerFixture::Identity(a))["data"].size(), 1u);
}

// The order replies are written as text: whatever an order's fields hold, a client reads them back
// as they were sent, in the list and one by one.
TEST_F(GameServerTest, OrdersWithAwkwardTextReadBackAsSent) {
  auto a = fx.NewGuest("a");
  const std::vector<std::pair<std::string, double>> orders = {
      {"quote\" back\\ slash/", 0.99}, {"tab\t line\n nul\x01 del\x7f", 1e-7}, {"\u00e9\u4e2d\U0001F600", 1234.5678},
      {"only \"quotes\"", 1234.5678}};
  json list = json::array();
  for (const auto& [id, price] : orders) {
    json create = ServerFixture::Identity(a);
    create.update({{"orderId", id}, {"prodId", "p" + id}, {"prodPrice", price}, {"prodCount", "1" + id}});
    auto made = fx.Post("create_order", create);
    ASSERT_EQ(made["code"], 0) << id;
    EXPECT_EQ(made["data"]["orderId"], id);
    json one = ServerFixture::Identity(a);
    one["orderId"] = id;
    auto got = fx.Post("get_order_data", one);
    ASSERT_EQ(got["code"], 0) << id;
    EXPECT_EQ(got["data"], made["data"]);
    EXPECT_EQ(got["data"]["prodId"], "p" + id);
    EXPECT_EQ(got["data"]["prodCount"], "1" + id);
    EXPECT_DOUBLE_EQ(got["data"]["prodPrice"].get<double>(), price);
    list.push_back(got["data"]);
  }
  auto all = fx.Post("get_orders_data", ServerFixture::Identity(a));
  ASSERT_EQ(all["code"], 0);
  EXPECT_EQ(all["data"], list);
}

// A player with more orders than one reply holds still gets the list, within the front's bound,
// every order still to deliver first (oldest first) and whole, then the newest delivered ones; with
// more to deliver than it holds, the oldest come first and the rest come once those are marked. The
// last case's delivered orders pass twice the bound, so that the older of them are let go of while
// the list is read, between the orders to deliver.
TEST_F(GameServerTest, AListOfMoreOrdersThanAReplyHoldsKeepsThoseToDeliverFirst) {
  constexpr int kOrders = 9000;
  constexpr std::size_t kReplyBound = 1 << 20;
  struct Case {
    const char* name;
    int orders;
    std::function<bool(int)> open;
  };
  const Case cases[] = {{"a few to deliver", kOrders, [](int n) { return n == 0 || n == 4000 || n == kOrders - 1; }},
                        {"all to deliver", kOrders, [](int) { return true; }},
                        {"past twice the bound delivered", 20000, [](int n) { return n % 997 == 3 || n == 19999; }}};
  for (const Case& c : cases) {
    auto g = fx.NewGuest(c.name);
    ASSERT_TRUE(qmtest::SeedOrders(fx.options.dbPath, g.userId, c.orders, c.open)) << c.name;
    auto list = fx.Post("get_orders_data", ServerFixture::Identity(g));
    ASSERT_EQ(fx.lastStatus, 200) << c.name << ": " << fx.lastText.substr(0, 80);
    ASSERT_EQ(list["code"], 0) << c.name;
    const json& data = list["data"];
    EXPECT_LE(fx.lastText.size(), kReplyBound) << c.name;
    EXPECT_GT(fx.lastText.size(), kReplyBound - 4096) << c.name << ": the bound is filled";
    ASSERT_LT(data.size(), static_cast<std::size_t>(c.orders)) << c.name;
    std::vector<int> expected;
    for (int n = 0; n < c.orders; ++n) {
      if (c.open(n)) expected.push_back(n);
    }
    const std::size_t toDeliver = expected.size();
    for (int n = c.orders - 1; n >= 0; --n) {
      if (!c.open(n)) expected.push_back(n);
    }
    // Every order's text is as long as the next (the seeded ids are of one width).
    const std::size_t orderText = data[0].dump().size();
    if (c.orders > kOrders) ASSERT_GT((expected.size() - toDeliver) * orderText, 2 * kReplyBound) << c.name;
    if (toDeliver * orderText < kReplyBound / 2) ASSERT_GT(data.size(), toDeliver) << c.name << ": all to deliver";
    for (std::size_t i = 0; i < data.size(); ++i) {
      const int n = expected[i];
      const json whole = {{"orderId", qmtest::OrderId(g.userId, n)},
                          {"prodId", "coins_1"},
                          {"platformOrder", qmtest::PlatformOrder(g.userId, n)},
                          {"prodPrice", 0.99},
                          {"prodCount", "1"},
                          {"state", c.open(n) ? 0 : 1}};
      ASSERT_EQ(data[i], whole) << c.name << " at " << i;
    }
  }
  // The game delivers and marks what the list held; the next list begins with the next to deliver.
  const auto g = fx.NewGuest("marked");
  ASSERT_TRUE(qmtest::SeedOrders(fx.options.dbPath, g.userId, kOrders, [](int) { return true; }));
  const std::size_t first = fx.Post("get_orders_data", ServerFixture::Identity(g))["data"].size();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(fx.options.dbPath.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  const std::string mark = "UPDATE orders SET state = 1 WHERE user_id = " + std::to_string(g.userId) +
                           " AND created < " + std::to_string(ServerFixture::kNow + static_cast<int>(first));
  EXPECT_EQ(sqlite3_exec(db, mark.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto next = fx.Post("get_orders_data", ServerFixture::Identity(g));
  ASSERT_EQ(next["code"], 0);
  const std::size_t left = static_cast<std::size_t>(kOrders) - first;
  ASSERT_GT(next["data"].size(), left);
  for (std::size_t i = 0; i < left; ++i) {
    ASSERT_EQ(next["data"][i]["orderId"], qmtest::OrderId(g.userId, static_cast<int>(first + i))) << i;
  }
  EXPECT_EQ(next["data"][left]["orderId"], qmtest::OrderId(g.userId, static_cast<int>(first) - 1));
  EXPECT_EQ(next["data"][left]["state"], 1);
}

TEST_F(GameServerTest, WrongKeyAndMalformedEnvelopesAreRefused) {
  auto g = fx.NewGuest();
  // A fixed text under a fixed wrong key: opened with the right key, one such text in about 256 ends
  // in what reads as padding, and a guest's identity differs from run to run.
  auto wrong = fx.Post("get_base_game_data", {{"userId", 1}, {"clientId", "c"}, {"authorCode", "a"}}, "0000000000000000");
  EXPECT_EQ(fx.lastStatus, 400);
  EXPECT_EQ(wrong["code"], static_cast<int>(qmserver::ReplyCode::BadEnvelope));
  const char* bad[] = {
      "",
      "null",
      "[]",
      "{}",
      "{\"secret\":5}",
      "{\"secret\":\"not base64!\"}",
      "{\"secret\":\"\",\"extra\":1}",
      "{\"secret\":{\"nested\":1}}",
      "{\"userId\":1}",
      "plain text",
  };
  // A repeated "secret": whichever of the two a reader took, the envelope is not one thing.
  const std::string sealed =
      *Nivra::BodyCipher::EncryptToBase64(ServerFixture::Identity(g).dump(), ServerFixture::kKey, ServerFixture::kKey);
  // Nothing may follow the envelope's object, a NUL (where the JSON parser would stop) least of all.
  const std::string envelope = "{\"secret\":\"" + sealed + "\"}";
  for (const std::string& body : {"{\"secret\":\"" + sealed + "\",\"secret\":\"" + sealed + "\"}",
                                  "{\"secret\":\"\",\"secret\":\"" + sealed + "\"}", envelope + '\0',
                                  envelope + '\0' + "{\"a\":[}}", envelope + " {}"}) {
    auto res = fx.PostRaw("get_base_game_data", body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
  }
  for (const char* body : bad) {
    auto res = fx.PostRaw("get_base_game_data", body);
    ASSERT_TRUE(res) << body;
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_NE(json::parse(res->body, nullptr, false).value("code", 0), 0) << body;
  }
  // Nor may anything follow the object an envelope opens to, on any call.
  for (const char* endpoint : {"get_base_game_data", "get_cash_out_list", "add_rv_count"}) {
    const std::string inner = ServerFixture::Identity(g).dump() + '\0' + "{\"userId\":1}";
    auto res = fx.PostRaw(
        endpoint, json{{"secret", *Nivra::BodyCipher::EncryptToBase64(inner, ServerFixture::kKey, ServerFixture::kKey)}}
                      .dump());
    ASSERT_TRUE(res) << endpoint;
    EXPECT_EQ(res->status, 400) << endpoint;
    EXPECT_EQ(json::parse(res->body, nullptr, false).value("code", 0), static_cast<int>(qmserver::ReplyCode::BadRequest))
        << endpoint;
  }
  // An envelope that opens to something that is not an object.
  auto notObject = fx.PostRaw(
      "get_word_df",
      json{{"secret", *Nivra::BodyCipher::EncryptToBase64("[1,2]", ServerFixture::kKey, ServerFixture::kKey)}}.dump());
  EXPECT_EQ(notObject->status, 400);
  auto unknown = fx.Post("no_such_endpoint", {{"a", 1}});
  EXPECT_EQ(fx.lastStatus, 404);
}

TEST_F(GameServerTest, DeepOrHugeBodiesAreRefused) {
  std::string deep = std::string(200, '[') + std::string(200, ']');
  auto reply = fx.PostRaw(
      "get_word_df", json{{"secret", *Nivra::BodyCipher::EncryptToBase64("{\"word\":" + deep + "}", ServerFixture::kKey,
                                                                         ServerFixture::kKey)}}
                         .dump());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 400);
  auto huge = fx.PostRaw("get_word_df", std::string(2 << 20, 'x'));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);

  // The same limit holds for chunked bodies, counted as they arrive; a chunked body within it is read.
  auto chunked = [&](const std::string& body, std::size_t piece) {
    std::string request = "POST " + fx.Path("get_word_df") +
                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += piece) {
      std::string part = body.substr(at, piece);
      char size[16];
      std::snprintf(size, sizeof size, "%zx", part.size());
      request += std::string(size) + "\r\n" + part + "\r\n";
    }
    request += "0\r\n\r\n";
    qmtest::RawConnection c(fx.server->port());
    c.Send(request);
    return c.ReadUntilClosed();
  };
  std::string envelope = json{{"secret", *Nivra::BodyCipher::EncryptToBase64("{\"word\":\"tree\"}", ServerFixture::kKey,
                                                                             ServerFixture::kKey)}}
                             .dump();
  std::string small = chunked(envelope, 7);
  EXPECT_EQ(qmtest::StatusOf(small), 200) << small;
  EXPECT_NE(small.find("\"word\":\"tree\""), std::string::npos);
  EXPECT_EQ(qmtest::StatusOf(chunked(std::string(3 << 20, 'x'), 64 * 1024)), 413);
  EXPECT_EQ(qmtest::StatusOf(chunked(std::string((1 << 20) + 1, 'x'), 1 << 20)), 413);

  // A compressed body is refused from its head, before any of it is read or inflated.
  for (const char* coding : {"gzip", "deflate", "br", "GZIP"}) {
    qmtest::RawConnection c(fx.server->port());
    c.Send("POST " + fx.Path("get_word_df") + " HTTP/1.1\r\nHost: x\r\nContent-Encoding: " + coding +
           "\r\nContent-Length: 300000\r\n\r\n");
    EXPECT_EQ(qmtest::StatusOf(c.ReadReply()), 415) << coding;
  }
  qmtest::RawConnection gzipChunks(fx.server->port());
  gzipChunks.Send("POST " + fx.Path("get_word_df") +
                  " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n");
  EXPECT_EQ(qmtest::StatusOf(gzipChunks.ReadReply()), 415);

  fx.Post("get_current_time", nullptr);
  EXPECT_EQ(fx.lastStatus, 200);
}

TEST_F(GameServerTest, StoredDocumentsAreBounded) {
  auto g = fx.NewGuest();
  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {{"version", 1}, {"blob", std::string(200 * 1024, 'a')}};
  EXPECT_EQ(fx.Post("update_base_game_data", save)["code"], 0);
  save["base_geme_data"] = {{"version", 2}, {"blob", std::string(300 * 1024, 'b')}};
  EXPECT_EQ(fx.Post("update_base_game_data", save)["code"], static_cast<int>(qmserver::ReplyCode::BadRequest));
  EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(g))["data"]["version"], 1);
}

// A household or a campus: sixty new players behind one address all get their accounts, and the
// address's burst still ends.
TEST(GameServerGuests, SixtyNewPlayersBehindOneAddressAllGetIn) {
  ServerFixture fx;
  ASSERT_TRUE(fx.ok);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(fx.Post("guest_login", {{"deviceId", "campus-" + std::to_string(i)}})["code"], 0) << i;
  }
  int refused = 0;
  for (int i = 60; i < 70; ++i)
    refused += fx.Post("guest_login", {{"deviceId", "campus-" + std::to_string(i)}})["code"] != 0;
  EXPECT_GT(refused, 0);
}

TEST(GameServerGuests, NewAccountsAreLimitedPerDeviceAndRefilledPerAddress) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.guestsPerDevice = 2;
    o.guestDeviceWindowSeconds = 100;
    o.guestsPerAddress = 5;
    o.guestAddressRefillSeconds = 60;
  });
  ASSERT_TRUE(fx.ok);
  auto login = [&](const std::string& device) { return fx.Post("guest_login", {{"deviceId", device}}); };
  const int limited = static_cast<int>(qmserver::ReplyCode::RateLimited);
  EXPECT_EQ(login("d1")["code"], 0);
  auto kept = login("d1");
  EXPECT_EQ(kept["code"], 0);
  EXPECT_EQ(login("d1")["code"], limited);
  EXPECT_EQ(fx.lastStatus, 429);
  // A device that keeps its identity logs in whatever the limits.
  auto again = fx.Post("guest_login", {{"deviceId", "d1"},
                                       {"userId", std::stoll(kept["data"]["userId"].get<std::string>())},
                                       {"authorCode", kept["data"]["authorCode"]}});
  EXPECT_EQ(again["code"], 0);
  EXPECT_EQ(again["data"]["userId"], kept["data"]["userId"]);
  // Other devices behind the same address: the burst, then one new player per refill period, never
  // an hour's lock-out.
  EXPECT_EQ(login("d2")["code"], 0);
  EXPECT_EQ(login("d3")["code"], 0);
  EXPECT_EQ(login("d4")["code"], 0);
  EXPECT_EQ(login("d5")["code"], limited);
  fx.now += 59;
  EXPECT_EQ(login("d5")["code"], limited);
  fx.now += 1;
  EXPECT_EQ(login("d5")["code"], 0);
  EXPECT_EQ(login("d6")["code"], limited);
  fx.now += 120;
  EXPECT_EQ(login("d6")["code"], 0);
  EXPECT_EQ(login("d7")["code"], 0);
  EXPECT_EQ(login("d8")["code"], limited);
  // The device window has passed for d1.
  EXPECT_EQ(login("d1")["code"], limited) << "the address has no token now";
  fx.now += 60;
  EXPECT_EQ(login("d1")["code"], 0);
}

TEST_F(GameServerTest, SurvivesABurstOfMalformedRequests) {
  std::mt19937 rng(1234);
  auto g = fx.NewGuest();
  std::string good = ServerFixture::Identity(g).dump();
  std::string sealed = *Nivra::BodyCipher::EncryptToBase64(good, ServerFixture::kKey, ServerFixture::kKey);
  const char* endpoints[] = {
      "get_base_game_data", "update_base_game_data", "cash_out",         "get_word_df",  "mark_order",
      "get_orders_data",    "guest_login",           "get_current_time", "create_order", "x/y"};
  httplib::Client client("127.0.0.1", fx.server->port());
  ServerFixture::AwaitReplies(client);
  int answered = 0;
  for (int i = 0; i < 300; ++i) {
    std::string body;
    switch (i % 5) {
      case 0:  // random bytes
        for (int n = rng() % 200; n > 0; --n) body += static_cast<char>(rng() % 256);
        break;
      case 1: {  // a real envelope with bytes flipped
        body = json{{"secret", sealed}}.dump();
        for (int n = 0; n < 3; ++n) body[rng() % body.size()] = static_cast<char>(rng() % 256);
        break;
      }
      case 2: {  // valid Base64 that is not our cipher text
        std::string junk;
        for (int n = 16 * (1 + rng() % 4); n > 0; --n) junk += static_cast<char>(rng() % 256);
        body = json{{"secret", Nivra::BodyCipher::Base64Encode(junk)}}.dump();
        break;
      }
      case 3: {  // sealed JSON of the wrong shape
        json odd = json::parse(good);
        odd["userId"] = (i % 2) ? json("7") : json(-1);
        odd["base_geme_data"] = json::array({1, 2});
        odd["amount"] = 1e300;
        body =
            json{{"secret", *Nivra::BodyCipher::EncryptToBase64(odd.dump(), ServerFixture::kKey, ServerFixture::kKey)}}
                .dump();
        break;
      }
      default: body = std::string(rng() % 50, '{');
    }
    auto res = client.Post(fx.Path(endpoints[rng() % 10]).c_str(), body, "application/json");
    if (res) ++answered;
  }
  EXPECT_EQ(answered, 300);
  EXPECT_EQ(fx.Post("get_base_game_data", ServerFixture::Identity(g))["code"], 0);
}

TEST_F(GameServerTest, LogsOneLinePerRequestWithoutBodies) {
  auto g = fx.NewGuest();
  json save = ServerFixture::Identity(g);
  save["base_geme_data"] = {{"version", 1}, {"nickName", "secret-nick"}};
  fx.Post("update_base_game_data", save);
  // The server writes its line after the reply has gone out, so give it a moment.
  EXPECT_TRUE(qmtest::PollUntil([&] { return log.CountContaining("/api/quillmoor/") >= 2; }, [] {}));
  EXPECT_EQ(log.CountContaining("/api/quillmoor/"), 2);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find(g.authorCode), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-nick"), std::string::npos) << line;
  }
}

TEST(GameServerStart, RefusesABadKey) {
  ServerFixture fx("short");
  EXPECT_FALSE(fx.ok);
}

TEST(ServerOptions, CommandLine) {
  std::string error;
  auto o = qmserver::ServerOptions::FromArgs({"--port", "9001", "--db", "x.db"}, &error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->port, 9001);
  EXPECT_EQ(o->dbPath, "x.db");
  EXPECT_EQ(o->host, "127.0.0.1");
  EXPECT_FALSE(qmserver::ServerOptions::FromArgs({"--port", "99999"}, &error));
  EXPECT_FALSE(qmserver::ServerOptions::FromArgs({"--port"}, &error));
  EXPECT_FALSE(qmserver::ServerOptions::FromArgs({"--bogus"}, &error));
}

TEST(ServerOptions, ReadsTheBodyKeyFromTheShippedSettings) {
  qmserver::ServerOptions o;
  o.settingsPath = std::string(QM_SOURCE_DIR) + "/content/deploy_settings.json";
  std::string error;
  ASSERT_TRUE(o.LoadSettings(&error)) << error;
  EXPECT_EQ(o.bodyKey, "Qm7rLw2xPa9sKd4v");
  EXPECT_EQ(o.bodyKey, Nivra::BodyCipher::SHIPPED_KEY) << "the code's default and the shipped file agree";
  qmtest::TempDir dir;
  o.settingsPath = (dir.Path() / "bad.json").string();
  ASSERT_TRUE(engine::AtomicWriteFile(o.settingsPath, "{\"httpBodyKey\":\"tooShort\"}"));
  EXPECT_FALSE(o.LoadSettings(&error));
}

TEST(JsonNesting, Depth) {
  EXPECT_EQ(qmserver::JsonNestingDepth("{}"), 1);
  EXPECT_EQ(qmserver::JsonNestingDepth("{\"a\":[{\"b\":1}]}"), 3);
  EXPECT_EQ(qmserver::JsonNestingDepth("{\"a\":\"[[[[\\\"[[\"}"), 1);
  EXPECT_EQ(qmserver::JsonNestingDepth("1"), 0);
}

}  // namespace

namespace {

// Calls in their plainest form are answered without the library's router; every byte of those
// replies is the router's own, kept-alive or last on their connection, beside the same calls that
// a header sends through the router.
TEST(GameServer, PlainCallsAreAnsweredAsTheRouterAnswersThem) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.keepAliveMaxCount = 2; });
  ASSERT_TRUE(fx.ok);
  auto guest = fx.NewGuest();
  json save = ServerFixture::Identity(guest);
  save["base_geme_data"] = {{"version", 3}, {"coin", 12}};
  json order = ServerFixture::Identity(guest);
  order.update({{"orderId", "o-1"}, {"prodId", "coins_1"}, {"prodPrice", 0.99}, {"prodCount", "1"}});
  ASSERT_EQ(fx.Post("create_order", order)["code"], 0);
  auto sealed = [](const json& body) {
    return json{{"secret", *Nivra::BodyCipher::EncryptToBase64(body.dump(), ServerFixture::kKey, ServerFixture::kKey)}}
        .dump();
  };
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"update_base_game_data", sealed(save)},
      {"get_base_game_data", sealed(ServerFixture::Identity(guest))},
      {"get_orders_data", sealed(ServerFixture::Identity(guest))},
      {"get_orders_data", sealed({{"userId", guest.userId}, {"authorCode", "wrong"}})},
      {"get_base_game_data", "{\"secret\":\"not base64\"}"},
      {"no_such_call", sealed(ServerFixture::Identity(guest))},
  };
  for (const auto& [endpoint, body] : calls) {
    auto twice = [&](const std::string& headers) {
      const std::string request = "POST " + fx.Path(endpoint) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                  "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\n\r\n" + body;
      qmtest::RawConnection c(fx.server->port());
      c.Send(request + request);
      return c.ReadUntilClosed();
    };
    const std::string plain = twice("");
    EXPECT_NE(plain.find("Keep-Alive: timeout="), std::string::npos) << plain;
    EXPECT_NE(plain.find("Connection: close"), std::string::npos) << plain;
    EXPECT_EQ(plain, twice("Connection: keep-alive\r\n")) << endpoint;
  }
}

}  // namespace
