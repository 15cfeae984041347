/*
 * Draws a list of pictures into one image, filling a grid of eight columns row by row. Each
 * entry's steps are placed from its cell's top left corner (cx, cy) and paint over one another:
 * checks first, then the shrunken picture, the border lines and two caption lines. The offset and
 * scale found for the picture also place its border lines.
 */
#include "contact_sheet.h"

#include <algorithm>

namespace qmart {

namespace {
constexpr int kColumns = 8;
constexpr int kCell = 200;
constexpr int kPicture = 160;
constexpr int kCaption = 30;
}  // namespace

Surface DrawContactSheet(const std::vector<SheetEntry>& entries) {
  // Rounds up to whole rows: 9 entries give (9 + 7) / 8 = 2. An empty list gives 0, raised to 1 so
  // the sheet still has a height.
  const int rows = std::max(1, static_cast<int>((entries.size() + kColumns - 1) / kColumns));
  const int width = kColumns * kCell;
  const int height = rows * (kCell + kCaption);
  Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(sheet.get());
  cairo_set_source_rgb(cr, 0.16, 0.17, 0.22);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SheetEntry& e = entries[i];
    const double cx = static_cast<double>(i % kColumns) * kCell;
    const double cy = static_cast<double>(i / kColumns) * (kCell + kCaption);
    // Checks show where a sprite is transparent.
    for (int y = 0; y < kPicture; y += 16) {
      for (int x = 0; x < kPicture; x += 16) {
        const double v = ((x + y) / 16) % 2 ? 0.80 : 0.92;
        cairo_set_source_rgb(cr, v, v, v);
        cairo_rectangle(cr, cx + 20 + x, cy + 20 + y, 16, 16);
        cairo_fill(cr);
      }
    }
    const int pw = cairo_image_surface_get_width(e.picture);
    const int ph = cairo_image_surface_get_height(e.picture);
    // Capped at 1, so small pictures keep their size. A 320 x 80 picture gets 0.5, becomes 160 x
    // 40, and is moved down by (160 - 40) / 2 = 60 to sit centred.
    const double scale =
        std::min(1.0, std::min(static_cast<double>(kPicture) / pw, static_cast<double>(kPicture) / ph));
    const double ox = cx + 20 + (kPicture - pw * scale) / 2;
    const double oy = cy + 20 + (kPicture - ph * scale) / 2;
    cairo_save(cr);
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, e.picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (!e.border.IsZero()) {
      cairo_set_source_rgba(cr, 0.1, 0.6, 1.0, 0.9);
      cairo_set_line_width(cr, 1);
      // Right and bottom count inwards from the far edges, in the picture's own pixels, hence the
      // scale.
      const double l = ox + e.border.left * scale, r = ox + (pw - e.border.right) * scale;
      const double t = oy + e.border.top * scale, b = oy + (ph - e.border.bottom) * scale;
      for (double x : {l, r}) {
        cairo_move_to(cr, x + 0.5, oy);
        cairo_line_to(cr, x + 0.5, oy + ph * scale);
      }
      for (double y : {t, b}) {
        cairo_move_to(cr, ox, y + 0.5);
        cairo_line_to(cr, ox + pw * scale, y + 0.5);
      }
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.97);
    const std::string size = std::to_string(pw) + " x " + std::to_string(ph);
    double line = cy + kCell - 8;
    for (const std::string& caption : {e.label, size}) {
      cairo_text_extents_t ext;
      cairo_text_extents(cr, caption.c_str(), &ext);
      // A caption wider than 192 would start less than 4 from the cell's left edge, so it is held
      // there.
      cairo_move_to(cr, cx + std::max(4.0, (kCell - ext.x_advance) / 2), line);
      cairo_show_text(cr, caption.c_str());
      line += 16;
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet.get());
  return sheet;
}

}  // namespace qmart
