// File: test_pdfs.h
//
// Small PDFs the tests draw themselves with cairo's PDF surface (cairo writes tagged PDFs with
// cairo_tag_begin), so no fixture file is needed. Pages are US Letter (612 × 792 pt); text is
// DejaVu Sans, Chinese text Noto Sans CJK SC.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillo::pdf::testing {

inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;

// Draws each page with its function (the context is at the page's top-left, in points).
inline std::vector<std::uint8_t> drawPdf(const std::vector<std::function<void(cairo_t*)>>& pages,
                                         double width = kPageWidth, double height = kPageHeight) {
  std::vector<std::uint8_t> out;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out, width, height);
  cairo_t* cr = cairo_create(surface);
  for (const auto& page : pages) {
    cairo_save(cr);
    page(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

inline void showText(cairo_t* cr, double x, double baseline, const std::string& text,
                     double size = 12, const char* family = "DejaVu Sans") {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
}

// Text drawn as filled outlines: no text layer, only shapes.
inline void showTextAsOutlines(cairo_t* cr, double x, double baseline, const std::string& text,
                               double size = 28) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, baseline);
  cairo_text_path(cr, text.c_str());
  cairo_fill(cr);
}

// A picture of text: `lines` drawn black on white into an image of `pixelsPerPoint` times the
// placed size, then placed at (x, y) with size w × h points.
inline void pasteTextPicture(cairo_t* cr, double x, double y, double w, double h,
                             const std::vector<std::string>& lines, double fontSize,
                             double pixelsPerPoint = 300.0 / 72, const char* family = "DejaVu Sans",
                             bool frame = false) {
  const int pw = static_cast<int>(w * pixelsPerPoint), ph = static_cast<int>(h * pixelsPerPoint);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  cairo_t* pc = cairo_create(picture);
  cairo_set_source_rgb(pc, 1, 1, 1);
  cairo_paint(pc);
  cairo_scale(pc, pixelsPerPoint, pixelsPerPoint);
  if (frame) {
    cairo_set_source_rgb(pc, 0, 0, 0);
    cairo_set_line_width(pc, 1.5);
    cairo_rectangle(pc, 1, 1, w - 2, h - 2);
    cairo_stroke(pc);
  }
  double baseline = fontSize * 1.3;
  for (const auto& line : lines) {
    showText(pc, frame ? fontSize * 0.8 : fontSize * 0.3, baseline, line, fontSize, family);
    baseline += fontSize * 1.5;
  }
  cairo_destroy(pc);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1 / pixelsPerPoint, 1 / pixelsPerPoint);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
}

// A picture without text: a smooth colourful gradient of `pw` × `ph` pixels placed at (x, y)
// with size w × h points.
inline void pastePhoto(cairo_t* cr, double x, double y, double w, double h) {
  const int pw = 200, ph = 150;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  auto* data = cairo_image_surface_get_data(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  for (int row = 0; row < ph; ++row) {
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + row * stride);
    for (int col = 0; col < pw; ++col) {
      const std::uint32_t r = 40 + col, g = 200 - row, b = 60 + (col + row) / 2;
      pixel[col] = (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(picture);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / pw, h / ph);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
}

}  // namespace quillo::pdf::testing
