/*
 * Turns a device language code into a string-table code by scanning a short fixed list for the
 * first match.
 */
#include "platform/platform_utils.h"

const std::vector<std::pair<std::string, std::string>>& PlatformUtils::LangMap() {
  static const std::vector<std::pair<std::string, std::string>> map = {
      {"zhs", "CHS"}, {"zh", "CH"}, {"en", "EN"}, {"de", "DE"}, {"fr", "FR"}, {"it", "IT"}, {"ja", "JP"}, {"ko", "KR"},
      {"es", "ES"},   {"ru", "RU"}, {"th", "TH"}, {"pt", "PT"}, {"in", "IN"}, {"id", "IN"}, {"nl", "DU"}, {"tr", "TR"},
  };
  return map;
}

std::string PlatformUtils::SystemLangToLanguageCode(const std::string& sysLang) {
  for (const auto& [device, table] : LangMap()) {
    // The match is exact and case-sensitive: "de" gives "DE", but "de-DE" is not listed and gives
    // "EN".
    if (device == sysLang) return table;
  }
  return DefaultLanguage;
}
