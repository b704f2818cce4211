// Page devices on Windows: the printer's own GDI device context
// (CreateDCW(L"WINSPOOL", name)), one document per device, which the
// spooler takes as one job.
//
// Geometry. The page printer works in 600 device pixels per inch on every
// system, so that margins, line heights, font sizes and bitmap sizes come
// out the same on paper whatever the printer's resolution: the DC's mapping
// mode (MM_ANISOTROPIC, 600 logical units to the device's LOGPIXELSX/Y)
// turns those units into the device's. The sheet and its printable area are
// the driver's (PHYSICALWIDTH/HEIGHT, PHYSICALOFFSETX/Y) in the same units;
// the DC's origin is the printable area's corner, as the page printer
// expects.
//
// The mapping mode, text alignment (bottom edge of the cells on y, as the
// page printer draws), transparent text background and the selected font are
// set again at every page: a driver may reset a DC's attributes at
// StartPage.
//
// Fonts: CreateFontW with the em height (a negative height), the average
// character width, weight, italic and underline asked for, central European
// letters, fixed pitch preferred; the face the system chose is reported
// (GetTextFaceW; under Wine "Courier New" is usually Liberation Mono). Text
// is code page 852 through our table, drawn with TextOutW; control bytes are
// drawn as spaces. A bitmap is decoded (page_bitmap.h) and stretched with
// StretchDIBits when the driver can (RC_STRETCHDIB).
//
// Paper, orientation and copies go into the printer's own DEVMODE
// (DocumentPropertiesW) before the DC is made. A printer that cannot be
// found or opened gives no device; a document the spooler refuses at its end
// (EndDoc) is a failed EndDoc. Under Wine the document reaches CUPS as one
// PostScript job of Wine's PostScript driver.
#include <windows.h>
#include <winspool.h>

// <windows.h> makes StartDoc and TextOut macros for their wide forms; here
// they are the page printer's own names (the system's calls are spelled out).
#undef StartDoc
#undef TextOut

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/page_printer.h"
#include "platform/page_queue.h"

