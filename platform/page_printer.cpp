/*
 * Keeps the page printer's pen, margins and font state and forwards drawing to one PageDevice
 * opened by Create. Create must come before StartDoc. Text and bitmaps reach the device only
 * between StartDoc and EndDoc, while pen moves and font settings are kept at any time.
 */
#include "platform/page_printer.h"

#include <algorithm>

namespace skelbo2::platform {
namespace {

// Limits that keep a font a font whatever a report asks for: GDI weights end
// at 1000, and sizes beyond these would only make pages of one glyph.
constexpr int kMaxWeight = 1000;
constexpr int kMaxPoints = 1000;
constexpr int kMaxCpi = 1000;

}  // namespace

bool PagePrinter::Create(std::string_view printer, const PageSetup& setup) {
  // Ends any open document and drops an earlier device, so a second Create starts clean.
  Destroy();
  device_ = devices_.Open(printer, setup);
  if (!device_) return false;
  geometry_ = device_->Geometry();
  page_height_ = geometry_.page_height;
  page_width_ = geometry_.page_width;
  left_margin_ = geometry_.offset_x;
  top_margin_ = geometry_.offset_y;
  // Six lines per inch: 600 dpi gives a line height of 100 pixels.
  line_height_ = geometry_.dpi_y / 6;
  pos_x_ = left_margin_;
  pos_y_ = top_margin_;
  face_ = std::string(kInitialFace);
  points_ = kInitialPoints;
  cpi_ = kInitialCpi;
  weight_ = 0;
  italic_ = underline_ = false;
  SelectCurrentFont();
  return true;
}

bool PagePrinter::StartDoc(std::string_view name) {
  if (!device_ || printing_) return false;
  if (!device_->StartDoc(name)) return false;
  printing_ = true;
  drawn_ = false;
  pos_x_ = left_margin_;
  pos_y_ = top_margin_;
  return true;
}

void PagePrinter::NewLine() {
  pos_x_ = left_margin_;
  pos_y_ += line_height_;
}

void PagePrinter::NewPage() {
  // Outside a document the page is not touched and only the pen moves.
  if (printing_) {
    device_->EndPage();
    device_->StartPage();
  }
  pos_x_ = left_margin_;
  pos_y_ = top_margin_;
}

void PagePrinter::SetFont(std::optional<std::string> face, std::optional<int> points, std::optional<int> cpi,
                          std::optional<int> weight, std::optional<bool> underline,
                          std::optional<bool> italic) {
  if (face) face_ = std::move(*face);
  // Clamping turns a negative size into 0, which SelectCurrentFont reads as the default.
  if (points) points_ = std::clamp(*points, 0, kMaxPoints);
  if (cpi) cpi_ = std::clamp(*cpi, 0, kMaxCpi);
  if (weight) weight_ = std::clamp(*weight, 0, kMaxWeight);
  if (underline) underline_ = *underline;
  if (italic) italic_ = *italic;
  SelectCurrentFont();
}

void PagePrinter::SelectCurrentFont() {
  if (!device_) return;
  FontRequest f;
  f.face = face_;
  const int points = points_ == 0 ? kInitialPoints : points_;
  // At 600 dpi, 12 points give 12 x 600 / 72 = 100 pixels and 10 cpi give 60 pixels; max keeps the
  // width at 1 or more when cpi exceeds the dpi.
  f.height = points * geometry_.dpi_y / 72;
  f.width = cpi_ == 0 ? 0 : std::max(1, geometry_.dpi_x / cpi_);
  f.weight = weight_ == 0 ? 400 : weight_;
  f.italic = italic_;
  f.underline = underline_;
  FontChoice chosen = device_->SelectFont(f);
  // The properties report what the device chose, which may differ from the face and size asked
  // for.
  font_name_ = chosen.face;
  font_width_ = chosen.width;
  char_height_ = chosen.height;
}

void PagePrinter::TextOut(std::string_view cp852) {
  if (!printing_ || cp852.empty()) return;
  // The pen moves by the width the device reports, so consecutive calls continue along one line.
  pos_x_ += device_->DrawText(pos_x_, pos_y_, cp852);
  drawn_ = true;
}

bool PagePrinter::DrawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) {
  if (!printing_ || !bitmap.loaded() || !device_->CanStretchBitmaps()) return false;
  device_->DrawBitmap(bitmap, x, y, width, height);
  drawn_ = true;
  return true;
}

bool PagePrinter::EndDoc() {
  if (!printing_) return true;
  printing_ = false;
  // A document with nothing drawn is dropped, so no empty job reaches the printer; this still
  // counts as success.
  if (!drawn_) {
    device_->AbortDoc();
    return true;
  }
  return device_->EndDoc();
}

void PagePrinter::Destroy() {
  if (printing_) EndDoc();
  device_.reset();
}

}  // namespace skelbo2::platform
