/*
 * Provides fake page devices for tests. Open records its arguments and hands out a RecordingDevice
 * only for a known printer name. Each device appends one text line per call to the owner's calls
 * list, and reads the geometry and the two failure switches from the owner. DrawText measures text
 * ideally, as the byte count times the width chosen by the last SelectFont. Calls filters the list
 * by prefix, and Pages rebuilds the text of the last document that ended with enddoc.
 */
#include "testkit/recording_page_devices.h"

#include "platform/cp852.h"

namespace skelbo2::testkit {
namespace {

// Holds a reference to its owner, so it must not outlive the RecordingPageDevices that opened it.
class RecordingDevice : public platform::PageDevice {
 public:
  explicit RecordingDevice(RecordingPageDevices& owner) : owner_(owner) {}
  const platform::PageGeometry& Geometry() const override { return owner_.geometry; }
  bool CanStretchBitmaps() const override { return true; }
  bool StartDoc(std::string_view name) override {
    // The call is recorded before the failure switch is read, so a refused start still shows in
    // calls.
    owner_.calls.push_back("startdoc " + platform::Cp852ToUtf8(name));
    return !owner_.fail_start_doc;
  }
  void EndPage() override { owner_.calls.push_back("endpage"); }
  void StartPage() override { owner_.calls.push_back("startpage"); }
  platform::FontChoice SelectFont(const platform::FontRequest& f) override {
    owner_.calls.push_back("font " + f.face + " h=" + std::to_string(f.height) + " w=" + std::to_string(f.width) +
                           " weight=" + std::to_string(f.weight) + " italic=" + std::to_string(f.italic) +
                           " underline=" + std::to_string(f.underline));
    // A width of 0 means 6/10 of the height in integer arithmetic: height 100 gives 60, and height
    // 15 gives 9.
    width_ = f.width > 0 ? f.width : f.height * 6 / 10;
    return {f.face, f.height, width_};
  }
  int DrawText(int x, int y, std::string_view text) override {
    owner_.calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " +
                           platform::Cp852ToUtf8(text));
    // This is the pen advance of a fixed-width font: 5 bytes at width 60 give 300. It counts the
    // code page bytes, not the UTF-8 text that was recorded.
    return static_cast<int>(text.size()) * width_;
  }
  void DrawBitmap(const platform::Bitmap& bitmap, int x, int y, int w, int h) override {
    // When the bitmap cannot be decoded, its size is recorded as "?".
    auto d = bitmap.Decode();
    owner_.calls.push_back("bitmap " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                           std::to_string(h) + " of " +
                           (d ? std::to_string(d->width) + "x" + std::to_string(d->height) : std::string("?")));
  }
  bool EndDoc() override {
    owner_.calls.push_back("enddoc");
    return !owner_.fail_end_doc;
  }
  void AbortDoc() override { owner_.calls.push_back("abortdoc"); }

 private:
  RecordingPageDevices& owner_;
  // The width used by DrawText before any SelectFont call.
  int width_ = 60;
};

}  // namespace

// 600 dpi in both directions, with a printable offset of 100 dots on each axis.
RecordingPageDevices::RecordingPageDevices() {
  geometry.dpi_x = geometry.dpi_y = 600;
  geometry.page_width = 4960;
  geometry.page_height = 7016;
  geometry.offset_x = geometry.offset_y = 100;
}

std::unique_ptr<platform::PageDevice> RecordingPageDevices::Open(std::string_view printer,
                                                                 const platform::PageSetup& setup) {
  calls.push_back("open " + std::string(printer) + " form=" + std::to_string(setup.form) +
                  " landscape=" + std::to_string(setup.landscape) + " copies=" + std::to_string(setup.copies));
  // An empty name opens only while has_default is set. Any name also opens when it matches a
  // listed printer ignoring ASCII case, so "lpt1" opens with the default list. A refused open
  // still leaves its "open" line in calls.
  bool known = printer.empty() ? has_default : false;
  for (const auto& p : printers)
    if (platform::AsciiUpper(p) == platform::AsciiUpper(printer)) known = true;
  if (!known) return nullptr;
  return std::make_unique<RecordingDevice>(*this);
}

// Compares only the first prefix.size() characters, so an empty prefix returns every call.
std::vector<std::string> RecordingPageDevices::Calls(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

// Walks calls as a small state machine. startdoc begins a page list with one empty page, endpage
// appends another, text lines go to the last page, enddoc publishes the list, and abortdoc drops
// it. For example, startdoc, text A, endpage, enddoc gives {{text A}, {}}. Only the last finished
// document is kept.
std::vector<std::vector<std::string>> RecordingPageDevices::Pages() const {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::vector<std::string>> current;
  bool in_doc = false;
  for (const auto& c : calls) {
    if (c.rfind("startdoc", 0) == 0) {
      in_doc = true;
      current.assign(1, {});
    } else if (!in_doc) {
      continue;
    } else if (c == "endpage") {
      current.emplace_back();
    } else if (c.rfind("text", 0) == 0) {
      current.back().push_back(c);
    } else if (c == "enddoc") {
      pages = current;
      in_doc = false;
    } else if (c == "abortdoc") {
      in_doc = false;
    }
  }
  return pages;
}

}  // namespace skelbo2::testkit
