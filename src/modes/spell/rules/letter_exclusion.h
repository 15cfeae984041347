#pragma once

#include <algorithm>
#include <vector>

#include "engine/random.h"

// Which tiles an exclusion takes, shared by the Spell model and the older letter list: one tile per
// letter of `kept` is protected (matched by letter, not by object), then the picks come from the rest.
// `charOf` gives a tile's letter; null tiles are never protected and never picked.
namespace LetterExclusion {

template <class Ptr, class CharOf>
std::vector<Ptr> Candidates(const std::vector<Ptr>& letters, const std::vector<Ptr>& kept, CharOf charOf) {
  std::vector<Ptr> candidates;
  for (const Ptr& letter : letters) {
    if (letter) candidates.push_back(letter);
  }
  for (const Ptr& keep : kept) {
    if (!keep) continue;
    auto it =
        std::find_if(candidates.begin(), candidates.end(), [&](const Ptr& c) { return charOf(*c) == charOf(*keep); });
    if (it != candidates.end()) candidates.erase(it);
  }
  return candidates;
}

// `count` uniformly random picks, each from the candidates left.
template <class Ptr, class CharOf>
std::vector<Ptr> SelectRandom(const std::vector<Ptr>& letters, const std::vector<Ptr>& kept, int count, CharOf charOf) {
  std::vector<Ptr> candidates = Candidates(letters, kept, charOf);
  std::vector<Ptr> picked;
  while (count > 0 && !candidates.empty()) {
    const int k = engine::Random::Range(0, static_cast<int>(candidates.size()));
    picked.push_back(candidates[static_cast<std::size_t>(k)]);
    candidates.erase(candidates.begin() + k);
    --count;
  }
  return picked;
}

// The listed tiles, in list order, that are still candidates (each at most once).
template <class Ptr, class CharOf>
std::vector<Ptr> SelectListed(const std::vector<Ptr>& letters, const std::vector<Ptr>& kept,
                              const std::vector<Ptr>& listed, CharOf charOf) {
  std::vector<Ptr> candidates = Candidates(letters, kept, charOf);
  std::vector<Ptr> picked;
  for (const Ptr& wanted : listed) {
    auto it = std::find(candidates.begin(), candidates.end(), wanted);
    if (it == candidates.end() || !*it) continue;
    picked.push_back(*it);
    candidates.erase(it);
  }
  return picked;
}

}  // namespace LetterExclusion
