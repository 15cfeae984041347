/*
 * Turns a fontconfig pattern into a loaded font. Get first looks in a map keyed by the exact
 * pattern text, which an engine service holds; on a miss it asks FindFile for a path, loads that
 * file and chains the default font's fallbacks behind it. FindFile runs under a mutex and sets
 * fontconfig up on its first call.
 */
#include "engine/ui/font_library.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <strings.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui/font.h"

namespace engine {

namespace {

constexpr const char* kTag = "UI";

struct FamiliesState final : EngineService {
  std::map<std::string, std::shared_ptr<Font>> loaded;
};

std::map<std::string, std::shared_ptr<Font>>& Loaded() {
  return Engine::Get().service<FamiliesState>(ServiceId::FontFamilies).loaded;
}

// A font can list several family names, so each index is tried until fontconfig reports no more;
// case is ignored, so "lato" finds "Lato".
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(value), family) == 0) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<EngineService> MakeFontFamiliesService() { return std::make_unique<FamiliesState>(); }

std::optional<std::string> FontLibrary::FindFile(const std::string& pattern) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The library's configuration is released at exit, so leak checks see nothing of it; none of its
  // objects outlive this function.
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (!ready) return std::nullopt;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!wanted) return std::nullopt;
  FcChar8* family = nullptr;
  std::string askedFamily;
  // Copied before the substitutions below, which add other families to the pattern and would hide
  // what was asked for.
  if (FcPatternGetString(wanted, FC_FAMILY, 0, &family) == FcResultMatch) askedFamily = reinterpret_cast<char*>(family);
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  std::optional<std::string> file;
  FcChar8* path = nullptr;
  // Fontconfig answers with the nearest font even when the family is missing: "Lato" may yield
  // DejaVu Sans, which HasFamily rejects. A pattern without a family, such as ":bold", takes any
  // match.
  if (match && (askedFamily.empty() || HasFamily(match, askedFamily.c_str())) &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    // The path belongs to the match, so it is copied before the pattern is destroyed.
    file = reinterpret_cast<char*>(path);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(wanted);
  return file;
}

std::shared_ptr<Font> FontLibrary::Get(const std::string& pattern) {
  auto& loaded = Loaded();
  if (auto it = loaded.find(pattern); it != loaded.end()) return it->second;
  std::shared_ptr<Font> font;
  if (auto file = FindFile(pattern)) font = Font::Load(*file);
  if (!font) {
    Log::Error(kTag, "Font " + pattern + " is not installed; using the default font");
    // Stored under the pattern too, so the search and the error line are not repeated.
    return loaded[pattern] = Font::Default();
  }
  for (const auto& fallback : Font::Default()->fallbacks()) font->AddFallback(fallback);
  font->AddFallback(Font::Default());
  return loaded[pattern] = font;
}

}  // namespace engine
