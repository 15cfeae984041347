#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Metrics of one glyph for a font size of 1 (multiply by the size in canvas units). y grows up from
// the baseline. `provided` is false when neither the font nor its fallbacks hold the character.
struct GlyphMetrics {
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  float advance = 0;
  bool provided = false;
  // Index of the face in the fallback chain that drew it (0 = this font), for kerning and drawing.
  int face = 0;
};

// A font face loaded through SDL2_ttf, headless or not. Metrics are read once at a large reference
// size with hinting off and scaled linearly, so a layout is the same at every font size and screen
// size, and best fit can try many sizes cheaply. Fonts are shared (std::shared_ptr) by the texts
// that use them; a font never goes away while a text holds it.
class Font {
 public:
  // The font at `path` (face `faceIndex` of a collection), cached by path; nullptr and one error line
  // when it cannot be opened.
  static std::shared_ptr<Font> Load(const std::string& path, long faceIndex = 0);
  // The game's default font with the CJK fallback behind it. When the file is missing it still returns
  // a font whose glyphs have fixed stand-in metrics, so a layout never fails.
  static std::shared_ptr<Font> Default();
  // Where the default font and its fallbacks are found (the app passes the deployment settings here;
  // tests may point elsewhere). Changing them takes effect for the next Default().
  static void SetDefaultFontPath(const std::string& path);
  static void SetFallbackFontPaths(const std::vector<std::string>& paths);
  static const std::string& DefaultFontPath();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  const std::string& name() const { return name_; }
  bool loaded() const { return face_ != nullptr; }

  // Per unit of font size.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative: below the baseline
  float lineHeight() const { return lineHeight_; }

  GlyphMetrics Glyph(char32_t code);
  // Horizontal adjustment between two glyphs of the same face, per unit of font size.
  float Kerning(char32_t left, char32_t right);
  bool HasCharacter(char32_t code);

  // The same face drawn bold (SDL2_ttf emboldens the outlines, so metrics grow with the ink), its
  // fallbacks bold too, in the same order. Made on first use and owned by this font; a font that
  // cannot be made bold (the stand-in) answers itself.
  Font& Bold();
  bool bold() const { return bold_; }

  // Fallbacks are asked, in order, for characters this face lacks.
  void AddFallback(std::shared_ptr<Font> fallback);
  const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }

  // Opaque SDL2_ttf handle at the reference size, for the window renderer (nullptr when not loaded).
  void* nativeHandle() const { return face_; }
  static constexpr int kReferenceSize = 256;

 private:
  Font() = default;
  static std::shared_ptr<Font> Open(const std::string& path, long faceIndex);
  static std::shared_ptr<Font> StandIn();
  GlyphMetrics OwnGlyph(char32_t code);

  std::string path_;
  std::string name_;
  long faceIndex_ = 0;
  bool bold_ = false;
  std::shared_ptr<Font> boldVariant_;
  void* face_ = nullptr;  // TTF_Font*
  float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.15f;
  std::vector<std::shared_ptr<Font>> fallbacks_;
  GlyphMetrics ascii_[128];
  bool asciiReady_[128] = {};
  std::unordered_map<char32_t, GlyphMetrics> glyphs_;
  std::unordered_map<std::uint64_t, float> kerning_;
};

}  // namespace engine
