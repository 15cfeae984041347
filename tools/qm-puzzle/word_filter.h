#pragma once

#include <set>
#include <string>

// The words a family word game never accepts: slurs, obscenities and explicit sexual terms, with
// their inflections. Built from the files of content/words/excluded/:
//   cuss.txt            "word<TAB>rating" lines of a maintained list; rated 1 or more is excluded
//   naughty-words.txt   a maintained list, one entry per line
//   badwords-list.txt   another, the same way
//   leo-profanity.txt   another, the same way
//   additions.txt       our own entries, separated by blanks or lines
//   stems.txt           letter runs that no acceptable word contains (every word holding one is out)
//   keep.txt            words with an everyday sense that stay although a list names them, they
//                       look like an inflection of an excluded word or they hold a stem; a kept
//                       entry of a list is not inflected either (its fragments included)
// Entries of several words or with other characters than letters cannot be in the word list and
// are passed over; '#' starts a comment line. Words are compared in upper case.
class WordFilter {
 public:
  // Reads the seven files of `dir`; false with "file:line: reason" in *error when one is missing
  // or damaged.
  bool Load(const std::string& dir, std::string* error);

  // The same from the files' texts (tests, and Load).
  bool AddRated(const std::string& text, const std::string& fileName, std::string* error);
  // One entry per line (a phrase is passed over).
  bool AddEntries(const std::string& text, const std::string& fileName, std::string* error);
  // Blank-separated words; anything else is a mistake in the file.
  bool AddWords(const std::string& text, const std::string& fileName, std::string* error);
  bool AddStems(const std::string& text, const std::string& fileName, std::string* error);
  bool AddKept(const std::string& text, const std::string& fileName, std::string* error);

  // True when `word` (upper case A to Z) must not be in the word list.
  bool IsExcluded(const std::string& word) const;

  // Every form an excluded base word takes with a regular ending (-s or -es, -ed, -ing, -er, -ers,
  // -y, -ies, -ier, -iest, -ily, -iness, with a final e dropped, a final y turned into i or the
  // consonant of a short one-syllable word doubled), the base included. Most are not words; the
  // real ones are excluded with the base.
  static std::set<std::string> Inflections(const std::string& base);

 private:
  // Upper-cases a plain word into the set; false when the entry is not one.
  static bool Normalize(const std::string& entry, std::set<std::string>& into);
  // Excludes the word and its inflections; false when the entry is not a plain word.
  bool AddBase(const std::string& entry);

  std::set<std::string> bases_;
  mutable std::set<std::string> forms_;  // the bases that are not kept, with their inflections
  mutable bool formsReady_ = false;
  std::set<std::string> stems_;
  std::set<std::string> kept_;
};
