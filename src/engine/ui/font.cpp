/*
 * Opens font faces through SDL_ttf and answers glyph and kerning metrics in ems: pixel values at
 * kReferenceSize divided by that size. Load shares one font per path and face index, Default
 * builds the shared default font with its fallbacks on first use, and Bold opens a second, styled
 * face. Glyph asks the font's own face first, then the fallbacks in order, and keeps the answer.
 * Paths, cache and default font live in one engine service.
 */
#include "engine/ui/font.h"

#include <SDL2/SDL_ttf.h>

#include <cstdint>

#include <map>
#include <optional>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/mapped_file.h"
#include "engine/ui/font_library.h"

namespace engine {

namespace {

constexpr const char* kTag = "UI";

// The cache holds weak references, so a font closes once its last user lets go; the default font
// is held here and stays open until a path setter resets it.
struct FontsState final : EngineService {
  std::optional<std::string> defaultPath;                 // looked up on first use
  std::optional<std::vector<std::string>> fallbackPaths;  // likewise
  std::map<std::string, std::weak_ptr<Font>> cache;
  std::shared_ptr<Font> defaultFont;
};

FontsState& State() { return Engine::Get().service<FontsState>(ServiceId::Fonts); }

std::string& DefaultPath() {
  auto& path = State().defaultPath;
  // The optional tells a search not yet made from one that found nothing, so a failed search is
  // not repeated.
  if (!path) path = FontLibrary::FindFile("DejaVu Sans").value_or("");
  return *path;
}

std::vector<std::string>& FallbackPaths() {
  auto& paths = State().fallbackPaths;
  if (!paths) {
    paths.emplace();
    if (auto cjk = FontLibrary::FindFile("WenQuanYi Micro Hei")) paths->push_back(*cjk);
  }
  return *paths;
}

std::map<std::string, std::weak_ptr<Font>>& Cache() { return State().cache; }

std::shared_ptr<Font>& DefaultFont() { return State().defaultFont; }

bool EnsureTtf() {
  // The first attempt decides for the whole process: a failed start is logged once and not tried
  // again.
  static bool ok = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    Log::Error(kTag, std::string("Text engine start failed: ") + TTF_GetError());
    return false;
  }();
  return ok;
}

// The font file mapped read-only, as a stream that unmaps it when the text engine closes it with
// the face: the engine then reads the tables it needs from memory instead of a seek and a read for
// each (some seventy per font, every start). nullptr when the file cannot be mapped.
SDL_RWops* MapFontFile(const std::string& path) {
  auto file = MappedFile::Open(path);
  // SDL takes the size as an int, so a larger file is left to the open by path.
  if (!file || file->bytes().size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  SDL_RWops* stream = SDL_RWFromConstMem(file->bytes().data(), static_cast<int>(file->bytes().size()));
  if (!stream) return nullptr;
  (void)file->Release();
  // From here the stream owns the mapping. The file gave it up just above, once the stream
  // existed, so the earlier failure return still leaves it with `file`. Base and stop span the
  // whole mapping wherever reading has got to.
  stream->close = [](SDL_RWops* self) {
    const auto* base = self->hidden.mem.base;
    MappedFile::Unmap({reinterpret_cast<const char*>(base), static_cast<std::size_t>(self->hidden.mem.stop - base)});
    SDL_FreeRW(self);
    return 0;
  };
  return stream;
}

// Cuts the folders and the last extension: "/fonts/Sans.Bold.ttf" becomes "Sans.Bold".
std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

std::unique_ptr<EngineService> MakeFontsService() { return std::make_unique<FontsState>(); }

Font::~Font() {
  // A font may outlive the text engine's shutdown, after which its face must not be closed.
  if (face_ && TTF_WasInit()) TTF_CloseFont(static_cast<TTF_Font*>(face_));
}

std::shared_ptr<Font> Font::Open(const std::string& path, long faceIndex) {
  if (!EnsureTtf()) return nullptr;
  // The stream is closed by the text engine, with the face or when the face does not open.
  SDL_RWops* mapped = MapFontFile(path);
  TTF_Font* face = mapped ? TTF_OpenFontIndexRW(mapped, 1, kReferenceSize, faceIndex)
                          : TTF_OpenFontIndex(path.c_str(), kReferenceSize, faceIndex);
  if (!face) {
    Log::Error(kTag, "Font " + path + " could not be opened: " + TTF_GetError());
    return nullptr;
  }
  // Hinting would snap outlines to the pixel grid of the reference size, and these metrics get
  // scaled to other sizes.
  TTF_SetFontHinting(face, TTF_HINTING_NONE);
  TTF_SetFontKerning(face, 1);
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->faceIndex_ = faceIndex;
  font->name_ = BaseName(path);
  font->face_ = face;
  const float ref = static_cast<float>(kReferenceSize);
  font->ascent_ = TTF_FontAscent(face) / ref;
  // Negative for a face that reaches below the baseline, as SDL_ttf reports it.
  font->descent_ = TTF_FontDescent(face) / ref;
  font->lineHeight_ = TTF_FontLineSkip(face) / ref;
  return font;
}

std::shared_ptr<Font> Font::StandIn() {
  std::shared_ptr<Font> font(new Font());
  font->name_ = "stand-in";
  return font;
}

// The key joins path and index, as in "a.ttf#0", since one file can hold several faces. An expired
// entry is overwritten by the new font; a failed open is not cached, so the next call tries again.
std::shared_ptr<Font> Font::Load(const std::string& path, long faceIndex) {
  std::string key = path + "#" + std::to_string(faceIndex);
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) {
    if (auto alive = it->second.lock()) return alive;
  }
  auto font = Open(path, faceIndex);
  if (font) cache[key] = font;
  return font;
}

std::shared_ptr<Font> Font::Default() {
  auto& font = DefaultFont();
  if (font) return font;
  font = Load(DefaultPath());
  if (!font) {
    Log::Error(kTag, "Default font missing; texts use stand-in metrics");
    font = StandIn();
  }
  for (const auto& p : FallbackPaths()) {
    // Keeps the default font out of its own fallback chain.
    if (p == font->path()) continue;
    if (auto fb = Load(p)) font->AddFallback(fb);
  }
  return font;
}

void Font::SetDefaultFontPath(const std::string& path) {
  DefaultPath() = path;
  // Fonts already handed out stay as they are; the next Default() call builds the new one.
  DefaultFont().reset();
}

void Font::SetFallbackFontPaths(const std::vector<std::string>& paths) {
  FallbackPaths() = paths;
  DefaultFont().reset();
}

const std::string& Font::DefaultFontPath() { return DefaultPath(); }

void Font::AddFallback(std::shared_ptr<Font> fallback) {
  if (fallback && fallback.get() != this) fallbacks_.push_back(std::move(fallback));
  boldVariant_.reset();  // made again with the new chain
}

// Returns this font itself when it is already bold, has no face or cannot be opened a second time.
// The style belongs to the face, so setting it on the shared one would embolden regular text too.
// The variant is owned by this font and dropped by AddFallback, so don't hold the reference beyond
// that.
Font& Font::Bold() {
  if (bold_ || !face_) return *this;
  if (!boldVariant_) {
    auto b = Open(path_, faceIndex_);
    if (!b) return *this;
    TTF_SetFontStyle(static_cast<TTF_Font*>(b->face_), TTF_STYLE_BOLD);
    b->bold_ = true;
    b->name_ = name_ + " bold";
    for (const auto& fb : fallbacks_) {
      Font& fbBold = fb->Bold();
      // Bold() returns a plain reference, while the chain needs shared ownership: a fallback that
      // returned itself is added as it is, otherwise its variant is.
      b->fallbacks_.push_back(&fbBold == fb.get() ? fb : fb->boldVariant_);
    }
    boldVariant_ = std::move(b);
  }
  return *boldVariant_;
}

GlyphMetrics Font::OwnGlyph(char32_t code) {
  GlyphMetrics g;
  if (!face_) {
    // Stand-in metrics: every character is a box of 0.55 em, spaces have no ink.
    g.advance = 0.55f;
    g.provided = true;
    if (code != U' ' && code != U'\t') {
      g.minX = 0.05f;
      g.maxX = 0.5f;
      g.maxY = 0.7f;
    }
    return g;
  }
  auto* face = static_cast<TTF_Font*>(face_);
  // Returned with `provided` unset, which sends Glyph on to the fallbacks.
  if (!TTF_GlyphIsProvided32(face, code)) return g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(face, code, &minx, &maxx, &miny, &maxy, &adv) != 0) return g;
  const float ref = static_cast<float>(kReferenceSize);
  g.minX = minx / ref;
  g.maxX = maxx / ref;
  g.minY = miny / ref;
  g.maxY = maxy / ref;
  g.advance = adv / ref;
  g.provided = true;
  return g;
}

