/*
 * Answers a word from the in-memory map when it is there and posts a request to the game server
 * when it is not. A usable reply is stored before the caller is answered, so the definition
 * pointer a callback receives points into the map, not into the reply. Failed lookups leave no
 * entry, so asking again sends another request.
 */
#include "runtime/word_dictionary_manager.h"

#include <algorithm>

#include "core/netwrok_manager.h"
#include "data/project_config.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/object.h"
#include "runtime/game_server_calls.h"

// Neither of "CAT" and "cat" orders before the other, so the map treats them as one key.
bool WordDictionaryManager::CaselessLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return engine::AsciiLower(x) < engine::AsciiLower(y); });
}

void WordDictionaryManager::GetWordDF(const std::string& word, Result onResult) {
  if (!onResult) return;
  if (const Json* cached = GetWordDFFromCache(word)) {
    onResult(word, cached);
    return;
  }
  GetWordDFFromServer(word, std::move(onResult));
}

const WordDictionaryManager::Json* WordDictionaryManager::GetWordDFFromCache(const std::string& word) const {
  auto it = cacheWordDf.find(word);
  return it == cacheWordDf.end() ? nullptr : &it->second;
}

bool WordDictionaryManager::TryCacheWordDF(const Json& item) {
  if (!item.is_object()) return false;
  auto it = item.find("word");
  if (it == item.end() || !it->is_string()) return false;
  cacheWordDf[it->get<std::string>()] = item;
  return true;
}

void WordDictionaryManager::GetWordDFFromServer(const std::string& word, Result onResult) {
  Json body = Json::object();
  body["word"] = word;
  engine::Ref<WordDictionaryManager> self(this);
  // The callback keeps its own copy of the word, because the caller's string may be gone when the
  // reply arrives.
  GameServerCalls::Post(GameServerCalls::Url(ProjectConfig::GET_WORD_DF_PATH), body,
                        [self, word, onResult](bool ok, const std::string& text, const auto&) {
                          WordDictionaryManager* manager = self.Get();
                          if (!manager) return;
                          auto data = NetwrokManager::ReplyData(ok, text);
                          if (data && manager->TryCacheWordDF(*data)) {
                            const std::string replyWord = (*data)["word"].get<std::string>();
                            // Looked up by the reply's own word, which was stored just above, so
                            // the pointer is not null here even if the server answered with a
                            // different word.
                            if (onResult) onResult(replyWord, manager->GetWordDFFromCache(replyWord));
                            return;
                          }
                          engine::Log::Info("WordDictionary", "no definition for \"" + word + "\"");
                          if (onResult) onResult(word, nullptr);
                        });
}
