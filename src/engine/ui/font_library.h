#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Font;

// Installed fonts found by family through fontconfig ("Comfortaa:bold", "Lato", "DejaVu Sans"), so
// no code names a font file. A family that is not installed is not replaced by whatever fontconfig
// would substitute: the caller learns that it is missing.
class FontLibrary {
 public:
  // The file of the best match for `pattern` (family, then ":bold" or other fontconfig properties),
  // or nullopt when no installed font has that family.
  static std::optional<std::string> FindFile(const std::string& pattern);
  // The font for `pattern` with the default font's fallbacks behind it (other scripts), loaded once;
  // the default font, with one log line, when the family is not installed.
  static std::shared_ptr<Font> Get(const std::string& pattern);
};

}  // namespace engine
