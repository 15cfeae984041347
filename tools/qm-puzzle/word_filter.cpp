/*
 * Decides which words stay out of the word list. Load sends each file through its Add method into
 * one of three upper-case sets: bases, stems and kept words. IsExcluded lets a kept word through
 * first, then looks the word up among the inflected bases, then searches it for stems. The
 * inflected set is built by the first query that needs it and dropped when bases or kept words are
 * added, so the order in which the files are read does not change the answers.
 */
#include "word_filter.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/ascii.h"
#include "engine/storage.h"

namespace {

// Y counts as a consonant here, so a base such as GYM has no vowel and never reaches the doubling
// step of Inflections.
bool IsVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Calls visit(lineNumber, line) for every line that is not blank or a comment; stops at the first false.
template <typename Visit>
bool ForEachLine(const std::string& text, Visit visit) {
  std::istringstream lines(text);
  std::string line;
  // Skipped lines are counted too, so the number in an error is the real line of the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline leaves the '\r' of a CRLF file in place; a rating would then be two characters long
    // and be refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (!visit(number, line)) return false;
  }
  return true;
}

// Calls add(word) for each blank-separated word of the lines; a token that is not a plain word is
// a mistake in our own file.
template <typename Add>
bool ForEachWord(const std::string& text, const std::string& fileName, const char* what, std::string* error, Add add) {
  return ForEachLine(text, [&](int number, const std::string& line) {
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      // The comma expression sets the error and yields false, which also ends ForEachLine. Words
      // added before the bad token stay in their set.
      if (!add(w)) return *error = fileName + ":" + std::to_string(number) + ": \"" + w + "\" is not " + what, false;
    }
    return true;
  });
}

}  // namespace

// The word is built aside and inserted only once every character has passed, so a refused entry
// leaves the set as it was. A repeated word still returns true.
bool WordFilter::Normalize(const std::string& entry, std::set<std::string>& into) {
  std::string word;
  for (char c : entry) {
    c = engine::AsciiUpper(c);
    if (c < 'A' || c > 'Z') return false;
    word += c;
  }
  if (word.empty()) return false;
  into.insert(std::move(word));
  return true;
}

bool WordFilter::AddBase(const std::string& entry) {
  if (!Normalize(entry, bases_)) return false;
  formsReady_ = false;
  return true;
}

bool WordFilter::AddRated(const std::string& text, const std::string& fileName, std::string* error) {
  return ForEachLine(text, [&](int number, const std::string& line) {
    // The rating is what follows the last tab and must be a single digit: no tab gives "", which
    // fails, and so does "10". The result of AddBase is not checked, so a rated phrase is passed
    // over without an error.
    const auto tab = line.rfind('\t');
    const std::string rating = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (rating.size() != 1 || rating[0] < '0' || rating[0] > '9')
      return *error = fileName + ":" + std::to_string(number) + ": expected \"word<TAB>rating\"", false;
    // Rated 0: the list's authors found it mostly innocent.
    if (rating[0] >= '1') AddBase(line.substr(0, tab));
    return true;
  });
}

// The two unnamed parameters are there to match the signature that Load's table calls through.
bool WordFilter::AddEntries(const std::string& text, const std::string&, std::string*) {
  return ForEachLine(text, [&](int, const std::string& line) {
    // Neither search can fail, because ForEachLine has already skipped lines of blanks alone.
    const auto b = line.find_first_not_of(" \t");
    const auto e = line.find_last_not_of(" \t");
    AddBase(line.substr(b, e - b + 1));
    return true;
  });
}

bool WordFilter::AddWords(const std::string& text, const std::string& fileName, std::string* error) {
  return ForEachWord(text, fileName, "a plain word", error, [this](const std::string& w) { return AddBase(w); });
}

// The cached forms stay valid here, since IsExcluded reads the stems directly.
bool WordFilter::AddStems(const std::string& text, const std::string& fileName, std::string* error) {
  // Shorter runs hide inside too many innocent words.
  return ForEachWord(text, fileName, "a run of 4 letters or more", error,
                     [this](const std::string& w) { return w.size() >= 4 && Normalize(w, stems_); });
}

