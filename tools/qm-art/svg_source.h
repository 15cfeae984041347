#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

// One SVG source rendered into a cairo picture. Our sources carry their own size (width and height
// on the root, in reference-canvas pixels) and, for sprites that stretch, a nine-slice border
// ("data-border": left bottom right top pixels) on the root as well.
namespace qmart {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct Border {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

struct Rendered {
  Surface surface;
  int width = 0;
  int height = 0;
  Border border;
};

// Colours to swap in the source text before it is parsed ("#F6A93B" -> "#5DBB63"), matched without
// regard to case, for the recoloured variants of one drawing.
using Recolour = std::map<std::string, std::string>;

// Renders `text` (the contents of the file named `file`, for messages) at `scale` times its own size.
// On failure answers nullopt and sets `error` to a message that begins with the file's name.
std::optional<Rendered> RenderSvg(const std::string& file, std::string text, const Recolour& recolour, double scale,
                                  std::string* error);

// Whether every pixel of the picture is fully transparent.
bool IsBlank(cairo_surface_t* surface);

// PNG bytes of a picture (cairo's encoder), empty on failure.
std::string EncodePng(cairo_surface_t* surface);

}  // namespace qmart
