// Printing on pages: the page printer object and the page devices it draws
// on.
//
// Two levels:
//   PageDevice   one opened printer, in device pixels: start and end a document
//                and its pages, select a font, draw text at a point, stretch a
//                bitmap onto a rectangle. One implementation per platform
//                (Cairo pages handed to a CUPS queue as one PDF job on Linux,
//                the printer's GDI device context on Windows) and a
//                recording one for tests.
//   PagePrinter  what the printing code talks to: the printing operations on
//                top of a device, with the pen position (PosX, PosY), the line
//                height, the margins and the current font.
//
// Units are device pixels with the origin at the top left of the printable
// area. Text is code page 852 bytes; the device draws each byte as its Unicode
// letter (an OEM character set font, as the reports expect).
//
//   platform::PagePrinter p(platform::PageDevices::Default());
//   if (!p.Create("")) ...                 // the default printer, A4 portrait
//   if (!p.StartDoc("Report")) ...
//   p.TextOut("Za\xBE\xA2\x88\x86");        // bottom edge of the text on PosY
//   p.NewLine();
//   p.EndDoc();                            // one job; none when nothing was drawn
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/page_bitmap.h"

namespace skelbo2::platform {

// Paper, orientation and copies asked for when a printer is opened.
struct PageSetup {
  int form = 9;  // 9 = A4; the devices of this port print on A4 whatever is asked
  bool landscape = false;
  int copies = 1;
};

// The geometry of an opened device, in device pixels.
struct PageGeometry {
  int dpi_x = 600;
  int dpi_y = 600;
  int page_width = 0;   // the whole sheet
  int page_height = 0;
  int offset_x = 0;     // where the printable area starts on the sheet
  int offset_y = 0;
};

// A font as the printing code asks for it, already in device pixels.
struct FontRequest {
  std::string face;    // "Courier New"
  int height = 0;      // character (em) height
  int width = 0;       // average character width; 0: the face's natural width
  int weight = 400;    // 1..1000
  bool italic = false;
  bool underline = false;
  bool operator==(const FontRequest&) const = default;
};

// The font the device actually selected.
struct FontChoice {
  std::string face;  // the family drawn ("Liberation Mono" for "Courier New")
  int height = 0;
  int width = 0;     // average character width drawn
};

// One opened printer. A device prints at most one document.
class PageDevice {
 public:
  virtual ~PageDevice() = default;

  virtual const PageGeometry& Geometry() const = 0;
  virtual bool CanStretchBitmaps() const = 0;

  // Starts the document (named as the job) and its first page. False on failure.
  virtual bool StartDoc(std::string_view name) = 0;
  virtual void EndPage() = 0;
  virtual void StartPage() = 0;
  virtual FontChoice SelectFont(const FontRequest& font) = 0;
  // Draws text with the selected font, its left edge at x and the bottom edge
  // of its character cells on y; returns the width drawn.
  virtual int DrawText(int x, int y, std::string_view cp852) = 0;
  // Stretches the picture onto the rectangle.
  virtual void DrawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) = 0;
  // Ends the last page and the document and hands it to the printer. False
  // when it could not be handed over.
  virtual bool EndDoc() = 0;
  // Drops the document: nothing reaches the printer.
  virtual void AbortDoc() = 0;
};

// Opens page devices by printer name.
class PageDevices {
 public:
  virtual ~PageDevices() = default;
  // The printer of that name (case ignored; "" the system's default printer),
  // or nullptr when there is no such printer or it cannot be opened.
  virtual std::unique_ptr<PageDevice> Open(std::string_view printer, const PageSetup& setup) = 0;

  // This platform's printers: on Linux, CUPS queues printed on with Cairo;
  // on Windows, the system's printers through GDI.
  static PageDevices& Default();
};

// Devices that write every document as a PDF file at host_path instead of
// handing it to a queue (any printer name opens). For checking the pages
// themselves and for measuring; Linux only (on Windows they open nothing).
std::unique_ptr<PageDevices> MakePdfFilePageDevices(std::string host_path);

// Devices that open no printer, so that the page printer's Create fails and
// nothing pretends to print: a build without a page printer, and the PDF-file
// devices where there are none.
class NoPageDevices final : public PageDevices {
 public:
  std::unique_ptr<PageDevice> Open(std::string_view, const PageSetup&) override { return nullptr; }
};

