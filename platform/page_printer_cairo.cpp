// Page devices on Cairo: A4 sheets at 600 device pixels per inch written as
// one PDF document, which is then handed to the printer's queue as one job.
//
// Geometry. A sheet is 4960 x 7016 device pixels (210 x 297 mm); the printable
// area starts 100 pixels (1/6 inch) in from the left and top edges, as on a
// common office laser printer. Device coordinates count from the printable
// area's corner. Nothing is cut at the printable area: the first line of a
// report stands with its bottom edge 100 pixels down, and its accents reach a
// little above that corner; the sheet's edge cuts what runs past it.
//
// Fonts come from fontconfig: the face asked for, its weight (OpenType scale)
// and slant, with the system's substitutions, so "Courier New" is drawn with
// Liberation Mono, which has its metrics. The character height is the em
// size; a width asked for stretches or narrows the glyphs so that the face's
// digit advance becomes that width (a monospaced face then keeps every column
// at that width). Metric hinting is off: advances are exact.
//
// Text is code page 852 bytes: each byte is drawn as the glyph of its Unicode
// letter, and the letters go into the PDF with the glyphs, so text pulled out
// of the document reads as written.
//
// The document is built in a temporary file (so a long report never sits in
// memory) and removed once the queue has it. A document that is dropped never
// reaches the queue.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/page_printer.h"
#include "platform/page_queue.h"

namespace skelbo2::platform {
namespace {

constexpr int kDpi = 600;
constexpr int kA4Width = 4960;   // 210 mm
constexpr int kA4Height = 7016;  // 297 mm
constexpr int kOffset = 100;     // printable area from the sheet's edges
constexpr double kA4WidthPt = 210.0 / 25.4 * 72.0;
constexpr double kA4HeightPt = 297.0 / 25.4 * 72.0;

// UTF-8 of each code page 852 byte; control bytes are drawn as spaces.
const std::array<std::string, 256>& ByteUtf8() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      char32_t cp = b < 0x20 || b == 0x7F ? U' ' : Cp852ToUnicode(static_cast<uint8_t>(b));
      AppendUtf8(t[static_cast<size_t>(b)], cp);
    }
    return t;
  }();
  return table;
}

// One selected font with the glyph and advance of every byte.
struct Font {
  FontRequest request;
  FontChoice choice;
  cairo_scaled_font_t* scaled = nullptr;
  std::array<unsigned long, 256> glyph{};
  std::array<double, 256> advance{};
  double descent = 0;
  double underline_offset = 0;  // below the baseline
  double underline_thickness = 0;
  ~Font() {
    if (scaled) cairo_scaled_font_destroy(scaled);
  }
};

cairo_scaled_font_t* MakeScaled(cairo_font_face_t* face, double sx, double sy) {
  cairo_matrix_t font_matrix, ctm;
  cairo_matrix_init_scale(&font_matrix, sx, sy);
  cairo_matrix_init_scale(&ctm, 72.0 / kDpi, 72.0 / kDpi);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font_matrix, &ctm, options);
  cairo_font_options_destroy(options);
  return scaled;
}

double Advance(cairo_scaled_font_t* scaled, const std::string& utf8, unsigned long* glyph_out) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS ||
      count < 1) {
    if (glyph_out) *glyph_out = 0;
    return 0;
  }
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(scaled, glyphs, 1, &ext);
  if (glyph_out) *glyph_out = glyphs[0].index;
  cairo_glyph_free(glyphs);
  return ext.x_advance;
}

std::unique_ptr<Font> LoadFont(const FontRequest& request) {
  auto font = std::make_unique<Font>();
  font->request = request;
  FcPattern* pattern = FcPatternCreate();
  const std::string family = Cp852ToUtf8(request.face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* matched_family = nullptr;
  font->choice.face = FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch
                          ? Utf8ToCp852(reinterpret_cast<const char*>(matched_family))
                          : request.face;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);

  const double height = std::max(1, request.height);
  cairo_scaled_font_t* natural = MakeScaled(face, height, height);
  const double natural_width = Advance(natural, "0", nullptr);
  double sx = height;
  if (request.width > 0 && natural_width > 0) sx = height * request.width / natural_width;
  cairo_scaled_font_destroy(natural);
  font->scaled = MakeScaled(face, sx, height);
  cairo_font_face_destroy(face);
  if (cairo_scaled_font_status(font->scaled) != CAIRO_STATUS_SUCCESS) return nullptr;

  font->choice.height = static_cast<int>(height);
  font->choice.width = request.width > 0 ? request.width : static_cast<int>(std::lround(natural_width));
  const auto& utf8 = ByteUtf8();
  for (size_t b = 0; b < 256; ++b) font->advance[b] = Advance(font->scaled, utf8[b], &font->glyph[b]);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font->scaled, &extents);
  font->descent = extents.descent;
  font->underline_offset = height * 0.1;
  font->underline_thickness = height * 0.05;
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(font->scaled)) {
    if (ft->units_per_EM > 0 && ft->underline_thickness > 0) {
      font->underline_offset = -static_cast<double>(ft->underline_position) * height / ft->units_per_EM;
      font->underline_thickness = static_cast<double>(ft->underline_thickness) * height / ft->units_per_EM;
    }
    cairo_ft_scaled_font_unlock_face(font->scaled);
  }
  return font;
}

class CairoPageDevice final : public PageDevice {
 public:
  // queue empty: the document stays at path; otherwise path is a temporary
  // file handed to the queue and removed.
  CairoPageDevice(std::string path, std::string queue, const PageSetup& setup)
      : path_(std::move(path)), queue_(std::move(queue)), copies_(setup.copies) {
    geometry_.dpi_x = geometry_.dpi_y = kDpi;
    geometry_.page_width = setup.landscape ? kA4Height : kA4Width;
    geometry_.page_height = setup.landscape ? kA4Width : kA4Height;
    geometry_.offset_x = geometry_.offset_y = kOffset;
  }
  ~CairoPageDevice() override { AbortDoc(); }