GlyphMetrics Font::Glyph(char32_t code) {
  // The range test comes first because the code indexes a table of the ASCII characters.
  if (code < 128 && asciiReady_[code]) return ascii_[code];
  if (code >= 128) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return it->second;
  }
  GlyphMetrics g = OwnGlyph(code);
  if (!g.provided) {
    for (std::size_t i = 0; i < fallbacks_.size(); ++i) {
      GlyphMetrics fb = fallbacks_[i]->Glyph(code);
      if (fb.provided) {
        g = fb;
        // 0 stands for the own face, so fallbacks count from 1: a glyph from the second gets 2.
        // This replaces the number the fallback set for its own chain.
        g.face = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  // Misses are stored as well, so an unknown character searches the chain once.
  if (code < 128) {
    ascii_[code] = g;
    asciiReady_[code] = true;
  } else {
    glyphs_[code] = g;
  }
  return g;
}

bool Font::HasCharacter(char32_t code) { return Glyph(code).provided; }

float Font::Kerning(char32_t left, char32_t right) {
  if (!face_) return 0.0f;
  // Left in the high 32 bits, right in the low, so "AV" and "VA" have separate entries.
  std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
  auto it = kerning_.find(key);
  if (it != kerning_.end()) return it->second;
  float k = 0.0f;
  GlyphMetrics a = Glyph(left), b = Glyph(right);
  // Kerning comes from one face's data, so a pair with a fallback glyph gets 0.
  if (a.provided && b.provided && a.face == 0 && b.face == 0) {
    k = TTF_GetFontKerningSizeGlyphs32(static_cast<TTF_Font*>(face_), left, right) / static_cast<float>(kReferenceSize);
  }
  kerning_[key] = k;
  return k;
}

}  // namespace engine