// The page printer object (the system's W32PRINTER).
class PagePrinter {
 public:
  static constexpr std::string_view kInitialFace = "Courier New";
  static constexpr int kInitialPoints = 12;
  static constexpr int kInitialCpi = 10;

  explicit PagePrinter(PageDevices& devices) : devices_(devices) {}
  ~PagePrinter() { Destroy(); }
  PagePrinter(const PagePrinter&) = delete;
  PagePrinter& operator=(const PagePrinter&) = delete;

  // Opens the printer ("": the default one) with that paper, orientation and
  // copies; sets the page height, margins and line height (vertical dpi / 6)
  // and selects "Courier New", 12 points, 10 characters per inch. False when
  // the printer cannot be opened.
  bool Create(std::string_view printer, const PageSetup& setup = {});
  // Starts the document and its first page; the pen at the margins.
  bool StartDoc(std::string_view name);
  // Pen back to the left margin, one line height down.
  void NewLine();
  // Ends the page and starts the next; the pen back at the margins.
  void NewPage();

  // Selects a font; an omitted argument keeps its current value. Character
  // height points x vertical dpi / 72 (0 points: the default 12), width
  // horizontal dpi / cpi (0 cpi: the face's natural width), weight 0 means
  // 400 (weights are kept within 0..1000).
  void SetFont(std::optional<std::string> face, std::optional<int> points = {}, std::optional<int> cpi = {},
               std::optional<int> weight = {}, std::optional<bool> underline = {},
               std::optional<bool> italic = {});
  void Bold(int weight) { SetFont({}, {}, {}, weight); }
  void Italic(bool on) { SetFont({}, {}, {}, {}, {}, on); }
  void UnderLine(bool on) { SetFont({}, {}, {}, {}, on); }

  // Draws text from PosX with its bottom edge on PosY; PosX moves by its width.
  void TextOut(std::string_view cp852);
  // Stretches a loaded bitmap onto the rectangle, when a document is open and
  // the printer can stretch bitmaps. False when nothing was drawn.
  bool DrawBitmap(const Bitmap& bitmap, int x, int y, int width, int height);

  // Ends the document: the job goes to the printer, or is abandoned when
  // nothing at all was drawn. False when a job could not be handed over.
  bool EndDoc();
  // Ends an open document and releases the printer.
  void Destroy();

  bool created() const { return device_ != nullptr; }
  bool printing() const { return printing_; }

  // The object's properties (the system's names).
  int page_height() const { return page_height_; }     // PageHeight
  int page_width() const { return page_width_; }
  int left_margin() const { return left_margin_; }     // LeftMargin
  int top_margin() const { return top_margin_; }       // TopMargin
  int line_height() const { return line_height_; }     // LineHeight
  int pos_x() const { return pos_x_; }                 // PosX
  int pos_y() const { return pos_y_; }                 // PosY
  const std::string& font_name() const { return font_name_; }  // FontName (face drawn)
  int font_point_size() const { return points_; }     // FontPointSize
  int font_cpi() const { return cpi_; }                // characters per inch asked for
  int font_width() const { return font_width_; }      // FontWidth
  int char_height() const { return char_height_; }    // CharHeight
  int weight() const { return weight_; }
  bool italic() const { return italic_; }
  bool underline() const { return underline_; }

  void set_left_margin(int v) { left_margin_ = v; }
  void set_top_margin(int v) { top_margin_ = v; }
  void set_pos_x(int v) { pos_x_ = v; }
  void set_pos_y(int v) { pos_y_ = v; }

 private:
  void SelectCurrentFont();

  PageDevices& devices_;
  std::unique_ptr<PageDevice> device_;
  PageGeometry geometry_;
  bool printing_ = false;
  bool drawn_ = false;
  int page_height_ = 0, page_width_ = 0;
  int left_margin_ = 0, top_margin_ = 0, line_height_ = 0;
  int pos_x_ = 0, pos_y_ = 0;
  std::string face_{kInitialFace};
  std::string font_name_;
  int points_ = kInitialPoints, cpi_ = kInitialCpi;
  int weight_ = 0;
  bool italic_ = false, underline_ = false;
  int font_width_ = 0, char_height_ = 0;
};

}  // namespace skelbo2::platform
