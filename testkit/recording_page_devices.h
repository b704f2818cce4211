// Page devices for tests that record every call with its arguments, one
// readable line per call, in the order made:
//
//   open LPT1 form=9 landscape=0 copies=1
//   startdoc Win32Prn(Doc name in Printer Properties)
//   font Courier New h=100 w=60 weight=400 italic=0 underline=0
//   text 100,200 Zażółć          (x,y of the pen; the bytes as UTF-8)
//   bitmap 100,100 600x250 of 2x2
//   endpage / startpage / enddoc / abortdoc
//
// The fonts are ideal: the face asked for, the height asked for, the width
// asked for (0: 6/10 of the height), every byte exactly that wide.
#pragma once

#include <string>
#include <vector>

#include "platform/page_printer.h"

namespace skelbo2::testkit {

class RecordingPageDevices : public platform::PageDevices {
 public:
  RecordingPageDevices();
  std::unique_ptr<platform::PageDevice> Open(std::string_view printer, const platform::PageSetup& setup) override;

  // What the devices offer; change before printing.
  platform::PageGeometry geometry;
  std::vector<std::string> printers = {"LPT1"};  // names that open (case ignored)
  bool has_default = true;                        // "" opens
  bool fail_start_doc = false;
  bool fail_end_doc = false;

  // Every call so far.
  std::vector<std::string> calls;
  // Only the calls that begin with prefix ("text", "font", ...).
  std::vector<std::string> Calls(std::string_view prefix) const;
  // Pages of the finished document: the text calls of each page. Empty when
  // no document was finished (ended, not abandoned).
  std::vector<std::vector<std::string>> Pages() const;
};

}  // namespace skelbo2::testkit
