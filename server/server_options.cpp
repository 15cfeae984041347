/*
 * Turns a command line into ServerOptions and then completes them with the body key and vector.
 * FromArgs comes first, since it settles the settingsPath that LoadSettings reads; until
 * LoadSettings has run, both key fields are empty. Either call reports failure by its return value
 * and writes a message only when given somewhere to put it.
 */
#include "server/server_options.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/body_cipher.h"

namespace qmserver {

std::optional<ServerOptions> ServerOptions::FromArgs(const std::vector<std::string>& args, std::string* error) {
  ServerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop's own step then passes over it: for "--port 80" i goes
    // from 0 to 1 here and to 2 there. An empty argument is a value too.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    const std::string* v = nullptr;
    // An option listed here has a non-null v in its branch below; one that takes a value must be
    // in both places.
    if (a == "--port" || a == "--db" || a == "--host" || a == "--settings" || a == "--dictionary" || a == "--words" ||
        a == "--wordnet" || a == "--tables" || a == "--ota") {
      v = value();
      if (!v) {
        if (error) *error = a + " needs a value";
        return std::nullopt;
      }
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--port") {
      try {
        std::size_t used = 0;
        int p = std::stoi(*v, &used);
        // stoi stops at the first character that is no digit, so "80x" gives used 2 against a size
        // of 3. The throw shares the catch with stoi's own exceptions.
        if (used != v->size() || p < 0 || p > 65535) throw std::out_of_range("port");
        o.port = p;
      } catch (const std::exception&) {
        if (error) *error = "bad port: " + *v;
        return std::nullopt;
      }
    } else if (a == "--db") {
      o.dbPath = *v;
    } else if (a == "--host") {
      o.host = *v;
    } else if (a == "--settings") {
      o.settingsPath = *v;
    } else if (a == "--dictionary") {
      o.dictionaryPath = *v;
    } else if (a == "--words") {
      o.wordListPath = *v;
    } else if (a == "--wordnet") {
      o.wordNetPath = *v;
    } else if (a == "--tables") {
      o.tablesPath = *v;
    } else if (a == "--ota") {
      o.otaPath = *v;
    } else {
      if (error) *error = "unknown option: " + a;
      return std::nullopt;
    }
  }
  return o;
}

const char* ServerOptions::Usage() {
  return "usage: qm-server [--port P] [--db FILE] [--host H] [--settings FILE] [--dictionary FILE]\n"
         "                 [--words FILE] [--wordnet DIR] [--tables DIR] [--ota DIR]\n"
         "  --port P           the port to listen on (0 picks a free one; 8787 by default)\n"
         "  --host H           the address to listen on (127.0.0.1 by default)\n"
         "  --db FILE          the database file (qm-server.db by default)\n"
         "  --settings FILE    the deployment settings that hold the body key and vector\n"
         "  --dictionary FILE  the word definitions\n"
         "  --words FILE       the game's word list\n"
         "  --wordnet DIR      a WordNet database folder for the words the dictionary lacks\n"
         "  --tables DIR       the config tables with the cash curves\n"
         "  --ota DIR          the folder of downloadable bundles (\"\" serves none)\n"
         "  --help, -h         print this and exit\n";
}

bool ServerOptions::LoadSettings(std::string* error) {
  // Set first, so that a key the file lacks, or holds as something other than a string, keeps its
  // shipped value.
  bodyKey = std::string(Nivra::BodyCipher::SHIPPED_KEY);
  bodyIv = std::string(Nivra::BodyCipher::SHIPPED_IV);
  std::ifstream in(settingsPath, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which is no object either; an
    // empty file ends there too, unlike a missing one.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
      if (error) *error = "settings file " + settingsPath + " is not a JSON object";
      return false;
    }
    if (auto it = json.find("httpBodyKey"); it != json.end() && it->is_string()) bodyKey = it->get<std::string>();
    if (auto it = json.find("httpBodyIv"); it != json.end() && it->is_string()) bodyIv = it->get<std::string>();
  }
  if (bodyKey.size() != 16 || bodyIv.size() != 16) {
    if (error) *error = "httpBodyKey and httpBodyIv must be 16 characters";
    return false;
  }
  return true;
}

}  // namespace qmserver