  const PageGeometry& Geometry() const override { return geometry_; }
  bool CanStretchBitmaps() const override { return true; }

  bool StartDoc(std::string_view name) override {
    if (cr_) return false;
    if (!queue_.empty() && !MakeTempPath()) return false;
    const bool landscape = geometry_.page_width > geometry_.page_height;
    surface_ = cairo_pdf_surface_create(path_.c_str(), landscape ? kA4HeightPt : kA4WidthPt,
                                        landscape ? kA4WidthPt : kA4HeightPt);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      Release(false);
      return false;
    }
    const std::string title = Cp852ToUtf8(name);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    title_ = std::string(name);
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, 72.0 / kDpi, 72.0 / kDpi);
    cairo_translate(cr_, geometry_.offset_x, geometry_.offset_y);
    current_in_cr_ = nullptr;
    return true;
  }

  void EndPage() override {
    if (cr_) cairo_show_page(cr_);
  }
  void StartPage() override {}

  FontChoice SelectFont(const FontRequest& request) override {
    for (auto& f : fonts_) {
      if (f->request == request) {
        current_ = f.get();
        return current_->choice;
      }
    }
    auto font = LoadFont(request);
    if (!font) return current_ ? current_->choice : FontChoice{request.face, request.height, request.width};
    fonts_.push_back(std::move(font));
    current_ = fonts_.back().get();
    return current_->choice;
  }

  int DrawText(int x, int y, std::string_view text) override {
    if (!cr_ || !current_) return 0;
    if (current_in_cr_ != current_) {
      cairo_set_scaled_font(cr_, current_->scaled);
      current_in_cr_ = current_;
    }
    const auto& utf8 = ByteUtf8();
    const double baseline = y - current_->descent;
    glyphs_.resize(text.size());
    clusters_.resize(text.size());
    letters_.clear();
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      glyphs_[i] = cairo_glyph_t{current_->glyph[b], pen, baseline};
      pen += current_->advance[b];
      letters_ += utf8[b];
      clusters_[i] = cairo_text_cluster_t{static_cast<int>(utf8[b].size()), 1};
    }
    cairo_show_text_glyphs(cr_, letters_.data(), static_cast<int>(letters_.size()), glyphs_.data(),
                           static_cast<int>(glyphs_.size()), clusters_.data(), static_cast<int>(clusters_.size()),
                           cairo_text_cluster_flags_t{});
    const double width = pen - x;
    if (current_->request.underline) {
      cairo_rectangle(cr_, x, baseline + current_->underline_offset - current_->underline_thickness / 2, width,
                      current_->underline_thickness);
      cairo_fill(cr_);
    }
    return static_cast<int>(std::lround(width));
  }

  void DrawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) override {
    if (!cr_ || width <= 0 || height <= 0) return;
    auto decoded = bitmap.Decode();
    if (!decoded) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, decoded->width, decoded->height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < decoded->height; ++row) {
      auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * static_cast<size_t>(stride));
      const uint32_t* src = decoded->pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(decoded->width);
      std::copy(src, src + decoded->width, dst);
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, static_cast<double>(width) / decoded->width, static_cast<double>(height) / decoded->height);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(image);
  }

  bool EndDoc() override {
    if (!cr_) return false;
    cairo_show_page(cr_);  // the last page, even an empty one, as a printer would feed it
    bool ok = Release(true);
    if (ok && !queue_.empty()) ok = SubmitPdfJob(queue_, path_, title_, copies_);
    if (!queue_.empty()) ::unlink(path_.c_str());
    return ok;
  }

  void AbortDoc() override {
    if (!surface_) return;
    Release(false);
    ::unlink(path_.c_str());
  }

 private:
  bool MakeTempPath() {
    const char* dir = std::getenv("TMPDIR");
    std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/skelbo2-page-XXXXXX.pdf";
    int fd = ::mkstemps(templ.data(), 4);
    if (fd < 0) return false;
    ::close(fd);
    path_ = templ;
    return true;
  }

  // Finishes the document file; true when it was written whole.
  bool Release(bool keep) {
    if (cr_) cairo_destroy(cr_);
    cr_ = nullptr;
    current_in_cr_ = nullptr;
    bool ok = false;
    if (surface_) {
      cairo_surface_finish(surface_);
      ok = keep && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    return ok;
  }

  std::string path_;
  std::string queue_;
  int copies_ = 1;
  std::string title_;
  PageGeometry geometry_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<std::unique_ptr<Font>> fonts_;
  Font* current_ = nullptr;
  Font* current_in_cr_ = nullptr;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
  std::string letters_;
};

class QueuePageDevices final : public PageDevices {
 public:
  std::unique_ptr<PageDevice> Open(std::string_view printer, const PageSetup& setup) override {
    auto queue = FindPageQueue(printer);
    if (!queue) return nullptr;
    return std::make_unique<CairoPageDevice>(std::string(), *queue, setup);
  }
};

class PdfFilePageDevices final : public PageDevices {
 public:
  explicit PdfFilePageDevices(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<PageDevice> Open(std::string_view, const PageSetup& setup) override {
    return std::make_unique<CairoPageDevice>(path_, std::string(), setup);
  }

 private:
  std::string path_;
};

}  // namespace

PageDevices& PageDevices::Default() {
  static QueuePageDevices devices;
  return devices;
}

std::unique_ptr<PageDevices> MakePdfFilePageDevices(std::string host_path) {
  return std::make_unique<PdfFilePageDevices>(std::move(host_path));
}

}  // namespace skelbo2::platform
