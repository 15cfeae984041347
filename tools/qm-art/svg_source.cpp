/*
 * Turns SVG text into a cairo picture, and a picture into PNG bytes. RenderSvg swaps colours in
 * the text first, has librsvg parse the result, then takes the size from the parsed document and
 * the border from the text. The border scan relies on that parse having succeeded. Drawing comes
 * last, and a picture with no visible pixel counts as a failure.
 */
#include "svg_source.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/ascii.h"

namespace qmart {

namespace {

// Matches against a lower-case copy but copies unmatched characters from the original, so the rest
// of the text keeps its case. One index walks both strings, which must therefore stay equal in
// length. With "#aaa" to "#bbb" and "#bbb" to "#aaa", the text "#AAA #bbb" becomes "#bbb #aaa",
// since replaced text is not searched again.
void ApplyRecolour(std::string& text, const Recolour& recolour) {
  if (recolour.empty()) return;
  std::vector<std::pair<std::string, std::string>> swaps;
  for (const auto& [from, to] : recolour) {
    // An empty key would match everywhere and move the index by nothing, so the loop below would
    // not end.
    if (!from.empty()) swaps.emplace_back(engine::AsciiLower(from), to);
  }
  // Each swap happens once, in one pass, so a pair of colours can trade places.
  const std::string lower = engine::AsciiLower(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Swaps are tried in the map's key order and the first match wins, which matters when one key
    // begins another.
    const auto hit = std::find_if(swaps.begin(), swaps.end(), [&](const auto& swap) {
      return lower.compare(i, swap.first.size(), swap.first) == 0;
    });
    if (hit == swaps.end()) {
      out += text[i++];
      continue;
    }
    out += hit->second;
    i += hit->first.size();
  }
  text = std::move(out);
}

// The value of attribute `name` on the root <svg> element, when it is there. librsvg has read and
// checked the document before this runs, so a plain scan of the root's start tag is enough.
std::optional<std::string> RootAttribute(const std::string& text, const std::string& name) {
  std::size_t at = 0;
  for (;;) {
    at = text.find("<svg", at);
    if (at == std::string::npos) return std::nullopt;
    // The name must end right after "<svg", so a longer element name that merely begins that way
    // is passed over.
    const char next = at + 4 < text.size() ? text[at + 4] : '\0';
    if (engine::IsAsciiBlank(next) || next == '>') break;
    at += 4;
  }
  const std::size_t end = text.find('>', at);
  const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  for (const char quote : {'"', '\''}) {
    const std::string key = " " + name + "=" + quote;
    std::size_t pos = tag.find(key);
    if (pos == std::string::npos) continue;
    pos += key.size();
    const std::size_t close = tag.find(quote, pos);
    if (close == std::string::npos) return std::nullopt;
    return tag.substr(pos, close - pos);
  }
  return std::nullopt;
}

// Cairo hands over the PNG in pieces, in order; `closure` is the string they are joined in.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<Rendered> RenderSvg(const std::string& file, std::string text, const Recolour& recolour, double scale,
                                  std::string* error) {
  ApplyRecolour(text, recolour);
  GError* gerror = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
  if (!handle) {
    *error = file + ": not a readable SVG: " + (gerror ? gerror->message : "unknown error");
    if (gerror) g_error_free(gerror);
    return std::nullopt;
  }
  // Releases the handle on every return from here on, the failing ones included.
  struct HandleGuard {
    RsvgHandle* h;
    ~HandleGuard() { g_object_unref(h); }
  } guard{handle};

  double w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
    *error = file + ": the root needs a width and a height in pixels";
    return std::nullopt;
  }
  Rendered out;
  // The size is rounded to whole pixels after scaling: a width of 33 at scale 0.5 is 16.5 and
  // becomes 17. A tiny scale can round to 0, which is refused below.
  out.width = static_cast<int>(std::lround(w * scale));
  out.height = static_cast<int>(std::lround(h * scale));
  if (out.width <= 0 || out.height <= 0) {
    *error = file + ": renders to no pixels";
    return std::nullopt;
  }
  if (auto border = RootAttribute(text, "data-border")) {
    std::istringstream in(*border);
    double l = 0, b = 0, r = 0, t = 0;
    std::string rest;
    // Reading a fifth word must fail, or the attribute holds too much. Sides are compared with the
    // unscaled size: on a picture 100 wide, left 40 and right 60 pass, while 41 and 60 do not.
    if (!(in >> l >> b >> r >> t) || (in >> rest) || l < 0 || b < 0 || r < 0 || t < 0 || l + r > w || b + t > h) {
      *error = file + ": data-border must be four sizes (left bottom right top) that fit the picture";
      return std::nullopt;
    }
    out.border = {static_cast<int>(std::lround(l * scale)), static_cast<int>(std::lround(b * scale)),
                  static_cast<int>(std::lround(r * scale)), static_cast<int>(std::lround(t * scale))};
  }

  out.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
  cairo_t* cr = cairo_create(out.surface.get());
  RsvgRectangle viewport{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
  // gerror is still null here, as GLib requires, because the handle was made without an error.
  const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
  cairo_destroy(cr);
  if (!ok) {
    *error = file + ": rendering failed: " + (gerror ? gerror->message : "unknown error");
    if (gerror) g_error_free(gerror);
    return std::nullopt;
  }
  cairo_surface_flush(out.surface.get());
  if (IsBlank(out.surface.get())) {
    *error = file + ": renders nothing (every pixel is transparent)";
    return std::nullopt;
  }
  return out;
}

// An ARGB32 pixel is one native-endian 32-bit number with alpha in its top byte, so the shift
// works on any byte order. Rows are stepped by the stride, which may be wider than the pixels
// need. The scan stops at the first pixel with any alpha.
bool IsBlank(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      if (row[x] >> 24) return false;
    }
  }
  return true;
}

std::string EncodePng(cairo_surface_t* surface) {
  std::string bytes;
  // A failed write may already have added some bytes; they are dropped so that empty means
  // failure.
  if (cairo_surface_write_to_png_stream(surface, &AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS) return {};
  return bytes;
}

}  // namespace qmart
