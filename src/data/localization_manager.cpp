/*
 * Prepares the string table over several frames, then translates keys and formats numbers for the
 * chosen language. DoInit unescapes the cells, records which language columns are enabled and
 * builds a number culture for those it can. SetCurrentLang reads these maps to pick a column and a
 * culture; Translate uses the column, FormatInt and FormatDecimal the culture. While the maps are
 * still empty, SetCurrentLang settles on EN whatever it is given.
 */
#include "data/localization_manager.h"

#include <utility>

#include "data/tables/table_manager.h"
#include "data/tables/table_string.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/platform_utils.h"

namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty string matches at every position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The language columns: every column constant above ID_NAME, without its "ID_".
std::vector<std::pair<std::string, int>> LanguageColumns() {
  std::vector<std::pair<std::string, int>> columns;
  for (int i = TableStringDef::ID_NAME + 1; i < TableStringDef::MAX_RECORD; ++i) {
    // The index serves both as the position in COLUMN_NAMES and as the cell column, so the names
    // must stay in the order of the column constants.
    columns.emplace_back(std::string(TableStringDef::COLUMN_NAMES[i]).substr(3), i);
  }
  return columns;
}

// What preparation does to a cell, once: a second pass would change `a\\\"b` again.
void UnescapeCell(std::string& cell) {
  // Matches two backslashes followed by n. A single backslash followed by n is left alone here and
  // becomes a line break in Translate.
  ReplaceAll(cell, "\\\\n", "\n");
  ReplaceAll(cell, "\\\"", "\"");
}

}  // namespace

LocalizationManager::LocalizationManager() {
  // The call sits in the initialiser of a function-local static, so the handler is added once
  // however many managers are constructed. It clears _isInited, which is static and would
  // otherwise stay true when a new manager starts unprepared.
  static const bool registered = (engine::Engine::Get().AddResetHandler([] { _isInited = false; }), true);
  (void)registered;
}

std::optional<NumberCulture> LocalizationManager::CultureForName(const std::string& name, std::string* error) {
  // Separators of the cultures the device languages name.
  static const std::map<std::string, std::pair<std::string, std::string>> kCultures = {
      {"en", {".", ","}}, {"zh", {".", ","}}, {"ja", {".", ","}},      {"ko", {".", ","}},      {"th", {".", ","}},
      {"de", {",", "."}}, {"it", {",", "."}}, {"es", {",", "."}},      {"pt", {",", "."}},      {"nl", {",", "."}},
      {"tr", {",", "."}}, {"id", {",", "."}}, {"fr", {",", "\u202f"}}, {"ru", {",", "\u00a0"}},
  };
  // The match is exact, so "en-US" is not found under "en", and an empty name is refused as well.
  auto it = kCultures.find(name);
  if (it == kCultures.end()) {
    if (error) *error = "Culture is not supported. " + name + " is an invalid culture identifier.";
    return std::nullopt;
  }
  return NumberCulture{name, it->second.first, it->second.second};
}

// Resolved at each call, so a table given to SetStringTable takes effect from the next lookup.
TableString& LocalizationManager::Table() const { return _table ? *_table : TableManager::Instance().GetString(); }

void LocalizationManager::Init(std::function<void()> onFinish) { StartCoroutine(DoInit(std::move(onFinish))); }

// onFinish is taken by value because the task can resume on later frames, when the caller's own
// object may be gone.
engine::Task LocalizationManager::DoInit(std::function<void()> onFinish) {
  double sliceStart = engine::Time::realtimeSinceStartup();
  // Reads sliceStart by reference, so setting it anew after each NextFrame starts a fresh budget.
  auto overBudget = [&sliceStart] { return engine::Time::realtimeSinceStartup() - sliceStart > SLICE_SECONDS; };

  reverseLangMap.clear();
  // Inverts device code to table code. When two device codes share a table code, the one visited
  // last is kept.
  for (const auto& [device, table] : PlatformUtils::LangMap()) reverseLangMap[table] = device;

  // The rows are shared with the table; a reload while this runs is not expected during start-up.
  const std::vector<TableString::EntryPtr> rows = Table().entries();
  for (const auto& row : rows) {
    if (!row->prepared) {
      for (std::size_t col = TableStringDef::ID_EN; col < row->strCol.size(); ++col) {
        std::string& cell = row->strCol[col];
        if (!cell.empty()) UnescapeCell(cell);
      }
      // Set before the task can suspend, so code running between frames finds a row either raw or
      // fully unescaped, and Translate can trust the flag to tell which.
      row->prepared = true;
    }
    if (overBudget()) {
      co_await engine::NextFrame();
      sliceStart = engine::Time::realtimeSinceStartup();
    }
  }

  TableString::EntryPtr available = Table().GetEntryByID(LANGUAGE_AVAILABLE_KEY);
  for (const auto& [code, col] : LanguageColumns()) {
    _langCols[code] = col;
    // Only a cell of exactly "0" switches a language off; a missing row, a row too short for the
    // column or other text leaves it on.
    const bool off = available && static_cast<std::size_t>(col) < available->strCol.size() &&
                     available->strCol[static_cast<std::size_t>(col)] == "0";
    _langValid[code] = !off;
    engine::Log::Info(code + ": " + std::to_string(col) + ": " + (off ? "invalid" : "valid"));
  }
  if (overBudget()) {
    co_await engine::NextFrame();
    sliceStart = engine::Time::realtimeSinceStartup();
  }

  _specificCultures.clear();
  for (const auto& [code, valid] : _langValid) {
    if (!valid) continue;
    auto device = reverseLangMap.find(code);
    std::string error;
    // A language without a device code passes an empty name, which yields a warning and no
    // culture. It stays selectable, and SetCurrentLang gives it the EN culture.
    std::optional<NumberCulture> culture =
        CultureForName(device == reverseLangMap.end() ? std::string() : device->second, &error);
    if (culture) {
      _specificCultures[code] = *culture;
    } else {
      engine::Log::Warning(error);
    }
  }
  if (auto en = _specificCultures.find("EN"); en != _specificCultures.end()) _currentCultureInfo = en->second;

  // Set before the callback, so that onFinish already sees IsInited as true.
  _isInited = true;
  if (onFinish) onFinish();
}