namespace skelbo2::platform {
namespace {

constexpr int kUnitsPerInch = 600;

// UTF-16 of each code page 852 byte; control bytes are drawn as spaces.
const std::wstring& ByteWide() {
  static const std::wstring table = [] {
    std::wstring t(256, L' ');
    for (int b = 0x20; b < 256; ++b) {
      if (b != 0x7F) t[static_cast<size_t>(b)] = static_cast<wchar_t>(Cp852ToUnicode(static_cast<uint8_t>(b)));
    }
    return t;
  }();
  return table;
}

// The printer's own DEVMODE with paper, orientation and copies set: nothing
// when the printer cannot be opened, an empty one when its driver has no
// settings to give (its defaults are used).
std::optional<std::vector<BYTE>> DevModeFor(std::wstring& name, const PageSetup& setup) {
  HANDLE h = nullptr;
  if (!::OpenPrinterW(name.data(), &h, nullptr)) return std::nullopt;
  std::vector<BYTE> buffer;
  LONG size = ::DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
    buffer.resize(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    if (::DocumentPropertiesW(nullptr, h, name.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
      if (setup.form > 0) {
        dm->dmPaperSize = static_cast<short>(setup.form);  // the form numbers are the system's DMPAPER_*
        dm->dmFields |= DM_PAPERSIZE;
      }
      dm->dmOrientation = setup.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      dm->dmCopies = static_cast<short>(setup.copies > 0 ? setup.copies : 1);
      dm->dmFields |= DM_ORIENTATION | DM_COPIES;
      // The driver checks and completes what was changed.
      if (::DocumentPropertiesW(nullptr, h, name.data(), dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
        buffer.clear();
    } else {
      buffer.clear();
    }
  }
  ::ClosePrinter(h);
  return buffer;
}

struct Font {
  FontRequest request;
  FontChoice choice;
  HFONT handle = nullptr;
  ~Font() {
    if (handle) ::DeleteObject(handle);
  }
};

class GdiPageDevice final : public PageDevice {
 public:
  explicit GdiPageDevice(HDC dc) : dc_(dc) {
    device_dpi_x_ = std::max(1, ::GetDeviceCaps(dc_, LOGPIXELSX));
    device_dpi_y_ = std::max(1, ::GetDeviceCaps(dc_, LOGPIXELSY));
    geometry_.dpi_x = geometry_.dpi_y = kUnitsPerInch;
    geometry_.page_width = ToUnitsX(::GetDeviceCaps(dc_, PHYSICALWIDTH));
    geometry_.page_height = ToUnitsY(::GetDeviceCaps(dc_, PHYSICALHEIGHT));
    geometry_.offset_x = ToUnitsX(::GetDeviceCaps(dc_, PHYSICALOFFSETX));
    geometry_.offset_y = ToUnitsY(::GetDeviceCaps(dc_, PHYSICALOFFSETY));
    stretch_ = (::GetDeviceCaps(dc_, RASTERCAPS) & RC_STRETCHDIB) != 0;
    SetUpDc();
  }
  ~GdiPageDevice() override {
    AbortDoc();
    ::DeleteDC(dc_);  // first: a font still selected into a DC cannot be deleted
    fonts_.clear();
  }

  const PageGeometry& Geometry() const override { return geometry_; }
  bool CanStretchBitmaps() const override { return stretch_; }

  bool StartDoc(std::string_view name) override {
    if (in_doc_) return false;
    std::wstring title = Cp852ToWide(name);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = title.c_str();
    if (::StartDocW(dc_, &doc) <= 0) return false;
    in_doc_ = true;
    if (::StartPage(dc_) <= 0) {
      AbortDoc();
      return false;
    }
    in_page_ = true;
    SetUpDc();
    return true;
  }

  void EndPage() override {
    if (in_page_) ::EndPage(dc_);
    in_page_ = false;
  }

  void StartPage() override {
    if (!in_doc_ || in_page_) return;
    in_page_ = ::StartPage(dc_) > 0;
    SetUpDc();
  }

  FontChoice SelectFont(const FontRequest& request) override {
    for (auto& f : fonts_) {
      if (f->request == request) return Select(f.get());
    }
    auto font = std::make_unique<Font>();
    font->request = request;
    const std::wstring face = Cp852ToWide(request.face);
    font->handle = ::CreateFontW(-std::max(1, request.height), std::max(0, request.width), 0, 0, request.weight,
                                 request.italic, request.underline, FALSE, EASTEUROPE_CHARSET, OUT_TT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, face.c_str());
    if (!font->handle) return current_ ? current_->choice : FontChoice{request.face, request.height, request.width};
    ::SelectObject(dc_, font->handle);
    wchar_t chosen[LF_FACESIZE] = {};
    ::GetTextFaceW(dc_, LF_FACESIZE, chosen);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc_, &tm);
    font->choice.face = WideToCp852(chosen);
    font->choice.height = tm.tmHeight - tm.tmInternalLeading;  // the em height, as asked
    font->choice.width = tm.tmAveCharWidth;
    fonts_.push_back(std::move(font));
    current_ = fonts_.back().get();
    return current_->choice;
  }

  int DrawText(int x, int y, std::string_view text) override {
    if (!in_page_ || !current_ || text.empty()) return 0;
    const std::wstring& wide = ByteWide();
    line_.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) line_[i] = wide[static_cast<uint8_t>(text[i])];
    const int n = static_cast<int>(line_.size());
    ::TextOutW(dc_, x, y, line_.c_str(), n);
    SIZE extent{};
    if (!::GetTextExtentPoint32W(dc_, line_.c_str(), n, &extent)) return 0;
    return extent.cx;
  }

  void DrawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) override {
    if (!in_page_ || width <= 0 || height <= 0) return;
    auto decoded = bitmap.Decode();
    if (!decoded) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = decoded->width;
    info.bmiHeader.biHeight = -decoded->height;  // rows top-down, as decoded
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;               // 0xAARRGGBB is BGRX in memory
    info.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(dc_, x, y, width, height, 0, 0, decoded->width, decoded->height, decoded->pixels.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
  }

  bool EndDoc() override {
    if (!in_doc_) return false;
    bool ok = true;
    if (in_page_) ok = ::EndPage(dc_) > 0;
    in_page_ = false;
    in_doc_ = false;
    if (!ok) {
      ::AbortDoc(dc_);
      return false;
    }
    return ::EndDoc(dc_) > 0;
  }

  void AbortDoc() override {
    if (!in_doc_) return;
    ::AbortDoc(dc_);
    in_doc_ = in_page_ = false;
  }

 private:
  int ToUnitsX(int device) const { return ::MulDiv(device, kUnitsPerInch, device_dpi_x_); }
  int ToUnitsY(int device) const { return ::MulDiv(device, kUnitsPerInch, device_dpi_y_); }

  void SetUpDc() {
    ::SetMapMode(dc_, MM_ANISOTROPIC);
    ::SetWindowExtEx(dc_, kUnitsPerInch, kUnitsPerInch, nullptr);
    ::SetViewportExtEx(dc_, device_dpi_x_, device_dpi_y_, nullptr);
    ::SetWindowOrgEx(dc_, 0, 0, nullptr);
    ::SetViewportOrgEx(dc_, 0, 0, nullptr);
    ::SetTextAlign(dc_, TA_LEFT | TA_BOTTOM | TA_NOUPDATECP);
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, RGB(0, 0, 0));
    if (current_) ::SelectObject(dc_, current_->handle);
  }

  FontChoice Select(Font* font) {
    current_ = font;
    ::SelectObject(dc_, font->handle);
    return font->choice;
  }

  HDC dc_;
  int device_dpi_x_ = kUnitsPerInch, device_dpi_y_ = kUnitsPerInch;
  PageGeometry geometry_;
  bool stretch_ = false;
  bool in_doc_ = false, in_page_ = false;
  std::vector<std::unique_ptr<Font>> fonts_;
  Font* current_ = nullptr;
  std::wstring line_;
};

class GdiPageDevices final : public PageDevices {
 public:
  std::unique_ptr<PageDevice> Open(std::string_view printer, const PageSetup& setup) override {
    auto name = FindPageQueue(printer);  // the default one for "", and never a port
    if (!name) return nullptr;
    std::wstring wide = Cp852ToWide(*name);
    auto devmode = DevModeFor(wide, setup);
    if (!devmode) return nullptr;
    const auto* dm = devmode->empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode->data());
    HDC dc = ::CreateDCW(L"WINSPOOL", wide.c_str(), nullptr, dm);
    if (!dc) return nullptr;
    return std::make_unique<GdiPageDevice>(dc);
  }
};

}  // namespace

PageDevices& PageDevices::Default() {
  static GdiPageDevices devices;
  return devices;
}

// Nothing on Windows writes pages into a PDF file of its own.
std::unique_ptr<PageDevices> MakePdfFilePageDevices(std::string) { return std::make_unique<NoPageDevices>(); }

}  // namespace skelbo2::platform
