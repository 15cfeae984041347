#pragma once

#include <string>
#include <utility>
#include <vector>

// The device-language table shared by the bridge and the localization.
class PlatformUtils {
 public:
  static inline const std::string DefaultLanguage = "EN";
  // Device language code -> string-table language code, in table order.
  static const std::vector<std::pair<std::string, std::string>>& LangMap();
  // The table code for a device code; DefaultLanguage when it is not listed.
  static std::string SystemLangToLanguageCode(const std::string& sysLang);
};
