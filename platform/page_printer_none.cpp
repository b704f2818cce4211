// Page devices for a build without a page printer (Linux built without
// Cairo): no printer ever opens, so the page printer object's Create fails
// and nothing pretends to print.
#include "platform/page_printer.h"

namespace skelbo2::platform {

PageDevices& PageDevices::Default() {
  static NoPageDevices devices;
  return devices;
}

std::unique_ptr<PageDevices> MakePdfFilePageDevices(std::string) { return std::make_unique<NoPageDevices>(); }

}  // namespace skelbo2::platform