bool LocalizationManager::IsLanguageSupported(const std::string& lang) const {
  auto col = _langCols.find(lang);
  auto valid = _langValid.find(lang);
  return col != _langCols.end() && valid != _langValid.end() && valid->second;
}

void LocalizationManager::SetCurrentLang(const std::string& value) {
  const std::string chosen = IsLanguageSupported(value) ? value : "EN";
  _currentLang = chosen;
  if (auto col = _langCols.find(chosen); col != _langCols.end()) {
    _currentLangIndex = col->second;
  } else {
    // Needed before DoInit has filled _langCols, when even EN has no entry.
    _currentLangIndex = TableStringDef::ID_EN;
  }
  // Looks up the requested value, not the chosen one. An unsupported language has no entry, since
  // DoInit adds cultures just for enabled ones, so both ways lead to EN.
  if (auto c = _specificCultures.find(value); c != _specificCultures.end()) {
    _currentCultureInfo = c->second;
  } else if (auto en = _specificCultures.find("EN"); en != _specificCultures.end()) {
    _currentCultureInfo = en->second;
  } else {
    _currentCultureInfo.reset();
  }
  // Comes last so that listeners who translate or format in their handler get the new column and
  // culture. It fires even when the language is the same as before.
  LanguangeChangeEvent.Invoke(_currentLang);
}

std::string LocalizationManager::Translate(const std::string& textCode) const {
  // Text that does not begin with the prefix passes through unchanged, so callers may hand in
  // plain text as well as keys.
  if (textCode.rfind(kTID, 0) != 0) return textCode;
  std::string key = textCode;
  // "TID_A B" is looked up as "TID_A_B". The fallbacks below return this rewritten key, not the
  // text passed in.
  ReplaceAll(key, kSpace, k_);
  TableString::EntryPtr row = Table().GetEntryByID(key);
  if (!row) {
    engine::Log::Warning(StringFormatArgs("tid not found {0}", key));
    return key;
  }
  if (_currentLangIndex < 0 || static_cast<std::size_t>(_currentLangIndex) >= row->strCol.size()) return key;
  std::string text = row->strCol[static_cast<std::size_t>(_currentLangIndex)];
  if (text.empty()) return key;
  // A table reloaded after preparation holds raw cells again: they read as prepared ones do.
  if (_isInited && !row->prepared) UnescapeCell(text);
  // Must follow UnescapeCell: run first, it would match the end of the doubled form and leave a
  // stray backslash before the line break.
  ReplaceAll(text, "\\n", "\n");
  return text;
}

std::string LocalizationManager::FormatWith(const std::string& textCode, const std::vector<FormatArg>& params,
                                            bool asError) const {
  std::string text = Translate(textCode);
  // Texts are formatted in the device's culture (the desktop's is English).
  CompositeFormatResult result = CompositeFormat(text, params, NumberCulture());
  if (result.ok) return result.text;
  std::string line = StringFormatArgs("translate tid:{0} ex:{1} text:{2}", textCode, result.error, text);
  if (asError) {
    engine::Log::Error(line);
  } else {
    engine::Log::Warning(line);
  }
  return text;
}

std::string LocalizationManager::Translate(const std::string& textCode, const FormatArg& param) const {
  return FormatWith(textCode, {param}, false);
}

std::string LocalizationManager::Translate(const std::string& textCode, const std::vector<FormatArg>& params) const {
  return FormatWith(textCode, params, true);
}

std::string LocalizationManager::TranslateFormat(const std::string& textCode,
                                                 const std::vector<FormatArg>& params) const {
  return FormatWith(textCode, params, true);
}

// Builds "{0:F0}" and formats with the chosen language's culture, unlike FormatWith, which uses
// the default one. The default also serves here when SetCurrentLang found no culture.
std::string LocalizationManager::FormatInt(long long num) const {
  return CompositeFormat(std::string("{0:") + TEXT_INTEGER_FORMAT_SPECIFIER + "}", {num},
                         _currentCultureInfo.value_or(NumberCulture()))
      .text;
}

std::string LocalizationManager::FormatInt(double num) const {
  return CompositeFormat(std::string("{0:") + TEXT_INTEGER_FORMAT_SPECIFIER + "}", {num},
                         _currentCultureInfo.value_or(NumberCulture()))
      .text;
}

// Works as FormatInt does, with "{0:F2}".
std::string LocalizationManager::FormatDecimal(double num) const {
  return CompositeFormat(std::string("{0:") + TEXT_DICIMAL_FORMAT_SPECIFIER + "}", {num},
                         _currentCultureInfo.value_or(NumberCulture()))
      .text;
}