bool WordFilter::AddKept(const std::string& text, const std::string& fileName, std::string* error) {
  // Kept words decide which bases get inflected. The cache is dropped before reading because a
  // file that fails halfway has already added some words.
  formsReady_ = false;
  return ForEachWord(text, fileName, "a plain word", error,
                     [this](const std::string& w) { return Normalize(w, kept_); });
}

bool WordFilter::Load(const std::string& dir, std::string* error) {
  struct Source {
    const char* name;
    bool (WordFilter::*add)(const std::string&, const std::string&, std::string*);
  };
  static const Source kSources[] = {{"cuss.txt", &WordFilter::AddRated},
                                    {"naughty-words.txt", &WordFilter::AddEntries},
                                    {"badwords-list.txt", &WordFilter::AddEntries},
                                    {"leo-profanity.txt", &WordFilter::AddEntries},
                                    {"additions.txt", &WordFilter::AddWords},
                                    {"stems.txt", &WordFilter::AddStems},
                                    {"keep.txt", &WordFilter::AddKept}};
  // The first failure ends the loading, and what the earlier files added remains in the filter.
  for (const auto& source : kSources) {
    const std::string path = (std::filesystem::path(dir) / source.name).string();
    auto text = engine::ReadFile(path, engine::ANY_FILE_SIZE);
    if (!text) return *error = path + ": cannot read the file", false;
    if (!(this->*source.add)(*text, path, error)) return false;
  }
  return true;
}

bool WordFilter::IsExcluded(const std::string& word) const {
  // Only the exact word is kept: keeping one word does not keep its plural.
  if (kept_.count(word)) return false;
  if (!formsReady_) {
    forms_.clear();
    // merge moves the new forms over and leaves behind those that another base already gave.
    for (const auto& base : bases_)
      if (!kept_.count(base)) forms_.merge(Inflections(base));
    formsReady_ = true;
  }
  if (forms_.count(word)) return true;
  return std::any_of(stems_.begin(), stems_.end(),
                     [&word](const std::string& s) { return word.find(s) != std::string::npos; });
}

std::set<std::string> WordFilter::Inflections(const std::string& base) {
  std::set<std::string> forms{base};
  // back() needs at least one character.
  if (base.empty()) return forms;
  const char last = base.back();
  const bool sibilant = last == 'S' || last == 'X' || last == 'Z' || base.ends_with("CH") || base.ends_with("SH");
  forms.insert(base + (sibilant ? "ES" : "S"));
  // A final c would take a k before these endings; the plain forms are other words (spiced).
  if (last == 'C') return forms;
  // Added to every base whatever its spelling: HELP gives HELPED and HELPING, but also HELPIEST,
  // which matches no real word.
  const char* const vowelLed[] = {"ED", "ING", "INGS", "ER", "ERS", "Y", "IER", "IEST", "IES"};
  for (const char* e : vowelLed) forms.insert(base + e);
  if (last == 'E') {
    forms.insert(base + "D");
    // BAKE loses its E and gives BAKING; BAKED comes up a second time here and the set absorbs it.
    for (const char* e : vowelLed) forms.insert(base.substr(0, base.size() - 1) + e);
  }
  // CARRY gives CARRIES and CARRIED here, while CARRYING came from the plain endings above.
  if (last == 'Y') {
    for (const char* e : {"IES", "IED", "IER", "IERS", "IEST", "ILY", "INESS"})
      forms.insert(base.substr(0, base.size() - 1) + e);
  }
  // One syllable ending in a short vowel and a consonant doubles it (slutty, shitting); not before
  // -er, whose doubled forms are mostly other words (titter, scatter, shatter).
  const auto vowels = std::count_if(base.begin(), base.end(), IsVowel);
  // HOP passes and gives HOPPED; LOOK fails with two vowels, HELP because L stands before its last
  // letter. The size test comes first to protect the index base.size() - 2.
  const bool doubles = base.size() >= 2 && vowels == 1 && !IsVowel(last) && last != 'W' && last != 'X' && last != 'Y' &&
                       IsVowel(base[base.size() - 2]);
  if (doubles) {
    for (const char* e : {"ED", "ING", "INGS", "Y", "IER", "IEST", "IES"}) forms.insert(base + last + e);
  }
  return forms;
}
