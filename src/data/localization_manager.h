#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "core/string_format.h"
#include "engine/task.h"
#include "engine/ui/ui_event.h"

class TableString;

// Turns text keys (texts beginning with "TID") into the current language's text from the string
// table, and tells listeners (the localized labels) when the language changes. The start-up step
// prepares the table once (Init), spread over frames; Translate works before that on the raw cells
// of "EN".
//
// Formatted forms use composite formats ("{0}", "{0:N2}"): a text that does not fit its arguments
// is logged and shown unformatted.
//
// Lifetime: LanguangeChangeEvent listeners given an owner are dropped once the owner is gone.
class LocalizationManager : public Singleton<LocalizationManager> {
 public:
  static constexpr const char* kTID = "TID";
  static constexpr const char* kSpace = " ";
  static constexpr const char* k_ = "_";
  static constexpr const char* TEXT_INTEGER_FORMAT_SPECIFIER = "F0";
  static constexpr const char* TEXT_DICIMAL_FORMAT_SPECIFIER = "F2";
  static constexpr const char* LANGUAGE_AVAILABLE_KEY = "TID_LANGUAGE_AVAILABLE";
  static constexpr double SLICE_SECONDS = 0.016666668;

  LocalizationManager();

  // Starts the preparation task on the manager; onFinish runs when it ends.
  void Init(std::function<void()> onFinish = nullptr);
  static bool IsInited() { return _isInited; }
  bool IsLanguageSupported(const std::string& lang) const;

  const std::string& CurrentLang() const { return _currentLang; }
  // An unsupported language selects "EN"; listeners hear the language chosen.
  void SetCurrentLang(const std::string& value);
  const std::optional<NumberCulture>& CurrentCulture() const { return _currentCultureInfo; }

  std::string Translate(const std::string& textCode) const;
  // One argument; a format that does not fit logs a warning and gives the unformatted text.
  std::string Translate(const std::string& textCode, const FormatArg& param) const;
  // An argument list; a format that does not fit logs an error and gives the unformatted text.
  std::string Translate(const std::string& textCode, const std::vector<FormatArg>& params) const;
  std::string TranslateFormat(const std::string& textCode, const std::vector<FormatArg>& params) const;

  std::string FormatInt(long long num) const;
  std::string FormatInt(double num) const;
  std::string FormatDecimal(double num) const;

  engine::UIEvent<const std::string&> LanguangeChangeEvent;

  // The string table in use: the config tables' one unless another is given (tests).
  void SetStringTable(TableString* table) { _table = table; }

  // The culture of a device language code ("en", "de"); none for a code that names no culture.
  static std::optional<NumberCulture> CultureForName(const std::string& name, std::string* error);

 private:
  TableString& Table() const;
  engine::Task DoInit(std::function<void()> onFinish);
  std::string FormatWith(const std::string& textCode, const std::vector<FormatArg>& params, bool asError) const;

  std::map<std::string, std::string> reverseLangMap;
  std::string _currentLang = "EN";
  int _currentLangIndex = 2;
  std::optional<NumberCulture> _currentCultureInfo = NumberCulture();
  std::map<std::string, NumberCulture> _specificCultures;
  std::map<std::string, int> _langCols;
  std::map<std::string, bool> _langValid;
  TableString* _table = nullptr;
  static inline bool _isInited = false;
};
