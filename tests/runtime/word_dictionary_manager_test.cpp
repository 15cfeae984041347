#include "runtime/word_dictionary_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "core/singleton.h"
#include "engine/ascii.h"
#include "support/game_server_stand_in.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

using Json = WordDictionaryManager::Json;

// A definition server that knows "toad" (written in lower case, whatever was asked).
class WordDictionaryTest : public qmtest::SceneTest {
 protected:
  WordDictionaryTest() {
    SingletonRegistry::ResetAllForTesting();
    NetwrokManager::Instance();
    server.server().Post(R"(/api/quillmoor/get_word_df)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      const auto body = qmtest::GameServerCallBody(req);
      // The asked word is lowered first, so "TOAD" finds the entry and is answered with "toad".
      std::string word = engine::AsciiLower(body["word"].get<std::string>());
      if (word == "toad") {
        res.set_content(R"({"code":0,"data":{"word":"toad","df":["A frog of dry land."]}})", "application/json");
      } else {
        // Any other word gets a non-zero code and null data, which the manager reports as a null
        // definition.
        res.set_content(R"({"code":3,"data":null})", "application/json");
      }
    });
    server.Start();
    route.To(server.Url(""));
  }
  // The answers of one lookup: (word, had a definition).
  std::vector<std::pair<std::string, bool>> Lookup(const std::string& word) {
    std::vector<std::pair<std::string, bool>> got;
    WordDictionaryManager::Instance()->GetWordDF(
        word, [&](const std::string& w, const Json* df) { got.emplace_back(w, df != nullptr); });
    // Polling ends with the first answer; as a list, `got` would also show a second one made in
    // the same step.
    qmtest::PollUntil([&] { return !got.empty(); }, [this] { Step(); });
    return got;
  }

  qmtest::LoopbackHttpServer server;
  qmtest::GameServerRoute route;
  std::atomic<int> requests{0};
};

TEST_F(WordDictionaryTest, ADefinitionIsFetchedOnceThenAnsweredFromTheCache) {
  EXPECT_EQ(Lookup("toad"), (std::vector<std::pair<std::string, bool>>{{"toad", true}}));
  EXPECT_EQ(requests.load(), 1);
  const Json* cached = WordDictionaryManager::Instance()->GetWordDFFromCache("toad");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ((*cached)["df"][0], "A frog of dry land.");

  // Answered within the call, with no request.
  bool answered = false;
  // The pointer converts to bool, so `answered` stays false both without a callback and with a
  // null definition.
  WordDictionaryManager::Instance()->GetWordDF("toad", [&](const std::string&, const Json* df) { answered = df; });
  EXPECT_TRUE(answered);
  EXPECT_EQ(requests.load(), 1);
}

// Puzzles ask in capitals and the server may answer in lower case: the second open of the same
// word must not ask again.
TEST_F(WordDictionaryTest, TheCacheIgnoresLetterCase) {
  EXPECT_EQ(Lookup("TOAD"), (std::vector<std::pair<std::string, bool>>{{"toad", true}}));
  for (const char* asked : {"TOAD", "toad", "Toad"}) {
    bool answered = false;
    WordDictionaryManager::Instance()->GetWordDF(asked, [&](const std::string&, const Json* df) { answered = df; });
    EXPECT_TRUE(answered) << asked;
  }
  EXPECT_EQ(requests.load(), 1);
  // The cache matches whole words: "toadstool" is not found through its cached beginning.
  EXPECT_EQ(WordDictionaryManager::Instance()->GetWordDFFromCache("toadstool"), nullptr);
}

TEST_F(WordDictionaryTest, AFailedLookupIsReportedAndNotCached) {
  EXPECT_EQ(Lookup("zzzq"), (std::vector<std::pair<std::string, bool>>{{"zzzq", false}}));
  EXPECT_EQ(WordDictionaryManager::Instance()->GetWordDFFromCache("zzzq"), nullptr);
  // No server at all: reported too.
  GameServerCalls::baseUrlForTesting = "http://127.0.0.1:1/api/quillmoor/";
  // The server knows this word, but the calls now go to another address. Nothing is cached for it
  // in this test, so the failure has to come through.
  EXPECT_EQ(Lookup("toad"), (std::vector<std::pair<std::string, bool>>{{"toad", false}}));
}

}  // namespace
